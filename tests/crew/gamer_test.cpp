/*
 * Checks the commander record in two respects: the byte image it is saved as, and the rules its
 * methods keep in memory. For the image, LayoutWalk is handed to a record's own fields() in place
 * of a serialiser and adds up offsets, which are then compared with the field table, the declared
 * sizes and known positions. Round trips through write_image() and read_image() cover the values,
 * the pointer slots and refused sizes. The remaining tests set fields on the global gamer and
 * check demerits, navigation points, ship class lookup, power slots, research and bay items.
 * Several of them depend on order, since the ship class is cached and some calls change what the
 * next one returns.
 */
#include "crew/gamer.h"

#include "crew/commander_fixture.h"
#include "crew/record_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Walks a record's field list and notes each field's name, offset and width.
class LayoutWalk {
  public:
    // One stored field. An array, or an array of nested records, is a single entry covering its
    // total width.
    struct Entry {
        std::string name;
        size_t offset;
        size_t width;
    };

    // These members take the same calls as a serialiser does, so fields() can't tell that only
    // sizes are being collected. Values are never read, just their types' widths.
    template <ImageInteger T> void field(const char* name, const T& v) { add(name, sizeof v); }
    template <ImageInteger T, size_t N> void field(const char* name, const T (&)[N]) { add(name, sizeof(T) * N); }
    template <size_t N> void text(const char* name, const char (&)[N]) { add(name, N); }
    template <size_t N, size_t M> void texts(const char* name, const char (&)[N][M]) { add(name, N * M); }
    // A pointer takes 4 bytes in the image whatever its size in memory, so sizeof would give wrong
    // offsets on a 64-bit build.
    void pointer(const char* name, int count) { add(name, 4 * static_cast<size_t>(count)); }
    template <class R, size_t N> void records(const char* name, const R (&a)[N])
    {
        ImageSize size;
        // Nested records are measured by a separate visitor, so their inner fields get no entries
        // here and offset_of() can't find them through the outer record.
        for (const R& r : a) R::fields(size, r);
        add(name, size.size);
    }

    // The offset of a field by name, -1 when the record has none.
    long offset_of(const std::string& name) const
    {
        // The first match wins. Offset 0 is a valid answer, which is why a missing name gives -1.
        for (const Entry& e : entries)
            if (e.name == name) return static_cast<long>(e.offset);
        return -1;
    }

    std::vector<Entry> entries;
    // The offset of the next field during the walk, and the size of the whole image after it.
    size_t end = 0;

  private:
    void add(const char* name, size_t width)
    {
        // The entry takes the offset before it moves on: a 28-byte text at 0 puts the next field
        // at 28.
        entries.push_back({name, end, width});
        end += width;
    }
};

template <class R> LayoutWalk layout_of(const R& r)
{
    LayoutWalk walk;
    R::fields(walk, r);
    return walk;
}

std::vector<std::uint8_t> image_of(const Gamer& g)
{
    return g.write_image();
}

} // namespace

TEST_F(CommanderTest, ImageLayoutTableIsContiguousAndIsTheRecordsOwn)
{
    const auto table = gamer_image_fields();
    int end = 0;
    for (const GamerImageField& f : table) {
        // Each offset has to equal the sum of the widths before it, which rules out both gaps and
        // overlaps.
        EXPECT_EQ(f.offset, end) << f.name;
        end = f.offset + f.width;
    }
    EXPECT_EQ(end, GAMER_IMAGE_SIZE);

    // The serialiser walks the same fields at the same offsets and widths.
    const LayoutWalk walk = layout_of(*gamer);
    // Fatal on a mismatch, because the loop below indexes both lists with the same counter.
    ASSERT_EQ(walk.entries.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(walk.entries[i].name, table[i].name);
        EXPECT_EQ(walk.entries[i].offset, static_cast<size_t>(table[i].offset)) << table[i].name;
        EXPECT_EQ(walk.entries[i].width, static_cast<size_t>(table[i].width)) << table[i].name;
    }
    EXPECT_EQ(image_of(*gamer).size(), static_cast<size_t>(GAMER_IMAGE_SIZE));

    // Fixed positions catch a change that moves the table and the serialiser together, which the
    // comparison above would let pass.
    const struct {
        const char* name;
        long offset;
    } landmarks[] = {{"race", 2061}, {"finances", 2083}, {"systems", 19461}, {"drones", 74745}, {"asset_cache", 75617}};
    for (const auto& l : landmarks) EXPECT_EQ(walk.offset_of(l.name), l.offset) << l.name;
}

