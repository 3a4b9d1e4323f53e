/*
 * Builds small galaxies in memory, turns them into a file image with connect_write, reads the
 * image back with connect_parse and compares the result with the source. Regions refer to each
 * other by their position in the source list, and the parser turns those positions into pointers
 * into table.regions, so the order of the list passed to parse matters. The fixture keeps the
 * image and the parsed table for the length of one test. The last test takes another way: it puts
 * connect.dat into a temporary main set and calls connect_load, which fills the global region list
 * or ends the process.
 */
#include "data/connect.h"
#include "data/string_intern.h"
#include "main_set.h"
#include "support/temp_dir.h"
#include "tools/content/write_connect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// first_id is the id of the region's first content slot, so the default of 1 goes with contents
// numbered 1, 2, 3.
ConnectRegionSource space(const std::string& name, int first_id = 1)
{
    ConnectRegionSource r;
    r.name = name;
    r.system_name = name + " system";
    r.quadrant_name = "Meridian";
    r.first_content_id = first_id;
    return r;
}

// related is the index of another region in the list handed to parse, not a content id. A non-zero
// kind makes the parsed region a surface and comes back as planet_surface.
ConnectRegionSource surface(const std::string& name, int related, int kind = 1)
{
    ConnectRegionSource r = space(name);
    r.kind = kind;
    r.related = related;
    r.palette_name = "pal";
    return r;
}

// links holds region indices, so {2} leads to the third region of the list.
ConnectContentSource content(int id, int type, std::vector<int> links = {}, const std::string& name = "c")
{
    ConnectContentSource c;
    c.id = id;
    c.type = type;
    c.links = std::move(links);
    c.name = name;
    return c;
}

class ConnectTest : public ::testing::Test {
  protected:
    ConnectResult parse(const std::vector<ConnectRegionSource>& regions)
    {
        image = connect_write(regions);
        return connect_parse(image, table);
    }
    void TearDown() override { regions_free(); }

    std::vector<std::uint8_t> image;
    RegionTable table;
};

TEST_F(ConnectTest, ReadsRegionsContentsAndLinks)
{
    auto tarsis = space("Tarsis");
    // The link points forward to region 2, which is read after this one, so links must still
    // resolve when their target comes later in the file.
    auto gate = content(1, 4, {2}, "Velan Gate");
    gate.value = 7;
    gate.position[0] = -120000;
    gate.position[2] = 5.5;
    auto ranged = content(2, 10, {}, "Field");
    // The top bit is set, so a signed or narrower field would not give the same number back.
    ranged.gate_value = 0xDEADBEEF;
    ranged.lower_range = -3;
    ranged.upper_range = 90;
    ranged.third_range = 25;
    tarsis.contents = {gate, ranged};
    auto prime = surface("TarsisPrime", 1);
    prime.second_kind = 3;
    prime.surface_text1 = "Temperate";
    ASSERT_EQ(parse({space("nulspace", 0), tarsis, space("Velan"), prime}), ConnectResult::ok);

    ASSERT_EQ(table.regions.size(), 4u);
    EXPECT_EQ(table.nulspace_region, 0);
    const Region& t = table.regions[1];
    EXPECT_EQ(t.index, 1);
    EXPECT_STREQ(t.system_name, "Tarsis system");
    EXPECT_EQ(t.planet_surface, 0);
    EXPECT_EQ(t.related, nullptr);
    ASSERT_EQ(t.content_count, 2);
    const RegionContent& g = t.contents[0];
    EXPECT_EQ(g.type, 4);
    EXPECT_EQ(g.value, 7);
    EXPECT_EQ(g.position.x, -120000);
    EXPECT_EQ(g.position.z, 5.5);
    ASSERT_EQ(g.link_count, 1);
    EXPECT_EQ(g.links[0], &table.regions[2]);
    // The source gives this gate no gate text, and the result is a null pointer, not an empty
    // text. Missing links and contents come back as null in the same way.
    EXPECT_EQ(g.gate_text, nullptr);
    const RegionContent& f = t.contents[1];
    EXPECT_EQ(f.links, nullptr);
    EXPECT_EQ(f.gate_value, 0xDEADBEEFu);
    EXPECT_EQ(f.lower_range, -3);
    EXPECT_EQ(f.third_range, 25);
    const Region& p = table.regions[3];
    EXPECT_EQ(p.planet_surface, 1);
    EXPECT_EQ(p.second_kind, 3);
    EXPECT_EQ(p.related, &table.regions[1]);
    EXPECT_STREQ(p.surface_text1, "Temperate");
    EXPECT_STREQ(p.palette_name, "pal");
    EXPECT_EQ(table.regions[2].contents, nullptr);
}

