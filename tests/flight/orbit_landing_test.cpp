// Orders flown over planets: entering and holding an orbit, waypoints with ground time, landing, climbing
// out of a planet, and the terrain following of aircraft.
#include "flight/tactical_flight.h"
#include "flight/terrain_following.h"

#include "core/start_switches.h"
#include "commands/tacops.h"
#include "flight/flight_fixture.h"
#include "hud/flight_instruments.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "dynamics/orders.h"
#include "support/said_messages.h"
#include "support/temp_dir.h"
#include "terrain/terrain_height.h"
#include "world/waypoints.h"

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

struct Orders : FlightFixture {
    Orders()
    {
        test_ground = TestGround();
        test_ground.shape = TestGround::flat;
    }
    ~Orders() override { test_ground = TestGround(); }

    ShipRecord* Record(int slot, ObjectDefinition* def, Vector3d at, Region* region)
    {
        ShipRecord* r = &fleet_records[slot];
        r->definition = def;
        r->region = region;
        r->position = r->previous_position = r->frame_start_position = at;
        r->orientation = Transform();
        r->orientation.translation = at;
        r->radius = 10.0f;
        r->life_state = LIFE_ACTIVE;
        r->fleet_slot = static_cast<std::int16_t>(slot);
        r->engine_rating = 100;
        r->engines_running = 1;
        r->mission = MISSION_STRIKE;
        r->nav_mode = NAV_FOLLOW;
        r->destination_region = -1;
        r->target = r->route_step = nullptr;
        r->velocity = Vector3d();
        r->terrain_clearance = r->hold_altitude = 0.0f;
        own_position = at;
        return r;
    }
};

TEST_F(Orders, OrbitStatesHaltWithoutTheirTargetRule)
{
    DynamicObject* target = Make(&fighter, Vector3d(50000, 0, 0));
    DynamicObject* orbiting = Make(&fighter, Vector3d(0, 9000, 0));
    orbiting->action = ACTION_ORBIT;
    tactical_flight(orbiting, 20);
    EXPECT_EQ(orbiting->action, ACTION_HALT);

    DynamicObject* entering = Make(&fighter);
    entering->action = ACTION_ENTER_ORBIT;
    entering->target = target;
    tactical_flight(entering, 20);
    EXPECT_EQ(entering->action, ACTION_HALT);

    // In orbit the point runs ahead of the craft on the sphere of 8000 around its target.
    DynamicObject* o = Make(&fighter, Vector3d(0, 7900, 0));
    o->action = ACTION_ORBIT;
    o->target = target;
    target->position = Vector3d();
    o->orbit_point = Vector3d(0, 8000, 0);
    for (int i = 0; i < 5; ++i) {
        own_position = o->position;
        tactical_flight(o, 20);
        EXPECT_NEAR(o->orbit_point.Length(), 8000.0, 1e-3);
    }
    EXPECT_GT(o->orbit_point.x, 0.0); // moved on along the nose (+x)
}

TEST_F(Orders, OrbitEntry)
{
    RecordGuard guard(1);
    ObjectDefinition wide = fighter;
    wide.arrival_distance = 10000.0f; // the entry point lies on the 8000 sphere
    wide.acceleration = 0.0f;         // no speed control: the entry's thrust shows
    DynamicObject* centre = Make(&fighter, Vector3d(0, 0, -60000));
    centre->script_id = 2100;
    // The flight officer reports the entry; the player flies the craft, so the report goes to the
    // captain's log.
    TempDir dir;
    ScopedCwd cwd(dir.path());
    std::filesystem::create_directories(dir.path() / "save");
    Gamer* const saved_gamer = gamer;
    auto commander = std::make_unique<Gamer>();
    gamer = commander.get();
    seat_bridge_officers();
    for (std::uint8_t ordered : {0, 1}) {
        logged_calls().clear();
        std::filesystem::remove(dir.path() / "save/player.log");
        ShipRecord* r = Record(1, &wide, Vector3d(), &space);
        r->reach_id = -1;
        player_object = r;
        r->orbit_state = ordered;
        r->action = ACTION_ENTER_ORBIT;
        r->orbit_point = Vector3d(500, 0, 0);
        r->orbit_center = centre;
        tactical_flight(r, 20);
        // The scripts hear of the centre reached, also when the entry lets it go.
        EXPECT_EQ(r->reach_id, 2100);
        EXPECT_EQ(r->orbit_center, ordered ? centre : nullptr);
        EXPECT_EQ(r->action, ACTION_ORBIT);
        EXPECT_EQ(r->thrust, 150.0f);
        EXPECT_EQ(r->nav_mode, ordered ? NAV_FIXED_ORBIT : NAV_FOLLOW);
        EXPECT_EQ(r->orbit_state, ordered ? 2 : 0);
        EXPECT_EQ(tacops_camera.z, 500000.0);
        EXPECT_EQ(captains_log_entries(),
                  std::vector<std::string>{std::string(station_name(2)) + ": " + (ordered ? "JXV81LFO" : "JXV81MFO")});
        EXPECT_EQ(Calls("sound_queue_delayed").size(), ordered ? 1u : 0u);
    }
    gamer = saved_gamer;
}

