#include "combat_fixture.h"

#include "dynamics/condition.h"
#include "crew/ship_actions.h"
#include "hud/contact_list.h"
#include "support/said_messages.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

class RegionUpdate : public CombatTest {
  protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        craft_kind = add_definition(22, 0);
        missile_kind = add_definition(0, 0, 0x4000);
        mine_kind = add_definition(10, 0, 0x4000);
        station_kind = add_definition(26, 0);
        carrier_kind = add_definition(24, 0);
        person_kind = add_definition(5, 0);
        updates.clear();
        left_region = nullptr;
    }

    int census(int region_index)
    {
        update_region_objects(20, &region(region_index), 1);
        return region(region_index).flags & REGION_CENSUS_BITS;
    }

    // Marks everything in the region dead and sweeps it.
    void clear(int region_index)
    {
        for (DynamicObject* o = region(region_index).objects; o; o = next_dynamic(o)) o->life_state = LIFE_DEAD;
        sweep_dead_objects(&region(region_index), 0);
    }

    int craft_kind = 0, missile_kind = 0, mine_kind = 0, station_kind = 0, carrier_kind = 0, person_kind = 0;

    // What the test movers saw.
    static std::map<std::string, int> updates;
    static Region* left_region;
};

std::map<std::string, int> RegionUpdate::updates;
Region* RegionUpdate::left_region = nullptr;

const char* name_of(const DynamicObject* o)
{
    return o->display_name ? o->display_name : "";
}

// The launches the ship actions asked their launcher for, as "LAUNCHER TYPE"; it makes nothing, so the
// regions stay as they were.
std::vector<std::string> launch_requests;

MovingObject* note_launch(Region*, int type, int, WorldObject*, DynamicObject* launcher, int, const char*, float, int)
{
    launch_requests.push_back(std::string(launcher ? name_of(launcher) : "-") + " " + std::to_string(type));
    return nullptr;
}

// Puts note_launch in the launcher's place while it lives.
struct LaunchesNoted {
    LaunchesNoted()
    {
        ship_launch = note_launch;
        launch_requests.clear();
    }
    ~LaunchesNoted() { ship_launch = saved; }
    ShipLaunchFunction saved = ship_launch;
};

} // namespace