TEST_F(ConnectTest, TextsAreInternedEmptyOnesToo)
{
    auto a = space("A");
    auto b = space("B");
    a.third_name = "";
    b.quadrant_name = "Meridian";
    a.contents = {content(1, 8, {}, "")};
    ASSERT_EQ(parse({space("nulspace"), a, b}), ConnectResult::ok);
    const Region& ra = table.regions[1];
    const Region& rb = table.regions[2];
    EXPECT_STREQ(ra.third_name, "");
    // EXPECT_EQ on two char pointers compares addresses, where EXPECT_STREQ compares characters;
    // equal addresses prove the sharing. b never sets third_name, so an unset text and an explicit
    // "" end up as the same copy.
    EXPECT_EQ(ra.third_name, rb.third_name) << "one shared copy of the empty text";
    EXPECT_EQ(ra.contents[0].name, ra.third_name);
    EXPECT_EQ(ra.quadrant_name, rb.quadrant_name);
    // Interning a text that is already held returns the existing address, so callers may compare
    // interned names by pointer.
    EXPECT_EQ(string_intern("Meridian"), ra.quadrant_name);
}

TEST_F(ConnectTest, ContentEntriesLandInTheirIdSlots)
{
    auto r = space("R", 10);
    // The slot is the id less first_content_id: 12 - 10 = 2 puts "third" last although it is
    // written first.
    r.contents = {content(12, 8, {}, "third"), content(10, 8, {}, "first"), content(11, 8, {}, "second")};
    ASSERT_EQ(parse({space("nulspace"), r}), ConnectResult::ok);
    const Region& region = table.regions[1];
    EXPECT_EQ(region.first_content_id, 10);
    EXPECT_STREQ(region.contents[0].name, "first");
    EXPECT_STREQ(region.contents[1].name, "second");
    EXPECT_STREQ(region.contents[2].name, "third");
    EXPECT_EQ(region.contents[2].id, 12);
}

TEST_F(ConnectTest, BodiesRewriteTheKindOfSurfacesReadBeforeThem)
{
    // Regions 1..3 are surfaces read before the space region that leads into them; region 5 comes after.
    auto sys = space("System");
    auto planet = content(1, 1, {1}, "Planet");
    planet.gate_text = "down";
    sys.contents = {planet, content(2, 2, {2}, "Moon"), content(3, 3, {3}, "Rock"), content(4, 1, {5}, "Late")};
    ASSERT_EQ(parse({space("nulspace"), surface("P", 4), surface("M", 4), surface("R", 4, 9), sys, surface("L", 4, 2)}),
              ConnectResult::ok);
    // The type of the body that links to a surface picks the new kind: type 1 gives 7, type 2
    // gives 5 and type 3 gives 6. Region 3 loses its own 9 this way.
    EXPECT_EQ(table.regions[1].planet_surface, 7);
    EXPECT_EQ(table.regions[2].planet_surface, 5);
    EXPECT_EQ(table.regions[3].planet_surface, 6);
    EXPECT_EQ(table.regions[5].planet_surface, 2) << "a surface read later keeps its own kind byte";
    // gate_entry points back at the content entry that leads down to the surface, here the first
    // entry of region 4.
    EXPECT_EQ(table.regions[1].gate_entry, &table.regions[4].contents[0]);
    EXPECT_EQ(table.regions[5].gate_entry, &table.regions[4].contents[3]) << "the gate entry stays";
    EXPECT_STREQ(table.regions[4].contents[0].gate_text, "down");
    EXPECT_EQ(table.regions[4].gate_entry, nullptr);
}

TEST_F(ConnectTest, NulspaceRegionIsRequired)
{
    EXPECT_EQ(parse({space("A"), space("B")}), ConnectResult::no_nulspace);
    // The name is matched without regard to case, and the region may stand at any index. An empty
    // galaxy is well formed, so it reports no_nulspace and not bad_file.
    EXPECT_EQ(parse({space("A"), space("NulSpace")}), ConnectResult::ok);
    EXPECT_EQ(table.nulspace_region, 1);
    EXPECT_EQ(parse({}), ConnectResult::no_nulspace);
}

