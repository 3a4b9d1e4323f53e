// The demo data set: the sources in content/ build into coherent definition data, and the English
// texts hold every message key the code asks for.
#include "data/base_defs.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/definition_reader.h"
#include "data/language_texts.h"
#include "data/nav_chart.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/launch.h"
#include "hud/panel_text.h"
#include "support/crew_model_names.h"
#include "support/temp_dir.h"
#include "tools/content/build_definitions.h"
#include "tools/content/mission_source.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> read_bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string read_text(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DemoData : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        dir = new TempDir;
        ASSERT_TRUE(build_definition_data(fs::path(ORVAX_SOURCE_DIR) / "content", dir->path() / "data"));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(objdefs_parse(read_bytes(dir->path() / "data" / "objdefs.dat"), object_definitions));
        ClassLoadError error;
        ASSERT_TRUE(class_parse(read_bytes(dir->path() / "data" / "objclass.dat"), "objclass.dat", class_table, error))
            << error.text;
        ASSERT_EQ(connect_parse(read_bytes(dir->path() / "data" / "connect.dat"), galaxy), ConnectResult::ok);
    }
    void TearDown() override
    {
        objdefs_free();
        class_free_all();
    }
    static TempDir* dir;
    RegionTable galaxy;
};

TempDir* DemoData::dir = nullptr;

TEST_F(DemoData, DefinitionsCoverTheEarlyGameKinds)
{
    std::set<int> kinds;
    for (const auto& d : object_definitions.table) kinds.insert(d.kind);
    for (int kind : {24, 22, 20, 26, 3, 5, 27}) EXPECT_TRUE(kinds.count(kind)) << "kind " << kind;
    EXPECT_LT(object_definitions.depleted_definition_index, object_definitions.count);
    // The player's capital ship takes its speed from the throttle only as a craft that flies; the heavy
    // barge on the same hull does not fly, so the steering of what only yaws has a craft to show it on.
    const auto flies = [](const char* model) {
        const int i = definition_by_model_name(model);
        return i > 0 && (object_definitions.table[static_cast<std::size_t>(i)].flags & 0x8) != 0;
    };
    EXPECT_TRUE(flies("KSTRIDER.3D"));
    EXPECT_FALSE(flies("BARGE.3D"));
    EXPECT_GT(definition_by_model_name("BARGE.3D"), 0);
    // A carrier that does not fly would take the water step even in space; the barge keeps out of it.
    const int barge = definition_by_model_name("BARGE.3D");
    EXPECT_NE(object_definitions.table[static_cast<std::size_t>(barge)].flags & 0x10, 0);
}

TEST_F(DemoData, EveryConcreteClassNamesADefinitionAndOneAbstractClassHasSeveral)
{
    int abstract_with_several = 0;
    std::set<int> named;
    for (const auto& c : class_table.classes) {
        ASSERT_TRUE(c->has_name);
        EXPECT_GE(c->definition_index, 0);
        EXPECT_LT(c->definition_index, object_definitions.count) << c->name;
        if (c->definition_index == 0 && c->subclasses.size() >= 2) ++abstract_with_several;
        named.insert(c->definition_index);
    }
    EXPECT_GE(abstract_with_several, 1);
    for (int i = 1; i < object_definitions.count; ++i) EXPECT_TRUE(named.count(i)) << "definition " << i;
    EXPECT_NE(class_by_name("marine sforce"), nullptr);
}

TEST_F(DemoData, DestructionFindsItsFragmentsPodsAndCargo)
{
    for (int i = 0; i <= 6; ++i) EXPECT_GT(class_by_name(("FRAG" + std::to_string(i)).c_str())->definition_index, 0);
    for (int i = 13; i <= 18; ++i)
        EXPECT_GT(class_by_name(("ASTEROID" + std::to_string(i)).c_str())->definition_index, 0);
    for (const char* cargo : {"CARGO1", "CARGO2"})
        EXPECT_EQ(object_definitions.table[class_by_name(cargo)->definition_index].kind, 4) << cargo;
    EXPECT_EQ(object_definitions.names[class_by_name("CARGO1")->definition_index].model_file, "CARGO1.3D");
    // A fighter class lists the eject pod as its escape pod.
    ClassVariable* pods = class_find_variable(class_by_name("RAPTOR_FIGHTER"), 8);
    ASSERT_NE(pods, nullptr);
    ClassEntry* pod = class_list_item(pods->value.get(), 0)->class_ref;
    ASSERT_NE(pod, nullptr);
    EXPECT_EQ(object_definitions.names[pod->definition_index].model_file, "EJECTPOD.3D");
}

