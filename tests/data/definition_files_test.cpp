// Loading the definition files through the main resource set: digest checks, missing files, the order
// of definitions_load, and the demo's files as the game finds them.
#include "data/asset_classes.h"
#include "data/base_defs.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/crew_reports.h"
#include "data/definition_files.h"
#include "data/entity_defs.h"
#include "data/gear_defs.h"
#include "data/item_defs.h"
#include "data/loadout_defs.h"
#include "data/nav_chart.h"
#include "data/nav_data.h"
#include "data/object_definitions.h"
#include "data/system_defs.h"
#include "data/weapon_defs.h"
#include "data/definition_reader.h"

#include "core/file_digest.h"
#include "data/resource_access.h"
#include "core/resource_set.h"
#include "platform/file_write.h"
#include "support/built_game.h"
#include "support/temp_dir.h"
#include "tools/common/tool_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>

namespace {

// The digest call leaves its result in the global md5_digest_text, so it has to run before the
// text is read. The file is the 32 digest characters, a newline, then the body the digest covers.
std::string stamped(const std::string& body)
{
    md5_digest_of_body(body.data(), body.size());
    return std::string(md5_digest_text, 32) + "\n" + body;
}

// The span only views the string, which must outlive it. A temporary such as bytes_of("") lasts
// until the end of the full expression, long enough for a load call.
std::span<const std::uint8_t> bytes_of(const std::string& s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The definition tables and the resource set are global, so the fixture clears them around each
// test. cwd is declared after dir and is therefore destroyed first, while dir still exists.
class DefinitionFiles : public ::testing::Test {
  protected:
    TempDir dir;
    ScopedCwd cwd{dir.path()};

    void SetUp() override
    {
        // Tables that are already loaded are not read again, so anything left by an earlier test
        // would hide this test's files.
        definitions_free();
        std::filesystem::create_directories(dir / "data");
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the set is closed while its folder
        // still exists.
        resource_close_all();
        resource_definitions.clear();
        resource_main = 0;
        definitions_free();
    }
    // A main set over the folder data\ of the game directory.
    void OpenMainSet()
    {
        // Closing first lets a test call this again after changing files, as the reload test does.
        resource_close_all();
        resource_setup_parse("[RESOURCE]\narchive=RESLIB1A.RES\ndirectory=data\\\ninclude=*.*\n", dir.path().string());
        resource_main = resource_open("RESLIB1A.RES");
        // A handle of 0 means the set did not open. A fatal assertion in a helper leaves only the
        // helper, so the calling test goes on after a failure here.
        ASSERT_NE(resource_main, 0);
    }
    void Put(const std::string& name, const std::string& body) const { dir.write("data/" + name, stamped(body)); }
    std::string Log() const
    {
        std::string text;
        // The path is relative to the temporary working directory. When nothing has been logged
        // the text stays empty, which is what the tests compare with "".
        read_file("jxpapidebug.log", text);
        return text;
    }
};

// The counts expected further down depend on these bodies: two components for the one system, and
// a single location, base, loadout, weapon and gear entry.
const char systems_body[] = "SYS    2 100 101\n";
const char items_body[] = "   MEDPAK              150    0     MD                 1    5MEDICAL       20    100\n$\n";
const char navchart_body[] = ":Meridian,Terran,EARTHCOM,Core,1,1,0,m,1,2\n.TARSIS\n,Tarsis Dock     S  2 CM  5  0\n$\n";
const char navdata_body[] = "0,TARSIS,100\n$\n";
// The text is in lower case here and is expected back as "READY".
const char soundfx_body[] = "JXV000.WAV \"ready\"\n$\n";
const char bases_body[] = "Tarsis          Tarsis Station  TERRAN    EARTHCOM\n";
const char loadouts_body[] = "1,2,3,4,5,6,7,8,9,10\n";
const char itemmgr_body[] = "WEAPON { DESC { p.3d, ITM_FPW_M310_PISTOL, a, 0, 1 } }\n";
const char fpgear_body[] = "GEAR { CAREER { COMMANDER } PROFILE { NAME { Light } } }\n";

} // namespace

TEST_F(DefinitionFiles, TamperedFilesAreRefusedAndLogged)
{
    EntityDefinitions entities;
    AssetList assets;
    // name must be spelled exactly as the loader logs it, mixed case included, because it goes
    // into the expected log text.
    struct Case {
        const char* name;
        std::function<int(std::span<const std::uint8_t>)> load;
    } cases[] = {
        {"ENTITY.INI", [&](auto b) { return entities.LoadBytes(b); }},
        {"ASSETS.INI", [&](auto b) { return assets.LoadBytes(b); }},
        {"SYSTEMS.INI", systems_load_bytes},
        {"ITEMS.INI", items_load_bytes},
        {"LOADOUTS.INI", loadouts_load_bytes},
        {"ItemMgr.INI", itemmgr_load_bytes},
        {"FPGear.INI", fpgear_load_bytes},
        {"LBASES.INI", bases_load_bytes},
        {"NAVCHART.INI", navchart_load_bytes},
        {"NAVDATA.INI", navdata_load_bytes},
        {"SOUNDFX.INI", soundfx_load_bytes},
    };
    std::string expected;
    for (const auto& c : cases) {
        // The body is no real content for most of these loaders; a return of 0 shows that the
        // digest matched, not that any entry was read.
        std::string file = stamped("1,2,3\n");
        EXPECT_EQ(c.load(bytes_of(file)), 0) << c.name;
        // Only the final newline of the body changes, to a blank, so the stamp no longer fits.
        file.back() = ' ';
        EXPECT_EQ(c.load(bytes_of(file)), 1) << c.name;
        // An empty file has no stamp at all and is refused and logged like a changed one. That
        // makes two log lines for each of the eleven files, and none for the accepted load.
        EXPECT_EQ(c.load(bytes_of("")), 1) << c.name;
        expected += std::string("File ") + c.name + " authenticity verification failed\n";
        expected += std::string("File ") + c.name + " authenticity verification failed\n";
    }
    EXPECT_EQ(Log(), expected);
}

TEST_F(DefinitionFiles, MissingFiles)
{
    // The data folder is empty, so the set opens but holds none of the files asked for.
    OpenMainSet();
    AssetList assets;
    EntityDefinitions entities;
    // Section files report -1 and leave the log to their callers; line files log their access line.
    EXPECT_EQ(assets.Load("assets.ini"), -1);
    EXPECT_EQ(entities.Load("entity.ini"), -1);
    EXPECT_EQ(itemmgr_load(), -1);
    EXPECT_EQ(fpgear_load(), -1);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(systems_load(), 1);
    EXPECT_EQ(soundfx_load(), 1);
    EXPECT_EQ(Log(), "unable to access SYSTEMS.INI\nunable to access SOUNDFX.INI\n");
    EXPECT_FALSE(systems_loaded());
}

TEST_F(DefinitionFiles, LoadStopsAtTheFirstFailingFile)
{
    Put("SYSTEMS.INI", systems_body);
    Put("ITEMS.INI", items_body);
    // NAVDATA.INI is present and valid, so its table can stay unloaded only because the load
    // stopped at the missing NAVCHART.INI. The tables read before that point are kept.
    Put("NAVDATA.INI", navdata_body);
    OpenMainSet();
    EXPECT_EQ(definitions_load(), 1);
    EXPECT_EQ(Log(), "unable to access NAVCHART.INI\n");
    EXPECT_TRUE(systems_loaded());
    EXPECT_TRUE(items_loaded());
    EXPECT_FALSE(navdata_loaded()) << "files after the failing one are not read";
}

TEST_F(DefinitionFiles, TablesAreReadOnceLoadoutsAndGearEveryTime)
{
    Put("SYSTEMS.INI", systems_body);
    Put("ITEMS.INI", items_body);
    Put("NAVCHART.INI", navchart_body);
    Put("NAVDATA.INI", navdata_body);
    Put("SOUNDFX.INI", soundfx_body);
    Put("LBASES.INI", bases_body);
    Put("LOADOUTS.INI", loadouts_body);
    Put("ItemMgr.INI", itemmgr_body);
    Put("FPGear.INI", fpgear_body);
    OpenMainSet();
    ASSERT_EQ(definitions_load(), 0);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(system_definition_at(0)->component_count(), 2);
    EXPECT_EQ(item_at(0)->item_name, "MEDPAK");
    EXPECT_EQ(nav_location_count(), 1);
    EXPECT_EQ(nav_data_code("TARSIS"), 100);
    EXPECT_EQ(crew_report_at(0)->text, "READY");
    EXPECT_EQ(launch_base_count(), 1);
    EXPECT_EQ(loadout_count(), 1);
    EXPECT_EQ(fp_weapon_count(), 1);
    EXPECT_EQ(gear_count(), 1);

    // This would change the systems table if it were read again; the count of 2 below shows that
    // it is not.
    Put("SYSTEMS.INI", "SYS    7\n");
    Put("LOADOUTS.INI", "1\n2\n");
    // Two weapons in the file must give a count of 2. A loader that added to the earlier entry
    // would give 3, and the two loadout lines above work the same way. The unchanged gear file
    // must still give 1.
    Put("ItemMgr.INI", std::string(itemmgr_body) + itemmgr_body);
    OpenMainSet();
    ASSERT_EQ(definitions_load(), 0);
    EXPECT_EQ(system_definition_at(0)->component_count(), 2) << "the systems table is kept";
    EXPECT_EQ(loadout_count(), 2);
    EXPECT_EQ(fp_weapon_count(), 2);
    EXPECT_EQ(gear_count(), 1);

    // Freeing also clears the loaded state, so a later definitions_load reads the tables afresh.
    definitions_free();
    EXPECT_FALSE(systems_loaded());
    EXPECT_EQ(nav_location_count(), 0);
    EXPECT_EQ(crew_report_at(0), nullptr);
}

TEST_F(DefinitionFiles, TheDemoFilesLoadWithoutErrors)
{
    ASSERT_TRUE(lay_out_demo_game(dir.path()));
    ASSERT_TRUE(resource_setup_read());
    const char* names[5];
    resource_set_names(names);
    resource_main = resource_open(names[0]);
    ASSERT_NE(resource_main, 0);
    EntityDefinitions entities;
    EXPECT_EQ(entities.Load("entity.ini"), 0);
    EXPECT_GT(entities.caste_count(), 0);
    // This fills the global asset_list, unlike the local entities, so it has to be freed at the
    // end of the test.
    EXPECT_EQ(asset_list.Load("assets.ini"), 0);
    EXPECT_GT(asset_class_count(), 0);
    EXPECT_EQ(definitions_load(), 0);
    // The number of lines in the item file must equal the count fixed in the code.
    EXPECT_EQ(item_line_count(), item_definition_count);
    EXPECT_GT(nav_region_count(), 0);
    EXPECT_GT(fp_weapon_count(), 0);
    EXPECT_GT(gear_count(), 0);
    EXPECT_EQ(Log(), "");

    // The places the files name are those of the demo galaxy: bases are stations of their regions,
    // chart regions are its systems and chart locations and navigation names its regions and contents.
    connect_load("connect.dat");
    // Returns a pointer into the global regions, or null when no name matches. has_content accepts
    // that null and answers false, so the two can be chained.
    auto region_named = [](std::string_view name) -> const Region* {
        for (int i = 0; i < region_count; ++i)
            if (text_equals_nocase(regions[i].name, name)) return &regions[i];
        return nullptr;
    };
    auto has_content = [](const Region* r, std::string_view name) {
        for (int i = 0; r && i < r->content_count; ++i)
            if (r->contents[i].name && text_equals_nocase(r->contents[i].name, name)) return true;
        return false;
    };
    // A space region is shown by its name less the final Z: "TARSIS" names the region TARSISZ.
    auto anywhere = [&](std::string_view name) {
        // The full name is tried first, then the name with Z added, then the contents of every
        // region. The second step takes space regions only.
        if (region_named(name)) return true;
        if (const Region* space = region_named(std::string(name) + "Z"); space && space->planet_surface == 0)
            return true;
        for (int i = 0; i < region_count; ++i)
            if (has_content(&regions[i], name)) return true;
        return false;
    };
    for (int i = 0; i < launch_base_count(); ++i) {
        const LaunchBase* b = launch_base_at(i);
        EXPECT_TRUE(has_content(region_named(b->location), b->name)) << b->location << " / " << b->name;
    }
    for (int i = 0; i < nav_region_count(); ++i) {
        bool found = false;
        // Chart regions are compared with system_name, not with the region's own name.
        for (int r = 0; r < region_count; ++r)
            found |= text_equals_nocase(regions[r].system_name, nav_region_at(i)->name);
        EXPECT_TRUE(found) << nav_region_at(i)->name;
    }
    for (int i = 0; i < nav_location_count(); ++i) EXPECT_TRUE(anywhere(location_vector_at(i)->name));
    for (int i = 0; i < nav_data_count(); ++i) EXPECT_TRUE(anywhere(nav_data_at(i)->name)) << nav_data_at(i)->name;

    // A craft docking at a station takes the class's tag text as its dock location: it must fit the
    // commander record's 12 bytes and be the chart location whose market the docking opens.
    class_load("objclass.dat");
    objdefs_load("objdefs.dat");
    int docks = 0;
    for (int i = 0; i < class_table.count; ++i) {
        ClassEntry* c = class_at(i);
        // A definition_index of 0 counts as having no definition, so such classes are skipped.
        const ObjectDefinition* def = c && c->definition_index ? object_definition_at(c->definition_index) : nullptr;
        if (!def || def->kind != 26) continue; // a station
        const ClassVariable* tag = class_find_variable(c, 24);
        // The variable may be absent, empty or of another type; its text is read only when the tag
        // says string.
        if (!tag || !tag->value || tag->value->tag != class_tag_string) continue;
        ++docks;
        const std::string& name = tag->value->text;
        // Eleven characters and the terminating zero fill the 12 bytes.
        EXPECT_LE(name.size(), 11u) << name;
        EXPECT_GE(location_index_by_name(name), 0) << name;
    }
    // Without this the loop would pass even if it had found no station to check.
    EXPECT_GT(docks, 0);
    // The fixture's TearDown does not name these global tables, so the test releases them itself.
    objdefs_free();
    class_free_all();
    regions_free();
    asset_list.Free();
}