TEST_F(Orders, ADwellWaypointLandsAShuttleAndSlowsAGroundVehicle)
{
    RecordGuard shuttle_slot(17), vehicle_slot(33);
    const WaypointList saved[2] = {waypoint_table[17], waypoint_table[33]};
    for (int slot : {17, 33}) {
        WaypointList& list = waypoint_table[slot];
        waypoint_list_reset(slot);
        list.kinds[0] = WAYPOINT_POSITION;
        list.positions[0] = Vector3d(100, 0, 0);
        list.regions[0] = &planet;
        list.actions[0] = 202; // ten seconds on the ground there
        ShipRecord* r = Record(slot, &fighter, Vector3d(0, 0, 0), &planet);
        r->action = ACTION_WAYFOLLOW;
        r->velocity = Vector3d(100, 0, 0);
        tactical_flight(r, 20);
        if (slot == 17) {
            EXPECT_EQ(r->action, ACTION_LAND);
            EXPECT_EQ(r->landing_point.x, 100.0);
            EXPECT_EQ(r->landing_reach_id, -1);
        } else {
            EXPECT_EQ(r->action, ACTION_WAYFOLLOW);
            EXPECT_LT(r->velocity.Length(), 100.0);
        }
    }
    waypoint_table[17] = saved[0];
    waypoint_table[33] = saved[1];

    // Without a list a fast stranger is braked and searches; a fleet craft keeps its state.
    DynamicObject* stranger = Make(&fighter);
    stranger->action = ACTION_WAYFOLLOW;
    stranger->velocity = Vector3d(4000, 0, 0);
    tactical_flight(stranger, 20);
    EXPECT_EQ(stranger->action, ACTION_TARGET_SEARCH);
    EXPECT_EQ(stranger->velocity.x, 2000.0);
}

TEST_F(Orders, LandingOverThePoint)
{
    RecordGuard guard(17);
    // Below 100 feet over the landing point the craft settles at G x 0.3 x 70 / 100 feet + 1 and marks its
    // final descent; the highest landing speed is 75 (or a lower approach speed).
    ShipRecord* r = Record(17, &fighter, Vector3d(0, 0, 20), &planet);
    r->action = ACTION_LAND;
    r->landing_point = Vector3d(0, 0, 0);
    r->velocity = Vector3d(10, 0, 0);
    tactical_flight(r, 20);
    EXPECT_NEAR(r->velocity.Length(), 20 * 0.3 * 70 / 30.48 + 1, 1e-3);
    EXPECT_EQ(r->thrust_flags & 2, 2);
    EXPECT_EQ(r->nav_mode, NAV_NONE);

    // Higher up it brakes by s x min(0.5, 1000 feet / 2G) but keeps some way on.
    ShipRecord* high = Record(17, &fighter, Vector3d(0, 0, 60), &planet);
    high->thrust_flags = 0;
    high->action = ACTION_LAND;
    high->landing_point = Vector3d(0, 0, 0);
    high->velocity = Vector3d(10, 0, 0);
    tactical_flight(high, 20);
    EXPECT_NEAR(high->velocity.Length(), 9.8 * (1 - 0.02 * 0.5) * (1 + 0.02 * (75 - 9.8)), 1e-3);
    EXPECT_EQ(high->thrust_flags & 2, 0);

    // Flying backwards the craft only rights itself and recovers its way forward.
    DynamicObject* back = Make(&fighter, Vector3d(0, 0, 20), &planet);
    back->action = ACTION_LAND;
    back->landing_point = Vector3d(500, 0, 0);
    back->velocity = Vector3d(-10, 0, 0);
    steer_point_valid = 0;
    tactical_flight(back, 20);
    ExpectNear(back->velocity, Vector3d(-10 * (1 - 0.06) + 0.2, 0, 0), 1e-5);
    EXPECT_EQ(back->action, ACTION_LAND);
    EXPECT_EQ(steer_point_valid, 0);
}

