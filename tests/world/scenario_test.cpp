// The scenario start on a small galaxy with an assembled mission: every region loaded, the scripts begun
// and started, the wings queued, the clocks, the player's craft chosen and placed in space and on a
// planet surface; freeing the world; the choice tables.
#include "group_fixture.h"
#include "mission_fixture.h"

#include "crew/gamer.h"
#include "crew/record_image.h"
#include "data/language_texts.h"
#include "dynamics/object_release.h"
#include "game/game_update.h"
#include "hud/view_state.h"
#include "support/call_log.h"
#include "support/model_fixtures.h"
#include "world/saved_game.h"
#include "world/scenario.h"
#include "world/script_commander_actions.h"
#include "world/waypoints.h"
#include "world/wing_generation.h"
#include "world/world_dump.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Alpha (region 0) holds the station the player starts beside and a scripted fighter; the planet
// surface (region 2) a landing pad whose class carries the place name "Pad Delta"; Alpha has two wing
// entries and Beta one.
const char* const mission = R"(regions 4
region 0
object 2049
  name "Home"
  class_id 2
  race 1
  script
    place 0 8 3 1 0
    end_orders
    section 0
      on_begin
        flag1 1 2049
    end_section
  end_script
object 2050
  name "Scout"
  class_id 3
  race 1
  script
    place 0 8 2 5 0
    end_orders
    section 0
      on_begin
        signal 7 1
      on_user 7
        flag2 1 2050
    end_section
  end_script
region 2
object 2060
  name "Pad"
  class_id 6
  race 1
wings 0
  wing 10 0 65535 1 0 1 0 0 0 0 0
  wing 20 0 65535 1 0 1 0 0 0 0 0
wings 1
  wing 15 0 65535 1 0 1 0 0 0 0 0
chain 1 1 11 12 13 14 10 20 30 1 1
text 1 "Start"
)";

class Scenario : public GroupTest {
  protected:
    void SetUp() override
    {
        GroupTest::SetUp();
        ship_ = named(add_definition(24, 0, 0, "SHIP.3D", 400), "CAPITAL_SHIP");       // 1
        station_ = named(add_definition(26, 0, 0, "STATION.3D"), "STATION");            // 2
        fighter_ = named(add_definition(22, 0, 0, "FIGHTER.3D"), "FIGHTER_CRAFT");      // 3
        rover_ = named(add_definition(18, 0, 0, "ROVER.3D"), "ROVER");                  // 4
        person_ = named(add_definition(5, 0, 0, "PERSON.3D"), "MARINE");                // 5
        pad_ = named(add_definition(11, 0, 0, "PAD.3D"), "LANDING_PAD");                // 6
        object_definitions.table[ship_].shield_max = 0x12345;
        // The pad's class carries its place name.
        ClassVariable place;
        place.id = 24;
        place.value = std::make_unique<ClassValue>();
        place.value->tag = class_tag_string;
        place.value->text = "Pad Delta";
        place.value->has_text = true;
        class_table.classes[static_cast<std::size_t>(pad_)]->variables.push_back(std::move(place));

        // Beta is a space region without contents; the surface lies in Alpha's planet.
        region(2).gate_entry = &contents_[0];

        ModelSource station = box_model("station", 50.0f);
        station.root.tags = {waypoint_tag({0, 60, 0}, {0, 60, 10}), waypoint_tag({0, 80, 0}, {0, 80, -10})};
        ModelSource pad = box_model("pad", 5.0f);
        pad.root.tags = {waypoint_tag({20, 1, 30}, {20, 1, 40}), waypoint_tag({-20, 1, 30}, {-20, 1, 40})};
        const MissionImages images = assemble_mission(mission);
        open_group_set({{"Alpha.3DC", bytes(group_file_write("Alpha.3DC", alpha_group()))},
                        {"Beta.3DC", bytes(group_file_write("Beta.3DC", GroupFileGroup{}))},
                        {"NULL.3DC", bytes(group_file_write("NULL.3DC", GroupFileGroup{}))},
                        {"nulspace.3DC", bytes(group_file_write("nulspace.3DC", GroupFileGroup{}))},
                        {"SHIP.3D", model_bytes(box_model("ship", 10.0f))},
                        {"STATION.3D", model_bytes(station)},
                        {"FIGHTER.3D", model_bytes(box_model("fighter", 2.0f))},
                        {"ROVER.3D", model_bytes(box_model("rover", 3.0f))},
                        {"PERSON.3D", model_bytes(box_model("person", 1.0f))},
                        {"PAD.3D", model_bytes(pad)},
                        {"test_R0000.MIS", bytes(images.mis)},
                        {"test_R0000.DAT", bytes(images.dat)}});
        resource_main = archive_main;

        saved_gamer_ = gamer;
        gamer = new Gamer;
        set_text(gamer->scenario_file, "test_R0000");
        set_text(gamer->start_region, "Alpha");
        set_text(gamer->asset_class, "capital ship");
        set_text(gamer->asset_model, "SHIP.3D");
        set_text(gamer->primary_launch_base, "Pad Delta");
        set_text(gamer->dock_location, "Home");
        gamer->race = 1;
        gamer->caste = 2;

        saved_view_mode_ = view_mode;
        saved_generation_ = wing_generation_on;
        saved_profile_ = loaded_profile;
        saved_ramp_ = ramp_factor;
        saved_lists_.assign(std::begin(waypoint_table), std::end(waypoint_table));
        call_logging = true;
        logged_calls().clear();
    }