TEST_F(DemoData, EveryGunAndTurretFlashesWithItsRound)
{
    // A volley flashes at the muzzles only when its round has a flash kind (1..6) and the firing class a
    // flash size of its own (variable 31 for the guns of list 1, 32 for the turrets of list 2): without
    // the size the flash is a tenth of a unit across.
    int weapons = 0;
    for (const auto& c : class_table.classes) {
        if (c->definition_index <= 0) continue;
        for (const auto& [list_id, size_id] : {std::pair{1, 31}, std::pair{2, 32}}) {
            ClassVariable* list = class_find_variable(c.get(), list_id);
            if (!list || !list->value || list->value->count == 0) continue;
            EXPECT_NE(class_find_variable(c.get(), size_id), nullptr) << c->name << " variable " << size_id;
            for (int i = 0; i < list->value->count; ++i) {
                const ClassEntry* round = class_list_item(list->value.get(), i)->class_ref;
                ASSERT_NE(round, nullptr) << c->name;
                const int kind = object_definitions.table[std::size_t(round->definition_index)].ClassValue30();
                EXPECT_TRUE(kind >= 1 && kind <= 6) << c->name << " fires " << round->name << " of flash kind " << kind;
                ++weapons;
            }
        }
    }
    EXPECT_GT(weapons, 0);
}

TEST_F(DemoData, EveryCrewModelNameHasAPersonDefinition)
{
    for (const char* name : crew_model_names) {
        const int definition = definition_by_model_name(name);
        ASSERT_GT(definition, 0) << name;
        EXPECT_TRUE(definition_is_person(object_definition_at(definition))) << name;
    }
}

TEST_F(DemoData, GalaxyHasNulspaceASurfaceAndGatesThatPairUp)
{
    EXPECT_GE(galaxy.nulspace_region, 0);
    int surfaces = 0, gates = 0;
    for (const auto& r : galaxy.regions) {
        if (r.planet_surface) {
            ++surfaces;
            EXPECT_NE(r.related, nullptr) << r.name;
            EXPECT_NE(r.gate_entry, nullptr) << r.name << ": a body leads down to it";
        }
        for (int k = 0; k < r.content_count; ++k) {
            const RegionContent& c = r.contents[k];
            if (c.type != content_jump_gate) continue;
            ++gates;
            ASSERT_EQ(c.link_count, 1) << c.name;
            // The destination has a gate of the same value that leads back.
            const Region* to = c.links[0];
            bool back = false;
            for (int j = 0; j < to->content_count; ++j) {
                const RegionContent& d = to->contents[j];
                back |= d.type == content_jump_gate && d.value == c.value && d.link_count && d.links[0] == &r;
            }
            EXPECT_TRUE(back) << r.name << " -> " << to->name;
        }
    }
    EXPECT_GE(surfaces, 1);
    EXPECT_GE(gates, 4);
    EXPECT_GE(galaxy.regions.size(), 4u);
}

// The regions reached from `from` through gates and wormholes (their first link); a planet surface is
// reached with the region it lies in, and a start on a surface leaves from that region.
std::set<const Region*> reached_from(const RegionTable& galaxy, const Region* from)
{
    std::set<const Region*> seen;
    std::vector<const Region*> open{from->planet_surface && from->related ? from->related : from};
    while (!open.empty()) {
        const Region* r = open.back();
        open.pop_back();
        if (!seen.insert(r).second) continue;
        for (int k = 0; k < r->content_count; ++k) {
            const RegionContent& c = r->contents[k];
            if ((c.type == content_jump_gate || c.type == content_wormhole) && c.link_count) open.push_back(c.links[0]);
        }
    }
    for (const Region& r : galaxy.regions)
        if (r.planet_surface && r.related && seen.count(r.related)) seen.insert(&r);
    return seen;
}

const Region* region_named_in(const RegionTable& galaxy, const std::string& name)
{
    for (const Region& r : galaxy.regions)
        if (r.name && name == r.name) return &r;
    return nullptr;
}