TEST_F(RegionUpdate, CensusOfMissilesAndPersons)
{
    DynamicObject* station = spawn(station_kind, "Station", 1);
    DynamicObject* carrier = spawn(carrier_kind, "Carrier", 1);
    DynamicObject* craft = spawn(craft_kind, "Craft", 1);
    ShipRecord& fighter = fleet_craft(1, craft_kind, "Fighter", 1);

    struct Case {
        const char* what;
        int kind;
        WorldObject* home;
        int count;
        int crew_index;
        int region_index;
        int bits;
    };
    const Case cases[] = {
        {"16 missiles", missile_kind, craft, 16, -1, 0, 0},
        {"17 missiles", missile_kind, craft, 17, -1, 0, REGION_MISSILES_MANY},
        {"mines are no missiles", mine_kind, craft, 20, -1, 0, 0},
        {"8 from a station", missile_kind, station, 8, -1, 0, 0},
        {"9 from a station", missile_kind, station, 9, -1, 0, REGION_STATION_MISSILES_MANY},
        {"4 from a carrier", missile_kind, carrier, 4, -1, 0, 0},
        {"5 from a carrier", missile_kind, carrier, 5, -1, 0, REGION_CARRIER_MISSILES_MANY},
        {"the fleet's missiles", missile_kind, &fighter, 30, -1, 0, 0},
        {"8 persons", person_kind, nullptr, 8, -1, 0, 0},
        {"9 persons", person_kind, nullptr, 9, -1, 0, REGION_PERSONS_MANY},
        {"9 crew members", person_kind, nullptr, 9, 4, 0, 0},
        {"5 crew from a station", person_kind, station, 5, 4, 0, REGION_STATION_PERSONS_MANY},
        {"5 from a carrier", person_kind, carrier, 5, -1, 0, REGION_CARRIER_PERSONS_MANY},
        {"persons on a surface", person_kind, station, 20, -1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        region(c.region_index).flags = REGION_SIMULATED | REGION_CENSUS_BITS; // all stale
        for (int i = 0; i < c.count; ++i) {
            DynamicObject* o = spawn(c.kind, "Counted", c.region_index);
            o->home = c.home;
            o->crew_index = static_cast<std::int16_t>(c.crew_index);
        }
        EXPECT_EQ(census(c.region_index), c.bits);
        clear(c.region_index);
    }

    // The bit clears in the first update after one of 17 missiles is gone.
    for (int i = 0; i < 17; ++i) spawn(missile_kind, "Counted")->home = craft;
    EXPECT_EQ(census(0), REGION_MISSILES_MANY);
    vanish_object(region(0).objects);
    EXPECT_EQ(census(0), REGION_MISSILES_MANY); // swept at the end of this update
    EXPECT_EQ(census(0), 0);
    clear(0);
    region_remove_object(&region(1), &fighter, 0);
}

TEST_F(RegionUpdate, TheWatchedRegionKeepsDistressedObjectsWaiting)
{
    ShipRecord& player = fleet_craft(1, craft_kind, "Player");
    player_object = &player;
    DynamicObject* here = spawn(craft_kind, "Here", 0);
    DynamicObject* away = spawn(craft_kind, "Away", 1);
    for (DynamicObject* o : {here, away}) {
        o->disabled = 1;
        o->disabled_flags = 1;
        o->disabled_timer_ms = 5000;
    }
    update_region_objects(20, &region(0), 1);
    update_region_objects(20, &region(1), 0);
    EXPECT_EQ(here->disabled_timer_ms, DISABLED_TIMER_MS);
    EXPECT_EQ(away->disabled_timer_ms, 5000);
}

TEST_F(RegionUpdate, ATowedObjectIsNotUpdatedAndLosesALockThatWentAway)
{
    ShipRecord& capital = fleet(FLEET_CAPITAL_SHIP);
    DynamicObject* tug = spawn(craft_kind, "Tug");
    DynamicObject* held = spawn(craft_kind, "Held");
    DynamicObject* dropped_by_ship = spawn(craft_kind, "DroppedByShip");
    DynamicObject* dropped_by_tug = spawn(craft_kind, "DroppedByTug");
    tug->towed = held;
    held->towed_by = tug;
    dropped_by_ship->towed_by = &capital;
    dropped_by_tug->towed_by = spawn(craft_kind, "OtherTug");
    for (DynamicObject* o : {held, dropped_by_ship, dropped_by_tug}) o->velocity = Vector3d(100, 0, 0);
    // The radar holds the dropped object with a colour no rule gives, so a new colour shows the update.
    RadarContact contacts[1];
    contacts[0].object = dropped_by_tug;
    contacts[0].colour = 0xffff;
    RadarContact* const saved_list = contact_list;
    const int saved_count = contact_count;
    contact_list = contacts;
    contact_count = 1;
    open_log();
    // The player aboard the capital ship hears its officer on the bridge.
    player_object = &capital;
    seat_bridge_officers();
    SaidMessages said;

    update_region_objects(20, &region(0), 1);

    EXPECT_EQ(held->towed_by, tug);
    EXPECT_EQ(dropped_by_ship->towed_by, nullptr);
    EXPECT_EQ(dropped_by_tug->towed_by, nullptr);
    for (DynamicObject* o : {held, dropped_by_ship, dropped_by_tug}) EXPECT_EQ(o->position.x, 0.0) << name_of(o);
    EXPECT_EQ(said.lines(), std::vector<std::string>{"8 Tractor lock lost JXV88ITO.WAV 500 15 4"});
    EXPECT_EQ(log_lines("MUL/MIL DroppedByShip lost tractor lock").size(), 1u);
    EXPECT_EQ(log_lines("MUL/MIL DroppedByTug lost tractor lock").size(), 1u);
    EXPECT_NE(contacts[0].colour, 0xffff);
    contact_list = saved_list;
    contact_count = saved_count;

    // Without its lock it flies on in the next frame.
    update_region_objects(20, &region(0), 1);
    EXPECT_DOUBLE_EQ(dropped_by_tug->position.x, 2.0);
}

TEST_F(RegionUpdate, RidersFollowTheirCarrier)
{
    DynamicObject* carrier = spawn(carrier_kind, "Carrier");
    DynamicObject* rider = spawn(craft_kind, "Rider");
    auto* node = new AttachedNode;
    node->object = rider;
    node->offset = Vector3d(10, 0, 0);
    carrier->attached = node;
    rider->attached_to = carrier;
    rider->position = rider->orientation.translation = Vector3d(10, 0, 0);

    // The carrier turns a quarter turn about its up axis and moves on.
    object_update_step = [](DynamicObject* o, int frame_ms) {
        straight_line_update(o, frame_ms);
        if (std::string(name_of(o)) == "Carrier") o->orientation.RotateZ(0x40000000u);
    };
    carrier->velocity = Vector3d(0, 0, 50);
    update_region_objects(20, &region(0), 1);

    const Vector3d forward = matrix_column(carrier->orientation.rotation, 0);
    EXPECT_NEAR(std::fabs(forward.y), 1.0, 1e-6); // the carrier did turn
    const Vector3d expected = carrier->position.Plus(forward.Times(10.0f));
    EXPECT_NEAR(rider->position.x, expected.x, 1e-5);
    EXPECT_NEAR(rider->position.y, expected.y, 1e-5);
    EXPECT_NEAR(rider->position.z, 1.0, 1e-9);
    for (int k = 0; k < 3; ++k) {
        const Vector3d a = matrix_column(rider->orientation.rotation, k);
        const Vector3d b = matrix_column(carrier->orientation.rotation, k);
        EXPECT_NEAR(a.Minus(b).Length(), 0.0, 1e-6) << "axis " << k;
    }
    EXPECT_EQ(rider->orientation.changed, 1);
}

TEST_F(RegionUpdate, ARiderKeepsWhatItMovedByItself)
{
    DynamicObject* carrier = spawn(carrier_kind, "Carrier");
    carrier->orientation.RotateZ(0x40000000u);
    DynamicObject* rider = spawn(craft_kind, "Rider");
    auto* node = new AttachedNode;
    node->object = rider;
    node->offset = Vector3d(10, 0, 0);
    carrier->attached = node;
    rider->attached_to = carrier;
    rider->position = carrier->orientation.RotateVector(node->offset);
    rider->velocity = Vector3d(0, 0, 5); // it climbs 0.1 a frame on its own
    for (int frame = 0; frame < 3; ++frame) update_region_objects(20, &region(0), 1);
    EXPECT_NEAR(rider->position.z, 0.3, 1e-9);
    EXPECT_NEAR(node->offset.Length(), std::sqrt(100.0 + 0.09), 1e-6);
}

TEST_F(RegionUpdate, EngagementAndThePlayersFireRequests)
{
    const int rocket_kind = add_definition(0, 0, 0x4000, "RKT_ADT.3D"); // what stores item 401 launches
    DynamicObject* craft = spawn(craft_kind, "Engager");
    DynamicObject* trooper = spawn(person_kind, "Trooper");
    ShipRecord& player = fleet_craft(1, craft_kind, "Player");
    player_object = &player;
    player.weapons_ready = 1;
    // The player's craft can fire: a whole volley's energy for its guns, and item 401 in its first stores
    // slot on the main designation, locked on the engager, for its launcher.
    LaunchesNoted noted;
    player.engines_running = 1;
    player.weapon_charge = 30000;
    MtdState designations[9];
    designations[0].weapon_index = 0;
    designations[0].state = 2;
    player.designations = designations;
    player.target = craft;
    gamer->fighters[0].stores[0] = 401;
    ASSERT_GT(rocket_kind, 0);
    object_definitions.table[static_cast<size_t>(craft_kind)].gun_count = 1;
    object_update_step = [](DynamicObject* o, int frame_ms) {
        straight_line_update(o, frame_ms);
        if (o->fleet_slot < 0) engage_request = 1;
    };
    object_definitions.table[static_cast<size_t>(person_kind)].weapon_range = 100;
    object_definitions.table[static_cast<size_t>(person_kind)].gun_reload_ms = 1000;
    // An insurgent craft engaging the player marks itself and warns the player's record.
    craft->caste = CASTE_INSURGENT;
    craft->target = &player;
    player.race = RACE_TERRAN;

    fire_guns_request = 1;
    fire_launchers_request = 1;
    update_region_objects(20, &region(0), 1);
    EXPECT_EQ(player.warning_engaged, 1);
    EXPECT_EQ(craft->effect_flags & 0x08, 0x08);
    // The person took its own engagement step: with nothing to fire at it waits its refire time.
    EXPECT_EQ(trooper->refire_ms, 1500);
    // A gun round (launch type 1) for the volley, which spent its energy, and a missile (type 4).
    EXPECT_EQ(launch_requests, (std::vector<std::string>{"Player 1", "Player 4"}));
    EXPECT_EQ(player.weapon_charge, 0);
    EXPECT_EQ(fire_guns_request, 0);
    EXPECT_EQ(fire_launchers_request, 0);
    EXPECT_EQ(launchers_fired_latch, 1);

    // The launchers fire once per press; an other craft with turrets only fires them.
    record_calls();
    launch_requests.clear();
    player.weapon_charge = 30000;
    gamer->fighters[0].stores[0] = 401;
    player.is_other_craft = 1;
    object_definitions.table[static_cast<size_t>(craft_kind)].gun_count = 0;
    object_definitions.table[static_cast<size_t>(craft_kind)].turret_count = 1;
    fire_guns_request = 1;
    fire_launchers_request = 1;
    update_region_objects(20, &region(0), 1);
    EXPECT_EQ(launch_requests, std::vector<std::string>{"Player 3"}); // a turret round at the lead point
    EXPECT_EQ(fire_launchers_request, 1);
    player.is_other_craft = 0;

    // Nothing fires in hyperspace or with the weapons not ready.
    record_calls();
    launch_requests.clear();
    player.weapon_charge = 30000;
    launchers_fired_latch = 0;
    fire_guns_request = 1;
    player.weapons_ready = 0;
    update_region_objects(20, &region(0), 1);
    player.weapons_ready = 1;
    alignas(8) unsigned char tunnel[8] = {}; // the link is only tested for null
    player.anomaly_link = reinterpret_cast<Anomaly*>(tunnel);
    fire_guns_request = 1;
    launchers_fired_latch = 0;
    fire_launchers_request = 1;
    update_region_objects(20, &region(0), 1);
    player.anomaly_link = nullptr;
    EXPECT_TRUE(launch_requests.empty());
    EXPECT_EQ(player.weapon_charge, 30000);
    object_definitions.table[static_cast<size_t>(craft_kind)].turret_count = 0;
    player.designations = nullptr;
}

TEST_F(RegionUpdate, ObjectsLeavingDuringAnUpdateDoNotDerailIt)
{
    DynamicObject* striker = spawn(craft_kind, "Striker");
    for (const char* name : {"Doomed", "Returner", "Last"}) spawn(craft_kind, name);
    // The striker would engage the player, an insurgent against a Terran craft.
    ShipRecord& player = fleet_craft(1, craft_kind, "Player", 2);
    player_object = &player;
    player.race = RACE_TERRAN;
    striker->caste = CASTE_INSURGENT;
    striker->target = &player;
    // The striker leaves for another region and sweeps away the object after it; the returner leaves
    // and joins the region again at the end of its list.
    object_update_step = [](DynamicObject* o, int) {
        const std::string name = name_of(o);
        ++updates[name];
        Region* here = o->region;
        if (name == "Striker") {
            engage_request = 1;
            vanish_object(next_dynamic(o));
            sweep_dead_objects(here, 0);
            region_remove_object(here, o, 0);
            region_add_object(left_region, o, nullptr);
        } else if (name == "Returner") {
            region_remove_object(here, o, 0);
            region_add_object(here, o, nullptr);
        }
    };
    left_region = &region(1);

    update_region_objects(20, &region(0), 1);

    EXPECT_EQ(updates, (std::map<std::string, int>{{"Striker", 1}, {"Returner", 1}, {"Last", 1}}));
    EXPECT_EQ(player.warning_engaged, 0); // it left: the rest of its steps are not this region's
    EXPECT_EQ(region(1).objects->display_name, std::string("Striker"));
    int count = 0;
    for (DynamicObject* o = region(0).objects; o; o = next_dynamic(o)) ++count;
    EXPECT_EQ(count, 2);
}

TEST_F(RegionUpdate, TheStrikeCameraRunsForItsRegion)
{
    // The strike camera widens the spectator view over the region it looks into.
    strike_camera_state = 1;
    chase_distance = 100.0f;
    update_region_objects(500, &region(0), 1);
    EXPECT_EQ(chase_distance, 100.0f);
    spectator_region = &region(0);
    update_region_objects(500, &region(0), 1);
    EXPECT_FLOAT_EQ(chase_distance, 176.2f);
}

TEST_F(RegionUpdate, ShotsAgeAndMove)
{
    const int round = add_definition(0, 0);
    const int spinning = add_definition(0, 0);
    object_definitions.table[static_cast<size_t>(spinning)].spin_rates[0] = 3000;
    const int fixed = add_definition(0, 0, 0x800);
    const int depleted = add_definition(0, 0);
    object_definitions.table[static_cast<size_t>(depleted)].lifetime_ms = 500;
    object_definitions.depleted_definition_index = static_cast<std::uint16_t>(depleted);
    DynamicObject* gunner = spawn(craft_kind, "Gunner");
    open_log();

    // A round that runs out this frame stays where it is and may log its miss.
    for (int level : {3, 4}) {
        debug_level = level;
        MovingObject* s = shot(round, Vector3d(1, 2, 3));
        s->home = gunner;
        s->lifetime_ms = 1;
        s->velocity = Vector3d(100, 0, 0);
        update_shot(s, 20);
        EXPECT_EQ(s->lifetime_ms, -1);
        EXPECT_EQ(s->position.x, 1.0);
    }
    MovingObject* quiet = shot(round, Vector3d());
    quiet->lifetime_ms = 1;
    quiet->flags |= OBJECT_NO_MISS_LOG;
    update_shot(quiet, 20);
    EXPECT_EQ(log_lines("MUL/MIL Gunner missed target").size(), 1u);
    debug_level = 0;

    // Lifetime 0 never moves, unless the shot coasts.
    MovingObject* still = shot(round, Vector3d());
    still->velocity = Vector3d(50, 0, 0);
    still->lifetime_ms = 0;
    MovingObject* coasting = shot(round, Vector3d());
    coasting->velocity = Vector3d(50, 0, 0);
    coasting->lifetime_ms = 0;
    coasting->flags |= OBJECT_SHOT_COASTS;
    for (int frame = 0; frame < 5; ++frame) {
        update_shot(still, 20);
        update_shot(coasting, 20);
    }
    EXPECT_EQ(still->position.x, 0.0);
    EXPECT_EQ(still->lifetime_ms, 0);
    EXPECT_NEAR(coasting->position.x, 5.0, 1e-9);
    EXPECT_EQ(coasting->previous_position.x, coasting->position.x);
    EXPECT_NE(region(0).flags & REGION_MOVING_SHOTS, 0);

    // Ballistic rounds fall on a planet surface only.
    MovingObject* in_space = shot(round, Vector3d(), 0);
    MovingObject* on_planet = shot(round, Vector3d(), 2);
    for (MovingObject* s : {in_space, on_planet}) {
        s->flags |= OBJECT_BALLISTIC;
        s->lifetime_ms = 10000;
        s->velocity = Vector3d(0, 0, 1);
    }
    region(2).flags = 0;
    for (int frame = 0; frame < 10; ++frame) {
        update_shot(in_space, 20);
        update_shot(on_planet, 20);
    }
    EXPECT_DOUBLE_EQ(in_space->velocity.z, 1.0);
    EXPECT_NEAR(on_planet->velocity.z, 1.0 - 10 * 0.196, 1e-9);
    EXPECT_EQ(region(2).flags & REGION_MOVING_SHOTS, 0);

    // The definition's spin turns by the same angle per frame, whatever the frame time; a tumble turns by
    // its rate over the frame time.
    MovingObject* short_frames = shot(spinning, Vector3d());
    MovingObject* long_frames = shot(spinning, Vector3d());
    MovingObject* tumble_short = shot(round, Vector3d());
    MovingObject* tumble_long = shot(round, Vector3d());
    for (MovingObject* s : {short_frames, long_frames, tumble_short, tumble_long}) s->lifetime_ms = 10000;
    for (MovingObject* s : {tumble_short, tumble_long}) {
        s->spin_rate = 16384; // a quarter turn a second
        s->spin_axis = Vector3d(0, 0, 1);
    }
    update_shot(short_frames, 20);
    update_shot(long_frames, 100);
    update_shot(tumble_short, 20);
    update_shot(tumble_long, 100);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_FLOAT_EQ(short_frames->orientation.rotation[i][j], long_frames->orientation.rotation[i][j]);
    EXPECT_NE(short_frames->orientation.rotation[1][1], 1.0f);
    const Vector3d short_axis = matrix_column(tumble_short->orientation.rotation, 0);
    const Vector3d long_axis = matrix_column(tumble_long->orientation.rotation, 0);
    // 16384 x 20 / 1000 = 327 and 16384 x 100 / 1000 = 1638 sixty-five-thousandths of a turn, within the
    // sine table's step.
    const double step = 2 * M_PI / 65536;
    EXPECT_NEAR(std::atan2(std::fabs(short_axis.y), short_axis.x), 327 * step, 0.002);
    EXPECT_NEAR(std::atan2(std::fabs(long_axis.y), long_axis.x), 1638 * step, 0.002);

    // The launcher credit runs out.
    MovingObject* credited = shot(round, Vector3d());
    credited->lifetime_ms = 10000;
    credited->launcher = gunner;
    credited->launcher_hold_ms = 30;
    update_shot(credited, 20);
    EXPECT_EQ(credited->launcher, gunner);
    update_shot(credited, 20);
    EXPECT_EQ(credited->launcher_hold_ms, 0);
    EXPECT_EQ(credited->launcher, nullptr);

    // A round out of energy becomes the depleted round and dies; one that does not move stays.
    MovingObject* spent = shot(round, Vector3d());
    spent->lifetime_ms = -2;
    MovingObject* parked = shot(fixed, Vector3d());
    parked->lifetime_ms = -2;
    update_shot(spent, 20);
    update_shot(parked, 20);
    EXPECT_EQ(spent->definition_index, depleted);
    EXPECT_EQ(spent->lifetime_ms, 500);
    EXPECT_EQ(spent->life_state, LIFE_DEAD);
    EXPECT_EQ(parked->definition_index, fixed);
    EXPECT_EQ(parked->life_state, LIFE_ACTIVE);
    object_definitions.depleted_definition_index = 0;
}