    void TearDown() override
    {
        free_world();
        call_logging = false;
        logged_calls().clear();
        player_object = nullptr;
        delete gamer;
        gamer = saved_gamer_;
        view_mode = saved_view_mode_;
        wing_generation_on = saved_generation_;
        loaded_profile = saved_profile_;
        ramp_factor = saved_ramp_;
        std::copy(saved_lists_.begin(), saved_lists_.end(), std::begin(waypoint_table));
        waypoints_init();
        std::copy(saved_lists_.begin(), saved_lists_.end(), std::begin(waypoint_table));
        region(2).gate_entry = nullptr;
        resource_main = 0;
        mission_acm_free();
        mission_texts_free();
        std::memset(script_id_flags, 0, sizeof script_id_flags);
        start_placement_done = 0;
        start_afloat = 0;
        GroupTest::TearDown();
    }

    int named(int definition, const char* name)
    {
        class_table.classes[static_cast<std::size_t>(definition)]->name = name;
        return definition;
    }

    static ModelSourceTag waypoint_tag(Vector point, Vector facing)
    {
        ModelSourceTag t;
        t.text = "/WP";
        t.vectors = {point, facing};
        return t;
    }

    static std::string dump()
    {
        char* text = nullptr;
        std::size_t size = 0;
        std::FILE* out = open_memstream(&text, &size);
        world_dump(out);
        std::fclose(out);
        std::string s(text, size);
        std::free(text);
        return s;
    }

    // The object of a script id in a region.
    DynamicObject* find(int region_index, int id)
    {
        for (DynamicObject* o = region(region_index).objects; o; o = next_dynamic(o))
            if (o->script_id == id) return o;
        return nullptr;
    }

    int ship_ = 0, station_ = 0, fighter_ = 0, rover_ = 0, person_ = 0, pad_ = 0;

  private:
    Gamer* saved_gamer_ = nullptr;
    int saved_view_mode_ = 0;
    int saved_generation_ = 0;
    int saved_profile_ = 0;
    float saved_ramp_ = 0.0f;
    std::vector<WaypointList> saved_lists_;
};