TEST(CommanderRecords, EmbeddedRecordsHaveTheirStoredLayout)
{
    const ShipSystem system;
    const FighterRecord fighter;
    const ShuttleRecord shuttle;
    const OtherCraftRecord other;
    const DroneRecord drone;
    EXPECT_EQ(layout_of(system).end, static_cast<size_t>(ShipSystem::image_size));
    EXPECT_EQ(layout_of(fighter).end, static_cast<size_t>(FighterRecord::image_size));
    EXPECT_EQ(layout_of(shuttle).end, static_cast<size_t>(ShuttleRecord::image_size));
    EXPECT_EQ(layout_of(other).end, static_cast<size_t>(OtherCraftRecord::image_size));
    EXPECT_EQ(layout_of(drone).end, static_cast<size_t>(DroneRecord::image_size));

    // Offsets inside one record, counted from its own start. The fighter's stores at 838 follow
    // systems at 6, which leaves room for sixteen systems of 52 bytes each.
    const struct {
        LayoutWalk walk;
        const char* field;
        long offset;
    } cases[] = {
        {layout_of(system), "condition", 6},   {layout_of(system), "room_id", 24},
        {layout_of(system), "power_link", 26}, {layout_of(system), "damaged_parts", 31},
        {layout_of(fighter), "systems", 6},    {layout_of(fighter), "stores", 838},
        {layout_of(fighter), "mission", 866},  {layout_of(shuttle), "state", 626},
        {layout_of(shuttle), "cargo", 631},    {layout_of(shuttle), "carried_oc", 1558},
        {layout_of(other), "order", 733},      {layout_of(other), "gun_ammo", 1661},
        {layout_of(drone), "held_counts", 23}, {layout_of(drone), "deploy_place", 43},
    };
    for (const auto& c : cases) EXPECT_EQ(c.walk.offset_of(c.field), c.offset) << c.field;
}

TEST_F(CommanderTest, ImageWrittenReadAndWrittenAgainIsTheSame)
{
    set_text(gamer->name, "Ada Quill");
    // High array indices, negative numbers and a full eight-byte value are used so that a wrong
    // width or place shows up in the second image.
    gamer->stock[461] = -7;
    gamer->finances = 0x1122334455667788LL;
    set_text(gamer->spare_texts[24], "last");
    gamer->fighters[15].systems[15].damaged_parts[19] = 3;
    gamer->systems[64].room_id = 56;
    gamer->other_craft[3].gun_ammo[9] = 283;
    gamer->drones[15].deploy_place = -2;
    gamer->instant_action_kind = 1;
    // Live pointers: none of them reaches the image.
    gamer->asset_cache = asset_class_at(0);
    gamer->locations = std::make_unique<PtrList<ShipLocation>>();
    gamer->systems[14].set_power_link(&gamer->power[1]);

    const std::vector<std::uint8_t> first = image_of(*gamer);
    for (const GamerImageField& f : gamer_image_fields()) {
        if (std::string(f.name) != "asset_cache" && std::string(f.name) != "locations") continue;
        for (int i = 0; i < f.width; ++i) EXPECT_EQ(first[f.offset + i], 0) << f.name;
    }
    // Systems start at 19461, each takes 52 bytes and the link sits at 26, so this is byte 20215,
    // the first of the slot.
    EXPECT_EQ(first[19461 + 14 * 52 + 26], 0); // the power link slot of system 14

    Gamer copy;
    AssetClass* kept = asset_class_at(1);
    // The copy gets a different class from the original's before the read, so keeping it proves
    // that the slot is skipped and not filled from the source.
    copy.asset_cache = kept;
    ASSERT_TRUE(copy.read_image(first));
    EXPECT_EQ(image_of(copy), first);
    EXPECT_STREQ(copy.Name(), "Ada Quill");
    EXPECT_EQ(copy.finances, 0x1122334455667788LL);
    EXPECT_EQ(copy.asset_cache, kept); // pointer slots are ignored on read
    // The original had a location list, but reading its image doesn't create one in the copy.
    EXPECT_EQ(copy.locations, nullptr);
}