TEST_F(ConnectTest, RefusesOutOfRangeIdsIndicesAndTexts)
{
    // Each case damages a fresh copy of the good galaxy in one place, so a refusal can only come
    // from that change.
    struct Case {
        const char* what;
        std::function<void(std::vector<ConnectRegionSource>&)> damage;
    };
    const Case cases[] = {
        {"content id below the first", [](auto& g) { g[1].contents[0].id = 0; }},
        {"content id past the slots", [](auto& g) { g[1].contents[1].id = 3; }},
        {"link past the regions",
         [](auto& g) {
             g[1].contents[0].links = {1, 3};
         }},
        {"related past the regions", [](auto& g) { g[2].related = 3; }},
        {"text of 256 characters", [](auto& g) { g[1].contents[0].name = std::string(256, 'x'); }},
    };
    // Three regions make 0 to 2 the valid indices and two contents make 1 to 2 the valid ids, so
    // the 3 used in the cases is the first value out of range.
    auto good = [] {
        auto r = space("R");
        r.contents = {content(1, 4, {0}), content(2, 8)};
        return std::vector<ConnectRegionSource>{space("nulspace"), r, surface("S", 1)};
    };
    auto ok = good();
    // 255 characters is the longest text accepted; the case with 256 is one past it.
    ok[1].contents[0].name = std::string(255, 'x');
    ASSERT_EQ(parse(ok), ConnectResult::ok);
    for (const auto& c : cases) {
        auto g = good();
        c.damage(g);
        EXPECT_EQ(parse(g), ConnectResult::bad_file) << c.what;
    }
    // A negative text length.
    auto bytes = connect_write(good());
    bytes[2] = 0xFF;
    bytes[3] = 0xFF;
    EXPECT_EQ(connect_parse(bytes, table), ConnectResult::bad_file);
}

TEST_F(ConnectTest, EveryTruncationIsRefused)
{
    auto r = space("R");
    auto planet = content(1, 1, {2}, "P");
    planet.gate_text = "gate";
    auto ranged = content(2, 12);
    r.contents = {planet, ranged};
    auto full = connect_write({space("nulspace"), r, surface("S", 1)});
    ASSERT_EQ(connect_parse(full, table), ConnectResult::ok);
    // Every proper prefix is tried, the empty one included, so cuts fall between records as well
    // as inside them. A cut after a complete region must fail too.
    for (size_t n = 0; n < full.size(); ++n) {
        std::vector<std::uint8_t> cut(full.begin(), full.begin() + n);
        EXPECT_EQ(connect_parse(cut, table), ConnectResult::bad_file) << n;
    }
}

TEST(ConnectDeathTest, MissingDamagedOrWithoutNulspaceIsFatal)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // Rewrites the file and opens the main set again, so that the next load sees the new bytes.
    auto put = [&](const std::vector<std::uint8_t>& bytes) {
        dir.write("data/connect.dat", std::string(bytes.begin(), bytes.end()));
        return open_test_main_set(dir);
    };
    // An unrelated file lets the set open while connect.dat itself is absent.
    dir.write("data/other.dat", "x");
    ASSERT_TRUE(open_test_main_set(dir));
    // EXPECT_EXIT runs the load in a child process, so the exit does not end this test and nothing
    // the load changes is seen here.
    EXPECT_EXIT(connect_load("connect.dat"), ::testing::ExitedWithCode(1), "Error Loading connect.dat");
    auto no_nulspace = connect_write({space("A")});
    ASSERT_TRUE(put(no_nulspace));
    EXPECT_EXIT(connect_load("connect.dat"), ::testing::ExitedWithCode(1), "NULLSPACE region not found");
    // The galaxy still lacks a nulspace region, but with its last byte gone the damage is what
    // gets reported.
    ASSERT_TRUE(put({no_nulspace.begin(), no_nulspace.end() - 1}));
    EXPECT_EXIT(connect_load("connect.dat"), ::testing::ExitedWithCode(1), "Error Loading connect.dat");
    ASSERT_TRUE(put(connect_write({space("A"), space("nulspace")})));
    connect_load("connect.dat");
    EXPECT_EQ(region_count, 2);
    EXPECT_EQ(nulspace_region, 1);
    EXPECT_STREQ(region_at(0)->name, "A");
    EXPECT_EQ(region_at(2), nullptr);
    regions_free();
    close_test_main_set();
}

} // namespace