// A landing ordered by a key or a script steers to its own point, whatever the craft's order list holds:
// in the approach to the point on the ground, in a turn toward it at the craft's own height.
TEST_F(Orders, ALandingSteersToItsPointNotToTheOrderListsNextWaypoint)
{
    RecordGuard guard(17);
    const WaypointList saved = waypoint_table[17];
    waypoint_list_reset(17);
    WaypointList& list = waypoint_table[17];
    list.kinds[0] = WAYPOINT_POSITION;
    list.positions[0] = Vector3d(-5000, -3000, 0);
    list.regions[0] = &planet;
    list.actions[0] = 202;
    for (const std::int8_t nav : {NAV_NONE, NAV_YAW_ALIGN}) {
        SCOPED_TRACE(nav);
        ShipRecord* r = Record(17, &fighter, Vector3d(0, 0, 2000), &planet);
        order_land(r, Vector3d(5000, 1000, 0), -1);
        r->nav_mode = nav;
        r->velocity = Vector3d(100, 0, 0);
        tactical_flight(r, 20);
        EXPECT_EQ(r->action, ACTION_LAND);
        EXPECT_EQ(steer_point.x, 5000.0);
        EXPECT_EQ(steer_point.y, 1000.0);
        EXPECT_NEAR(r->goal_distance, std::hypot(5000.0, 1000.0), 0.5);
    }
    waypoint_table[17] = saved;
}

TEST_F(Orders, LeavingAPlanet)
{
    // The space region holds the planet's feature, which links to the planet region.
    DynamicObject planet_object;
    planet_object.position = Vector3d(1000000, 0, 0);
    planet_object.radius = 5000.0f;
    Region* links[] = {&planet};
    RegionContent feature;
    feature.type = 1;
    feature.object = &planet_object;
    feature.links = links;
    feature.link_count = 1;
    space.contents = &feature;
    space.content_count = 1;
    planet.related = &space;
    space.loaded = 1; // the way out leads into a region in memory

    DynamicObject* target = Make(&fighter, Vector3d(1000000, 1000000, 0));
    DynamicObject* o = Make(&fighter, Vector3d(0, 0, 15240.5), &planet);
    o->action = ACTION_LEAVE_PLANET;
    o->target = target;
    tactical_flight(o, 20);
    EXPECT_EQ(o->action, ACTION_TARGET_SEARCH);
    ExpectNear(o->position, Vector3d(1000000, 5000 + 150000 + 10, 0), 1e-3);
    EXPECT_EQ(o->region, &space);

    // Below the height it climbs on: 10000 feet ahead and 60000 up.
    DynamicObject* low = Make(&fighter, Vector3d(0, 0, 1000), &planet);
    low->action = ACTION_LEAVE_PLANET;
    tactical_flight(low, 20);
    EXPECT_EQ(low->action, ACTION_LEAVE_PLANET);
    ExpectNear(steer_point, Vector3d(3048.0000376701355, 0, 19288.000226020813), 1e-6);

    // A planet region with no space region above: no move, the craft searches where it is and the error
    // log says why.
    TempDir dir;
    ScopedCwd cwd(dir.path());
    logged_calls().clear();
    planet.related = nullptr;
    DynamicObject* stuck = Make(&fighter, Vector3d(0, 0, 15240.5), &planet);
    stuck->action = ACTION_LEAVE_PLANET;
    tactical_flight(stuck, 20);
    EXPECT_EQ(stuck->action, ACTION_TARGET_SEARCH);
    EXPECT_EQ(stuck->region, &planet);
    EXPECT_TRUE(std::filesystem::exists(dir / "jxpapidebug.log"));
    space.contents = nullptr;
    space.content_count = 0;
}

// ------------------------------------------------------------------------------------------------------
// Terrain following.