TEST_F(CommanderTest, ImageReadRefusesAnotherSizeAndEndsEveryText)
{
    set_text(gamer->name, "Kept");
    std::vector<std::uint8_t> image = image_of(*gamer);
    // The size has to match exactly: one byte short is refused here, one byte over just below.
    EXPECT_FALSE(gamer->read_image(std::span(image).first(GAMER_IMAGE_SIZE - 1)));
    image.push_back(0);
    EXPECT_FALSE(gamer->read_image(image));
    image.pop_back();
    EXPECT_STREQ(gamer->Name(), "Kept");

    // A name that fills its 28 bytes has no end in the file; the record keeps 27 characters.
    std::memset(image.data(), 'N', 28);
    // The name is the first field, so the 28 bytes of 'N' fill it completely. Its last byte
    // becomes the terminator.
    ASSERT_TRUE(gamer->read_image(image));
    EXPECT_EQ(std::string(gamer->Name()), std::string(27, 'N'));
}

TEST_F(CommanderTest, FinancesCarryIntoTheHighWord)
{
    // 4294967295 is the largest value of the low 32 bits. Adding 1 clears them and sets the fifth
    // byte, as the image stores the low byte first.
    gamer->finances = 4294967295LL;
    gamer->finances += 1;
    const std::vector<std::uint8_t> image = image_of(*gamer);
    const std::uint8_t expected[8] = {0, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&image[2083], expected, 8), 0);
}

TEST_F(CommanderTest, NewRecordStartsAsACommanderWithoutShip)
{
    EXPECT_EQ(gamer->condition, 1);
    EXPECT_EQ(gamer->salary, 75000);
    EXPECT_EQ(gamer->race, 1);
    EXPECT_EQ(gamer->caste, 2);
    EXPECT_EQ(gamer->has_carrier, 1);
    EXPECT_EQ(gamer->status, 0);
    EXPECT_EQ(gamer->finances, 0);
    EXPECT_STREQ(gamer->Name(), "");
    EXPECT_EQ(gamer->locations, nullptr);
    EXPECT_EQ(gamer->officers[0], nullptr);
    // This flag is a global and not part of the record, so it is checked separately.
    EXPECT_FALSE(new_game_set_up);
}

TEST_F(CommanderTest, DemeritsChargeExperienceOnceForATerranOfficer)
{
    // A point costs 100 experience, and only the points given in this call count: 3 more on top of
    // 1 take 300 from 1000, leaving 700. Taking points back returns experience only while some
    // remain: 3 less 1 leaves 2 and gives 100, while 3 less 5 stops at 0 and gives nothing.
    // Experience stays between 0 and 0x7fffffff.
    const struct {
        int race, caste, demerits, experience, n;
        int want_demerits, want_experience;
    } cases[] = {
        {1, 2, 3, 500, -5, 0, 500},        // back to none: experience untouched
        {1, 2, 0, 150, 2, 2, 0},           // 200 taken, not below 0
        {1, 0, 1, 1000, 3, 4, 700},        // EARTHCOM too, charged once for the points given
        {1, 2, 3, 500, -1, 2, 600},        // points taken back while some remain give experience back
        {2, 2, 0, 150, 2, 0, 150},         // not TERRAN
        {1, 1, 0, 150, 2, 0, 150},         // neither EARTHCOM nor MILITARY
        {1, 2, 30000, 5, 40000, 32767, 0}, // the counts stop at their limits
        {1, 2, 32767, 0x7fff0000, -30000, 2767, 0x7fffffff},
    };
    for (const auto& c : cases) {
        gamer->race = static_cast<std::int16_t>(c.race);
        gamer->caste = static_cast<std::int16_t>(c.caste);
        gamer->demerits = static_cast<std::int16_t>(c.demerits);
        gamer->experience = c.experience;
        // The change is passed at full width, so 30000 plus 40000 has to be capped at 32767
        // instead of wrapping in the 16-bit field.
        gamer->add_demerits(c.n);
        EXPECT_EQ(gamer->demerits, c.want_demerits) << c.race << "/" << c.caste << " " << c.n;
        EXPECT_EQ(gamer->experience, c.want_experience) << c.race << "/" << c.caste << " " << c.n;
    }

    // The last case above left race at 1, so the demerit added below still counts.
    gamer->caste = 2;
    gamer->demerits = 9;
    EXPECT_EQ(gamer->check_court_martial(), 0);
    EXPECT_EQ(gamer->status, 0);
    gamer->add_demerits(1);
    // Ten demerits are the limit: 9 returns 0 and leaves the status alone, 10 returns 10 and sets
    // it to 1.
    EXPECT_EQ(gamer->check_court_martial(), 10);
    EXPECT_EQ(gamer->status, 1);
}