// Region names tell space from surface: every space region's name ends in 'Z' and no surface's does. A
// base of LBASES.INI lies in a region of the galaxy that holds a place of the base's name, so the start
// can put the player there; a career starts only in space (COMMANDER, SPACE FORCE MARINE), only on a
// surface (PLANETARY SUPPORT PILOT, the marines) or either (ELITE FORCE PILOT), and each career scenario
// has a base. From every base its career may start at, every region that the scenario's patrols and
// leave orders and its mission chain name is reached by route.
TEST_F(DemoData, SpaceRegionsEndInZAndEveryScenarioReachesWhatItNames)
{
    for (const Region& r : galaxy.regions) {
        if (r.index == galaxy.nulspace_region) continue;
        const std::string name = r.name;
        EXPECT_EQ(!name.empty() && name.back() == 'Z', r.planet_surface == 0) << name;
        EXPECT_EQ(reached_from(galaxy, &r).size(), galaxy.regions.size() - 1) << name << " does not reach every region";
    }

    bases_parse(read_text(fs::path(ORVAX_SOURCE_DIR) / "content" / "game" / "data" / "reslib1.zip" / "LBASES.INI"));
    ASSERT_GT(launch_base_count(), 0);
    // Scenario, may start on a surface, may start in space.
    const std::map<std::string, std::pair<bool, bool>> careers = {
        {"cmdr_R0000", {false, true}}, {"psp_R0000", {true, false}}, {"efp_R0000", {true, true}},
        {"mrn_R0000", {true, false}},  {"sfm_R0000", {false, true}},
    };
    std::map<std::string, std::vector<const Region*>> starts;
    for (int i = 0; launch_base_at(i); ++i) {
        const LaunchBase& base = *launch_base_at(i);
        const Region* region = region_named_in(galaxy, base.location);
        ASSERT_NE(region, nullptr) << base.location;
        // The region shows the place under its own name, written as its HUD shows it.
        bool place = false;
        for (int k = 0; k < region->content_count; ++k)
            place |= region->contents[k].name && text_equals_nocase(base.name, region->contents[k].name);
        EXPECT_TRUE(place) << base.name << " is no place of " << base.location;
        for (const auto& [scenario, where] : careers)
            if (region->planet_surface ? where.first : where.second) starts[scenario].push_back(region);
    }
    bases_free();

    for (const auto& [scenario, where] : careers) {
        SCOPED_TRACE(scenario);
        ASSERT_FALSE(starts[scenario].empty()) << "no base to start at";
        MissionSource source;
        std::string error;
        ASSERT_TRUE(mission_source_parse(read_text(fs::path(ORVAX_SOURCE_DIR) / "content" / "missions" /
                                                   (scenario + ".txt")),
                                         scenario, source, error))
            << error;
        // region named, by what names it
        std::vector<std::pair<int, std::string>> named;
        for (const AcmRecord& record : source.chain) named.emplace_back(record.region, "chain record " + std::to_string(record.id));
        std::function<void(const std::vector<ScriptItem>&, int)> walk = [&](const std::vector<ScriptItem>& items, int home) {
            for (const ScriptItem& item : items) {
                // patrol (74) and leave for (18) send the object to the region of their first operand
                if (item.kind == ScriptItem::Kind::record && (item.code == 74 || item.code == 18) && !item.values.empty()) {
                    const int to = int(item.values[0]);
                    ASSERT_TRUE(to >= 0 && to < int(galaxy.regions.size())) << "order " << int(item.code) << " to " << to;
                    EXPECT_TRUE(reached_from(galaxy, &galaxy.regions[std::size_t(home)]).count(&galaxy.regions[std::size_t(to)]))
                        << "an object of " << galaxy.regions[std::size_t(home)].name << " is sent to "
                        << galaxy.regions[std::size_t(to)].name << ", which no route reaches";
                    named.emplace_back(to, "order " + std::to_string(item.code));
                }
                walk(item.children, home);
            }
        };
        for (const auto& [region, objects] : source.regions)
            for (const SourceObject& object : objects) walk(object.script, region);
        for (const Region* start : starts[scenario])
            for (const auto& [region, what] : named) {
                ASSERT_TRUE(region >= 0 && region < int(galaxy.regions.size())) << what;
                EXPECT_TRUE(reached_from(galaxy, start).count(&galaxy.regions[std::size_t(region)]))
                    << what << " names " << galaxy.regions[std::size_t(region)].name << ", out of reach of " << start->name;
            }
    }
}