TEST_F(Orders, ARidgeAheadPullsTheNoseUp)
{
    test_ground.shape = TestGround::ridge;
    test_ground.at = 600.0;
    test_ground.rise = 300.0f;
    test_ground.width = 100.0f;
    DynamicObject* o = Make(&fighter, Vector3d(0, 0, 200), &planet);
    o->velocity = Vector3d(500, 0, 0);
    o->nav_mode = NAV_NONE;
    follow_terrain(o, 50);
    EXPECT_LT(o->terrain_clearance, 0.0f);
    EXPECT_GT(Column(o, 0).z, 0.0);
    EXPECT_EQ(o->nav_mode, NAV_FOLLOW);

    // Far from the ridge nothing is ahead: no pull-up.
    DynamicObject* far = Make(&fighter, Vector3d(-5000, 0, 200), &planet);
    far->velocity = Vector3d(500, 0, 0);
    far->nav_mode = NAV_NONE;
    follow_terrain(far, 50);
    EXPECT_EQ(far->terrain_clearance, 0.0f);
    EXPECT_EQ(far->nav_mode, NAV_NONE);
}

TEST_F(Orders, AManualPlayerCraftOnlyGetsThePullUpWithTheSwitch)
{
    RecordGuard guard(1);
    const std::uint8_t saved_switch = player_terrain_avoidance;
    test_ground.shape = TestGround::ridge;
    test_ground.at = 600.0;
    test_ground.rise = 300.0f;
    test_ground.width = 100.0f;
    for (std::uint8_t avoid : {0, 1}) {
        player_terrain_avoidance = avoid;
        logged_calls().clear();
        hud_terrain_warning = -12345.0f;
        ShipRecord* r = Record(1, &fighter, Vector3d(0, 0, 200), &planet);
        player_object = r;
        r->automation = 0;
        r->hover_state = 0;
        r->hold_altitude = -1.0f;
        r->velocity = Vector3d(500, 0, 0);
        r->nav_mode = NAV_NONE;
        follow_terrain(r, 50);
        // Manual flight into the ground hands the HUD the depth of the threat.
        EXPECT_GT(hud_terrain_warning, 0.0f);
        hud_terrain_warning = 0.0f;
        EXPECT_EQ(Column(r, 0).z > 0.0, avoid == 1) << int(avoid);

        // Clear of the ground: no altitude hold either way.
        ShipRecord* level = Record(1, &fighter, Vector3d(-5000, 0, 1000), &planet);
        level->hold_altitude = -1.0f;
        level->velocity = Vector3d(500, 0, 0);
        level->nav_mode = NAV_FOLLOW;
        follow_terrain(level, 50);
        ExpectNear(Column(level, 0), Vector3d(1, 0, 0), 0);
    }
    player_terrain_avoidance = saved_switch;
}

TEST_F(Orders, TheAltitudeBandSetsTheHeightToHold)
{
    // Base 100, ceiling 1000, half the top speed ordered: (100 + (900 - 100) x 0.5) x 1.1 = 550.
    ObjectDefinition banded = fighter;
    banded.base_altitude = 100.0f;
    banded.ceiling = 1000.0f;
    for (double height : {540.0, 560.0}) {
        DynamicObject* o = Make(&banded, Vector3d(0, 0, height), &planet);
        o->velocity = Vector3d(500, 0, 0);
        o->ordered_speed = 1200.0f;
        o->hold_altitude = 800.0f; // the band wins over the object's own height
        follow_terrain(o, 50);
        if (height < 550.0)
            EXPECT_GT(Column(o, 0).z, 0.0) << height;
        else
            EXPECT_LT(Column(o, 0).z, 0.0) << height;
    }
}

} // namespace

namespace {

TEST_F(Orders, LevelRollEasesTheWingsLevel)
{
    DynamicObject* o = Make(&fighter);
    o->orientation.RotateX(0x15555555); // 30 degrees of roll, the nose level
    const double start = std::fabs(Column(o, 1).z);
    for (int i = 0; i < 200; ++i) level_roll(o, 20);
    EXPECT_LT(std::fabs(Column(o, 1).z), start * 0.5);

    // With the nose steeper than about 64 degrees nothing happens.
    DynamicObject* steep = Make(&fighter);
    steep->orientation.RotateY(0xD0000000u); // nose 67.5 degrees up
    steep->orientation.RotateX(0x15555555);
    const Vector3d left = Column(steep, 1);
    level_roll(steep, 20);
    ExpectNear(Column(steep, 1), left, 0);
}

} // namespace