TEST(RaceAffinity, TableRowThirteenAndTheEdges)
{
    // Both arguments are accepted from 0 to 21. Beyond that the answer is -1, which differs from
    // the 0 that valid pairs such as 1 and 10 give. Race 13 gets 100 with others but 0 with
    // itself.
    const struct {
        int a, b, want;
    } cases[] = {
        {3, 3, 200}, {0, 1, 117}, {12, 11, 165}, {1, 10, 0},  {13, 5, 100}, {13, 12, 100},
        {13, 13, 0}, {14, 0, 0},  {0, 21, 0},    {21, 21, 0}, {22, 0, -1},  {0, -1, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(race_affinity(c.a, c.b), c.want) << c.a << "," << c.b;
}

TEST_F(CommanderTest, PilotPostsAndTheCommandersOwnPerson)
{
    gamer->officers[0] = std::make_unique<TestPerson>(0);
    // Pilot posts start at roster number 9, so post 7 holds person 16.
    gamer->pilots[7] = std::make_unique<TestPerson>(16);
    EXPECT_EQ(crew_pilot(7), gamer->pilots[7].get());
    EXPECT_EQ(crew_pilot(0), nullptr); // an empty slot
    EXPECT_EQ(crew_pilot(8), nullptr);
    EXPECT_EQ(crew_pilot(-1), nullptr);
    // 253 is a special number for the commander and not an index; other numbers outside 0 to 7,
    // such as 8 and -1, give null.
    EXPECT_EQ(crew_pilot(253), gamer->officers[0].get());
}

TEST_F(CommanderTest, SelectingANavigationPointTwiceClearsIt)
{
    gamer->set_nav_point("ORION");
    EXPECT_STREQ(gamer->nav_point, "ORION");
    // A different name replaces the stored one; only repeating the current name clears it.
    gamer->set_nav_point("VEGA");
    EXPECT_STREQ(gamer->nav_point, "VEGA");
    gamer->set_nav_point("VEGA");
    EXPECT_STREQ(gamer->nav_point, "");

    // A long name is kept cut, and the same name again still clears it.
    gamer->set_hsd_nav_point("A VERY LONG PLACE NAME");
    EXPECT_STREQ(gamer->hsd_nav_point, "A VERY LONG");
    // Only 11 characters were stored, so the match has to be made on the cut form; the full name
    // would never equal it.
    gamer->set_hsd_nav_point("A VERY LONG PLACE NAME");
    EXPECT_STREQ(gamer->hsd_nav_point, "");

    gamer->set_nav_point("ORION");
    gamer->clear_nav_point();
    EXPECT_STREQ(gamer->nav_point, "");
}

TEST_F(CommanderTest, ShipClassIsFoundByModelAndOnlyAFindIsKept)
{
    set_text(gamer->asset_model, "NOSUCH.3D");
    EXPECT_EQ(gamer->ship_asset(), nullptr);
    // A failed search leaves the cache empty, so the corrected model below is looked up afresh.
    EXPECT_EQ(gamer->asset_cache, nullptr);
    EXPECT_EQ(player_asset_record(), nullptr);

    set_text(gamer->asset_model, "tester.3d"); // case does not matter
    AssetClass* found = gamer->ship_asset();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(asset_name(found), "Tester");
    EXPECT_EQ(gamer->asset_cache, found);
    // The cached class is returned without looking at the model again, so code that changes the
    // model has to clear asset_cache too.
    set_text(gamer->asset_model, "NARROW.3D");
    EXPECT_EQ(gamer->ship_asset(), found); // the kept class answers

    // Without this the cached class would answer and the empty model would never be tried.
    gamer->asset_cache = nullptr;
    set_text(gamer->asset_model, "");
    EXPECT_EQ(gamer->ship_asset(), nullptr);
}

TEST_F(CommanderTest, PowerOfAConsumerIsItsSlotsAllotment)
{
    set_text(gamer->asset_model, "TESTER.3D");
    EXPECT_EQ(gamer->ship_consumer_slot(3), 0);   // engine, first in the class's list
    EXPECT_EQ(gamer->ship_consumer_slot(1), 1);   // main life support
    EXPECT_EQ(gamer->ship_consumer_slot(18), 19); // the class has no cloning module
    // A POWER list longer than the record's slots: what lies past slot 18 answers slot 19.
    AssetClass* cls = gamer->ship_asset();
    // Nineteen entries in front move life support from slot 1 to 20. That is past 18, so it gets
    // the shared answer 19.
    cls->power_entries.insert(cls->power_entries.begin(), 19, AssetPowerEntry{"spare", 0, 0});
    EXPECT_EQ(gamer->ship_consumer_slot(1), 19);
    // The class belongs to the shared asset list, so the entries come out again; left in, they
    // would also push the engine from slot 0 to 19.
    cls->power_entries.erase(cls->power_entries.begin(), cls->power_entries.begin() + 19);
    gamer->power[0] = 150;
    gamer->power[19] = 0;
    // The allotment comes back as it is, not capped at 100.
    EXPECT_EQ(ship_system_status(3), 150);
    // A consumer the class lacks reads slot 19, so that slot's value stands for "no such
    // consumer".
    EXPECT_EQ(ship_system_status(18), 0);
}

TEST_F(CommanderTest, ResearchStateAndBaySlots)
{
    gamer->research_state[0] = 7;
    // Reading has a side effect: item 435 is kept at index 0, and asking for it writes the 0 back
    // over the 7.
    EXPECT_EQ(gamer->item_state(435), 0);
    EXPECT_EQ(gamer->research_state[0], 0); // an impossible value is reset
    gamer->set_item_state(444, 2);
    EXPECT_EQ(gamer->item_state(444), 2);
    EXPECT_EQ(gamer->item_state(445), 0);

    gamer->set_probe_item(3, 197);
    EXPECT_EQ(player_probe_item(3), 197);
    // Setting the item also sets the probe's state, which no separate call does here.
    EXPECT_EQ(gamer->probe_state[3], 6);
    gamer->set_mine_bay_entry(9, 288);
    EXPECT_EQ(gamer->mine_bay_entry(9), 288);
    EXPECT_EQ(gamer->mine_bay_entry(10), EMPTY_ITEM);
    gamer->set_weapon_slot_item(19, 272);
    EXPECT_EQ(gamer->weapon_slot_item[19], 272);
    gamer->set_location_text("SOL");
    EXPECT_STREQ(gamer->location_text, "SOL");
}

TEST_F(CommanderTest, TheFaceRecordIsTheCommandersPortrait)
{
    gamer->portrait[0] = '\0';
    EXPECT_EQ(commander_face_record(), nullptr);
    std::strcpy(gamer->portrait, "FACE07.BMP");
    // The addresses are compared: the result points into the record itself, so it is valid only as
    // long as the record is.
    EXPECT_EQ(commander_face_record(), gamer->portrait);
    Gamer* record = gamer;
    gamer = nullptr;
    EXPECT_EQ(commander_face_record(), nullptr);
    // The fixture's record is put back before the test ends, so that teardown and later code find
    // it again.
    gamer = record;
}