void expect_near(const Vector3d& a, const Vector3d& b, double tolerance, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

int ag_events_of(const AgEntry* entry)
{
    int n = 0;
    for (const Event* e = minute_events; e; e = e->next)
        if (e->kind == EVENT_AG && e->ag_entry == entry) ++n;
    return n;
}

TEST_F(Scenario, NewScenarioLoadsEveryRegionAndStartsTheScripts)
{
    gamer->clock = 500;
    restart();

    // Every region loaded and active, in table order.
    std::vector<const Region*> active;
    for (const Region* r = active_regions; r; r = r->next_active) active.push_back(r);
    EXPECT_EQ(active, (std::vector<const Region*>{&region(0), &region(1), &region(2), &region(3)}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(region(i).loaded, 1) << i;

    // Each wing entry has its one AG event; no wing was made (Alpha holds its two objects and the player).
    ASSERT_EQ(region(0).ag_count, 2);
    ASSERT_EQ(region(1).ag_count, 1);
    EXPECT_EQ(ag_events_of(&region(0).ag_entries[0]), 1);
    EXPECT_EQ(ag_events_of(&region(0).ag_entries[1]), 1);
    EXPECT_EQ(ag_events_of(&region(1).ag_entries[0]), 1);
    EXPECT_EQ(region(0).object_count, 3);
    EXPECT_EQ(region(1).object_count, 0);
    EXPECT_EQ(wing_generation_on, 1);

    // The begin triggers ran (flag 1; the signal queued user event 7 a minute on), the placed objects are
    // announced.
    DynamicObject* home = find(0, 2049);
    DynamicObject* scout = find(0, 2050);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(scout, nullptr);
    EXPECT_EQ(script_id_flags[2049 - SCRIPT_FLAG_FIRST_ID], 0x41u);
    EXPECT_EQ(script_id_flags[2050 - SCRIPT_FLAG_FIRST_ID], 0x01u);

    // The player's craft: the capital ship by its class name (blank for '_', any case), in use, both
    // navigation bits, shields down, the low half of shield_max as its shield power, the player's race and
    // the caste of choice 2 (selector 0).
    ASSERT_EQ(player_object, &fleet_records[0]);
    ShipRecord& ship = *player_object;
    EXPECT_EQ(ship.definition_index, ship_);
    EXPECT_EQ(ship.region, &region(0));
    EXPECT_EQ(ship.state, SLOT_IN_USE);
    EXPECT_EQ(ship.nav_flags & 3, 3);
    EXPECT_EQ(ship.shield, 0);
    EXPECT_EQ(ship.shield_setting, 0x2345);
    EXPECT_EQ(ship.race, 1);
    EXPECT_EQ(ship.caste, 0);
    EXPECT_EQ(ship.engines_running, 1);
    EXPECT_EQ(ship.reactor_running, 1);
    // In space the radar panel starts on the space contacts, whose range class the filter holds.
    EXPECT_EQ(ship.radar_mode, 2);
    EXPECT_EQ(ship.radar_filter, (0x63FD & ~0x1E00) | 0x1000 | 0x7F0000);
    EXPECT_STREQ(ship.display_name, "COMMAND CRAFT");
    EXPECT_STREQ(ship.craft_text, "SHIP.3D");
    EXPECT_EQ(view_mode, VIEW_EXTERNAL);
    EXPECT_EQ(gamer->player_craft_class, 0);

    // Beside its host, the station of the start location: at H + A + S facing H + 2A + 2S, moving along its
    // first axis at 500.
    const Vector3d d = home->position.Normalized();
    const double r = home->radius;
    const Vector3d a = d.Times(4.0 * r);
    const Vector3d s = Vector3d(0, 0, 1).Cross(d).Times(4.0 * r);
    expect_near(ship.position, home->position.Plus(a).Plus(s), 1e-6, "position");
    const Vector3d axis = matrix_column(ship.orientation.rotation, 0);
    expect_near(axis, a.Plus(s).Normalized(), 1e-6, "first axis");
    EXPECT_EQ(ship.speed, 500.0f);
    expect_near(ship.velocity, axis.Times(500.0), 1e-9, "velocity");
    EXPECT_EQ(home->progress_ms, 0x7fffffff);

    // The clocks: the first minute lasts 30 s of game time, the next 60 s; user event 7 fires with it.
    EXPECT_EQ(game_clock_minutes, 500);
    EXPECT_EQ(game_clock_ms, 30000);
    advance_game_clock(29999, nullptr);
    EXPECT_EQ(game_clock_minutes, 500);
    advance_game_clock(2, [] { fire_events(minute_events, game_clock_minutes); });
    EXPECT_EQ(game_clock_minutes, 501);
    EXPECT_EQ(game_clock_ms, 59999);
    EXPECT_EQ(script_id_flags[2050 - SCRIPT_FLAG_FIRST_ID], 0x81u);
}

TEST_F(Scenario, RestartingGivesTheSameWorld)
{
    restart();
    const std::string first = dump();
    EXPECT_NE(first.find("player slot 0 "), std::string::npos) << first;
    restart();
    EXPECT_EQ(dump(), first);
}

TEST_F(Scenario, FreeingTheWorld)
{
    restart();
    fleet_records[3].state = SLOT_IN_USE;
    free_world();
    for (const ShipRecord& record : fleet_records) {
        const int slot = static_cast<int>(&record - fleet_records);
        EXPECT_EQ(record.region, nullptr) << slot;
        EXPECT_EQ(record.state, SLOT_FREE) << slot;
        EXPECT_EQ(record.engines_running, 0) << slot;
        EXPECT_EQ(record.reactor_running, 0) << slot;
        int free_ids = 0;
        for (std::uint8_t id : record.crew_ids) free_ids += id == 255;
        EXPECT_EQ(free_ids, 64) << slot;
    }
    EXPECT_EQ(minute_events, nullptr);
    EXPECT_EQ(ms_events, nullptr);
    EXPECT_EQ(active_regions, nullptr);
    EXPECT_EQ(acm_count, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(region(i).loaded, 0);
        EXPECT_EQ(region(i).ag_count, 0);
        EXPECT_EQ(region(i).objects, nullptr);
    }
    EXPECT_EQ(script_start_p, -1.0f);
}

TEST_F(Scenario, ChoiceTables)
{
    // Caste choices 0..7 map, the rest pass through.
    const int castes[] = {4, 7, 0, 1, 2, 3, 5, 6};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(caste_of_index(c), castes[c]) << c;
    for (int c : {8, 15, 22, 23, 300}) EXPECT_EQ(caste_of_index(c), c) << c;

    // The player's slot by definition kind.
    struct Slot {
        std::vector<int> kinds;
        int slot;
    };
    const Slot slots[] = {
        {{21, 23, 24}, 0},
        {{19, 22}, 1},
        {{20}, 17},
        {{18, 28}, 33},
        {{5, 7, 8, 9, 34, 35, 36, 37}, 66},
        {{11, 13, 14, 15, 17, 25, 26, 32, 33}, 65},
        {{0, 1, 2, 3, 4, 6, 10, 12, 16, 27, 29, 30, 31, 38, 99}, -1},
    };
    for (const Slot& s : slots)
        for (int kind : s.kinds) EXPECT_EQ(player_slot_for_kind(kind), s.slot) << kind;

    // With class "NONE" the definition is found by its model name, whatever the case; a name no definition
    // has finds none.
    set_text(gamer->asset_class, "None");
    set_text(gamer->asset_model, "rover.3d");
    EXPECT_EQ(restart_craft_definition(), rover_);
    set_text(gamer->asset_model, "NOSUCH.3D");
    EXPECT_EQ(restart_craft_definition(), -1);
    set_text(gamer->asset_class, "Fighter Craft");
    EXPECT_EQ(restart_craft_definition(), fighter_);
}

TEST_F(Scenario, AnUnknownCraftLeavesNoPlayerObject)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    set_text(gamer->asset_class, "NONE");
    set_text(gamer->asset_model, "NOSUCH.3D");
    restart();
    EXPECT_EQ(player_object, nullptr);
    std::ifstream log(dir.path() / "jxpapidebug.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("NOSUCH.3D"), std::string::npos) << text.str();
    // The rest of the scenario is there.
    EXPECT_NE(find(0, 2049), nullptr);
    EXPECT_EQ(game_clock_ms, 30000);
}

TEST_F(Scenario, CraftsInSpace)
{
    struct Case {
        const char* craft_class;
        const char* region;
        int slot;
        float speed;
        bool arrival;
    };
    const Case cases[] = {
        {"CAPITAL_SHIP", "Beta", 0, 500.0f, true}, // no host: an arrival point
        {"FIGHTER_CRAFT", "Beta", 1, 20.0f, true},
        {"FIGHTER_CRAFT", "Alpha", 1, 20.0f, false}, // beside the station
        {"ROVER", "Alpha", 33, 0.0f, false},         // other craft stand still
    };
    for (const Case& c : cases) {
        set_text(gamer->asset_class, c.craft_class);
        set_text(gamer->start_region, c.region);
        logged_calls().clear();
        restart();
        ASSERT_EQ(player_object, &fleet_records[c.slot]) << c.craft_class;
        EXPECT_EQ(player_object->fleet_slot, c.slot);
        EXPECT_EQ(player_object->speed, c.speed) << c.craft_class << " " << c.region;
        expect_near(player_object->velocity,
                    matrix_column(player_object->orientation.rotation, 0).Times(c.speed), 1e-9, c.craft_class);
        // Beta has no contents: its arrival point is the origin.
        EXPECT_EQ(player_object->position.Length() == 0.0, c.arrival) << c.craft_class << " " << c.region;
    }
    // The fighter takes its fuel from the commander's first fighter record; the rover's commander boards it.
    gamer->fighters[0].charge = 80;
    set_text(gamer->asset_class, "FIGHTER_CRAFT");
    restart();
    EXPECT_EQ(player_object->energy_charge, 80000000);
    EXPECT_STREQ(player_object->display_name, "FC");
    EXPECT_EQ(gamer->player_craft_class, 1);
    EXPECT_EQ(gamer->player_craft_index, 0);
}

TEST_F(Scenario, ThePlayerOnFoot)
{
    // A person goes to slot 66 with crew index 0 and a full air supply, at the station's first tag.
    set_text(gamer->asset_class, "NONE");
    set_text(gamer->asset_model, "Person.3D");
    restart();
    ASSERT_EQ(player_object, &fleet_records[FLEET_ON_FOOT]);
    ShipRecord& me = *player_object;
    EXPECT_EQ(me.crew_index, 0);
    EXPECT_EQ(me.oxygen_ms, max_oxygen_ms(&me));
    EXPECT_EQ(me.person_flag, 1);
    EXPECT_EQ(me.speed, 0.0f);
    EXPECT_EQ(me.velocity.Length(), 0.0);
    const DynamicObject* home = find(0, 2049);
    ASSERT_NE(home, nullptr);
    // The tag (model y up 60, facing model z) turned by the station's orientation.
    expect_near(me.position, home->position.Plus(home->orientation.RotateVector(Vector3d(0, 0, 60))), 1e-6,
                "at the tag");
    expect_near(matrix_column(me.orientation.rotation, 0), home->orientation.RotateVector(Vector3d(1, 0, 0)), 1e-6,
                "facing");
}

TEST_F(Scenario, APlanetStartAtAFriendlyPlace)
{
    // The pad carries the start place's name and two tags: the craft starts at the first one, on the
    // ground.
    set_text(gamer->start_region, "Surface");
    restart();
    ASSERT_EQ(player_object, &fleet_records[0]);
    EXPECT_EQ(player_object->region, &region(2));
    expect_near(player_object->position, Vector3d(30, -20, 1), 1e-6, "first tag");
    expect_near(matrix_column(player_object->orientation.rotation, 0), Vector3d(1, 0, 0), 1e-6, "facing");
    EXPECT_EQ(player_object->on_ground, 1);
    EXPECT_EQ(player_object->radar_mode, 0);
    EXPECT_EQ(player_object->ground_clearance, -1.0f);
    EXPECT_EQ(player_object->max_speed, 400.0f);
    // On the ground the craft starts at rest: moving, it would lift off at once and strike the ground.
    EXPECT_EQ(player_object->speed, 0.0f);
    EXPECT_EQ(player_object->velocity.Length(), 0.0);
}

TEST_F(Scenario, APlanetWithoutAFriendlyPlaceIsNotSupported)
{
    set_text(gamer->start_region, "Surface");
    set_text(gamer->primary_launch_base, "Elsewhere");
    TempDir dir;
    EXPECT_EXIT(
        {
            ScopedCwd cwd(dir.path());
            restart();
        },
        ::testing::ExitedWithCode(1), "Restart: ZAD2 planet Surface not supported");
}

} // namespace