// A dock's name goes into the commander's dock location (11 characters kept) when a career starts at its
// base, when a tow or a docking ends there and at headquarters; the front end then finds the place on the
// navigation chart by that name and by the upper-cased report code, both compared exactly, and a start
// in space finds the station whose shown name is the dock location. So every dock of a charted place is
// named in upper case, fits, and is a location of its region on the chart, written the same; every
// location of the chart is upper case; and a scenario's station bears its dock's name as it is written.
TEST_F(DemoData, DockNamesAreTheChartsLocationsWrittenAlike)
{
    const fs::path data = fs::path(ORVAX_SOURCE_DIR) / "content" / "game" / "data" / "reslib1.zip";
    navchart_parse(read_text(data / "NAVCHART.INI"));
    bases_parse(read_text(data / "LBASES.INI"));
    const auto upper = [](std::string text) {
        for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
        return text;
    };
    // A location of the chart region named `region` (any region when empty) with exactly this name.
    const auto charted = [](const std::string& name, const std::string& region) {
        for (int r = 0; r < nav_region_count(); ++r) {
            const NavRegion* chart = nav_region_at(r);
            if (!region.empty() && chart->name != region) continue;
            for (int i = 0; i < region_location_count_a(chart); ++i)
                if (region_location_a(chart, i)->name == name) return true;
            for (int i = 0; i < region_location_count_b(chart); ++i)
                if (region_location_b(chart, i)->name == name) return true;
        }
        return false;
    };
    for (int i = 0; i < nav_location_count(); ++i)
        EXPECT_EQ(location_vector_at(i)->name, upper(location_vector_at(i)->name)) << "chart location " << i;

    // dock name -> the chart region it lies in (empty: any)
    std::map<std::string, std::string> docks{{"GALCOMHQ", "EARTH"}};
    for (int i = 0; launch_base_at(i); ++i)
        if (const LaunchBase& base = *launch_base_at(i); !base.location.empty() && base.location.back() == 'Z')
            docks[base.name] = region_display_name(base.location.c_str());
    for (const auto& c : class_table.classes) {
        const ClassVariable* v = class_find_variable(c.get(), 24);
        if (!v || !v->value || v->value->tag != class_tag_string || !v->value->has_text) continue;
        if (object_definitions.table[std::size_t(c->definition_index)].kind == 26) docks.emplace(v->value->text, "");
    }
    ASSERT_GE(docks.size(), 3u);
    for (const auto& [dock, region] : docks) {
        EXPECT_EQ(dock, upper(dock)) << dock;
        EXPECT_LE(dock.size(), 11u) << dock << " does not fit the dock location";
        EXPECT_TRUE(charted(dock, region)) << dock << " is no location of " << (region.empty() ? "the chart" : region);
    }

    for (const char* scenario : {"cmdr_R0000", "psp_R0000", "efp_R0000", "mrn_R0000", "sfm_R0000"}) {
        MissionSource source;
        std::string error;
        ASSERT_TRUE(mission_source_parse(read_text(fs::path(ORVAX_SOURCE_DIR) / "content" / "missions" /
                                                   (std::string(scenario) + ".txt")),
                                         scenario, source, error))
            << error;
        for (const auto& [region, objects] : source.regions)
            for (const SourceObject& object : objects)
                for (const auto& dock : docks) {
                    if (text_equals_nocase(object.texts[2], dock.first)) {
                        EXPECT_EQ(object.texts[2], dock.first) << scenario << " object " << object.script_id;
                    }
                }
    }
    bases_free();
    navchart_free();
}

TEST_F(DemoData, EnglishHoldsEveryMessageKeyTheCodeUses)
{
    // Every literal key passed to message_text in the sources.
    std::set<std::string> keys;
    std::regex call("message_text\\(\\s*\"([A-Za-z0-9_]+)\"");
    for (const auto& e : fs::recursive_directory_iterator(fs::path(ORVAX_SOURCE_DIR) / "src")) {
        if (!e.is_regular_file()) continue;
        std::string text = read_text(e.path());
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) keys.insert((*it)[1]);
    }
    EXPECT_FALSE(keys.empty());
    message_tree_reset();
    message_body_merge(read_text(fs::path(ORVAX_SOURCE_DIR) / "content" / "game" / "ENGLISH.LNG"));
    for (const auto& key : keys) EXPECT_NE(message_text(key.c_str()), key.c_str()) << key << " is missing";
    message_tree_free();
}

} // namespace
