#include "support/test_planet.h"
#include "onfoot/fp_character.h"
#include "combat_fixture.h"

#include "crew/commander_fixture.h"
#include "crew/crew_classes.h"
#include "data/asset_classes.h"
#include "onfoot/fp_character.h"
#include "dynamics/surface_operations.h"
#include "core/vector3d.h"
#include "support/said_messages.h"

#include <cmath>

namespace {

constexpr int SURFACE = 2; // the fixture's planet-surface region

class SurfaceOperations : public CombatTest {
  protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        object_definitions.table.reserve(64); // objects keep pointers to their definitions
        tank = add_definition(17, 0, 0, "TANK.3D", 30);
        jet = add_definition(22, 0, 0x8, "JET.3D", 400);
        person = add_definition(5, 0, 0, "PERSON.3D");
        for (int d : {tank, jet}) def(d).ground_clearance = 0.0f;
    }
    void TearDown() override
    {
        asset_list.Free();
        CombatTest::TearDown();
    }
    static ObjectDefinition& def(int index) { return object_definitions.table[static_cast<size_t>(index)]; }
    // The report texts of the shuttle operations, in order.
    // The commander's own voice (speaker 0) queues each without a voice file for 1000 ms.
    std::vector<std::string> reports() const
    {
        std::vector<std::string> out;
        for (const SaidMessage& m : said.all()) {
            EXPECT_EQ(m.speaker, 0) << m.text;
            EXPECT_EQ(m.line(), m.text + " - 1000 15 0");
            out.push_back(m.text);
        }
        return out;
    }
    static std::string text(const char* key) { return message_text(key); }

    int tank = 0;
    int jet = 0;
    int person = 0;
    SaidMessages said;
};

TEST_F(SurfaceOperations, FloorOffsetIsCachedExceptForPersons)
{
    DynamicObject* truck = spawn(tank, "Truck");
    truck->bounds_state = 2; // a measured box: lowest point 3 below the origin
    truck->bounds_a = Vector3d(-1, -1, -3);
    truck->bounds_b = Vector3d(1, 1, 2);
    def(tank).ground_clearance = 5.0f;
    EXPECT_EQ(model_floor_offset(truck), 5.0f) << "kept until reset";
    def(tank).ground_clearance = -1.0f;
    EXPECT_EQ(model_floor_offset(truck), 3.0f);
    EXPECT_EQ(def(tank).ground_clearance, 3.0f);
    // A depth of exactly -1 is stored as 0 (the mark of "not computed").
    truck->bounds_a.z = 1.0;
    def(tank).ground_clearance = -1.0f;
    EXPECT_EQ(model_floor_offset(truck), 0.0f);
    EXPECT_EQ(def(tank).ground_clearance, 0.0f);

    // A person is measured anew on every call: its box is taken again from its model (none here).
    DynamicObject* walker = spawn(person, "Walker");
    walker->bounds_state = 2;
    walker->bounds_a = Vector3d(0, 0, -2);
    def(person).ground_clearance = 7.0f;
    EXPECT_EQ(model_floor_offset(walker), 0.0f);
    EXPECT_EQ(walker->bounds_state, 1);
}

TEST_F(SurfaceOperations, ZonePlacementOnTheGroundAndInTheAir)
{
    TestPlanet planet(region(SURFACE).name, 10);
    planet.AddZone("lz", 3, 2);
    const double w = planet.Half();
    DynamicObject* truck = spawn(tank, "Truck", SURFACE);
    truck->spawn_flags = 1;
    place_in_planet_zone(truck, &region(SURFACE), "LZ", 100.0f, 200.0f, 0, 0);
    EXPECT_EQ(truck->position.x, w - 2 * 204800.0 - 200.0);
    EXPECT_EQ(truck->position.y, 3 * 204800.0 - w + 100.0);
    EXPECT_EQ(truck->position.z, 0.0);
    EXPECT_EQ(truck->on_ground, 1);
    EXPECT_EQ(truck->spawn_flags & 1, 0);
    EXPECT_EQ(truck->state_flags & 1, 1);
    EXPECT_EQ(truck->mission, MISSION_HOLD);
    EXPECT_NEAR(truck->velocity.x, 30.0, 1e-6) << "facing angle 0: along x at top speed";

    // An aircraft at height 0 stands; anywhere else it flies, hunting.
    DynamicObject* parked = spawn(jet, "Parked", SURFACE);
    place_in_planet_zone(parked, &region(SURFACE), "LZ", 0.0f, 0.0f, 0, 0x4000);
    EXPECT_EQ(parked->on_ground, 1);
    EXPECT_EQ(parked->velocity.Length(), 0.0);
    DynamicObject* flying = spawn(jet, "Flying", SURFACE);
    place_in_planet_zone(flying, &region(SURFACE), "LZ", 0.0f, 0.0f, 1000, 0x4000);
    EXPECT_EQ(flying->position.z, static_cast<double>(1000 * 0.3048f));
    EXPECT_EQ(flying->on_ground, 0);
    EXPECT_EQ(flying->spawn_flags & 1, 1);
    EXPECT_EQ(flying->mission, MISSION_SAD);
    EXPECT_EQ(flying->action, ACTION_TARGET_SEARCH);
    EXPECT_NEAR(flying->velocity.y, 400.0, 1e-3) << "a quarter turn: along y";

    // An unknown zone leaves the object where it is.
    const Vector3d before = truck->position;
    place_in_planet_zone(truck, &region(SURFACE), "NOWHERE", 5.0f, 5.0f, 0, 0);
    EXPECT_EQ(truck->position.x, before.x);
    EXPECT_EQ(truck->position.y, before.y);
}

TEST_F(SurfaceOperations, PlacementBelowTheZeroLevelFloats)
{
    DynamicObject* buoy = spawn(tank, "Buoy", SURFACE);
    LaidGround ground(-5.0); // the ground 5 units below zero level
    place_on_surface(buoy, 10.0, 20.0);
    EXPECT_EQ(buoy->position.x, 10.0);
    EXPECT_EQ(buoy->position.z, 0.0);
    EXPECT_EQ(buoy->on_ground, 0);
    EXPECT_EQ(buoy->nav_mode, NAV_FLOATING);
    EXPECT_EQ(buoy->spawn_flags & 1, 1);

    // Above zero level it stands on the ground, its floor offset above it.
    def(tank).ground_clearance = 1.5f;
    ground.Flat(4.0);
    DynamicObject* truck = spawn(tank, "Truck", SURFACE);
    place_on_surface(truck, 1.0, 2.0);
    EXPECT_FLOAT_EQ(static_cast<float>(truck->position.z), 5.5f);
    EXPECT_EQ(truck->on_ground, 1);

    // Nothing happens outside a planet surface.
    DynamicObject* spacer = spawn(tank, "Spacer", 0);
    place_on_surface(spacer, 10.0, 20.0);
    EXPECT_EQ(spacer->position.x, 0.0);
}

TEST_F(SurfaceOperations, AltitudeReadOut)
{
    struct Case {
        double z;       // height in units
        int terrain_mm; // ground under it
        int suffix;
        int msl;
        int thousands;
        const char* text;
        float feet;
    };
    const Case cases[] = {
        {3763.0, 0, 1, 1, 1, "12.3 MSL", 12345.8f},
        {3763.0, 0, 1, 1, 0, "12345 MSL", 12345.8f},
        {3763.0, 0, 0, 1, 1, "12.3", 12345.8f},
        {304.0, 0, 1, 1, 1, "997 MSL", 997.4f}, // 1000 feet or less: the integer form
        {3763.0, 1000000, 1, 0, 1, "9.0 AGL", 9065.0f},
        {3763.0, -50000, 0, 0, 0, "12345", 12345.8f}, // ground below zero level counts as 0
        {50.0, 100000, 1, 0, 0, "164 MSL", 164.0f},   // at or below the ground: mean sea level
    };
    DynamicObject* craft = spawn(tank, "Craft", SURFACE);
    LaidGround ground;
    for (const Case& c : cases) {
        craft->position.z = c.z;
        ground.Flat(c.terrain_mm / 1000.0);
        std::string out;
        const float feet = format_altitude(craft, &out, c.suffix, c.msl, c.thousands);
        EXPECT_EQ(out, c.text) << c.z << " " << c.msl;
        EXPECT_NEAR(feet, c.feet, 1.0f) << c.text;
    }
    // Without a text the above-ground value is returned even below the ground.
    craft->position.z = 50.0;
    ground.Flat(100.0);
    EXPECT_LT(format_altitude(craft, nullptr, 1, 0, 0), 0.0f);
}

TEST_F(SurfaceOperations, ApproachPointLiesOutsideThePlanetTowardTheCraft)
{
    DynamicObject* planet = spawn(tank, "Planet");
    planet->position = Vector3d(1000, 0, 0);
    planet->radius = 50000.0f;
    ShipRecord& craft = fleet_craft(5, jet, "FC-5");
    craft.position = Vector3d(1000, -300000, 0);
    set_planet_approach_point(&craft, planet);
    EXPECT_EQ(craft.planet_position.x, 1000.0);
    EXPECT_NEAR(craft.planet_approach_point.x, 1000.0, 1e-6);
    EXPECT_NEAR(craft.planet_approach_point.y, -200000.0, 1e-3);
    // Only the player's fleet craft remember one.
    DynamicObject* stranger = spawn(jet, "Stranger");
    stranger->position = Vector3d(0, 0, 5);
    set_planet_approach_point(stranger, planet);
    EXPECT_NEAR(craft.planet_approach_point.y, -200000.0, 1e-3);
}

class CommanderAboard : public SurfaceOperations {
  protected:
    void SetUp() override
    {
        SurfaceOperations::SetUp();
        gamer->officers[0] = std::make_unique<AlterEgo>();
        for (int k = 0; k < CRAFT_RECORD_COUNT; ++k) gamer->shuttles[k].carried_oc = 99;
        // The ship's class carries two shuttles.
        asset_list.Parse(commander_test_classes);
        std::strcpy(gamer->asset_model, "TESTER.3D");
        gamer->asset_cache = nullptr;
    }
    void TearDown() override
    {
        asset_list.Free();
        SurfaceOperations::TearDown();
    }
    bool aboard(int slot, int location)
    {
        if (gamer->officers[0]) gamer->officers[0]->location_code = static_cast<std::int16_t>(location);
        DynamicObject craft;
        craft.fleet_slot = static_cast<std::int16_t>(slot);
        return commander_is_aboard(&craft);
    }
};

TEST_F(CommanderAboard, ByLocationAndTheCraftRecords)
{
    // The commander in fighter 3 (slot 3, location 61), docked (its record free).
    EXPECT_TRUE(aboard(3, 61));
    EXPECT_TRUE(aboard(0, 61));
    EXPECT_FALSE(aboard(4, 61));
    fleet_records[3].state = SLOT_IN_USE; // out in flight
    EXPECT_FALSE(aboard(0, 61));
    EXPECT_TRUE(aboard(3, 61));
    // On a planet or in space: in no craft.
    EXPECT_FALSE(aboard(0, 107));
    EXPECT_FALSE(aboard(17, 108));
    EXPECT_FALSE(aboard(-1, 107)) << "not a fleet craft: only the capital ship counts";
    // Shuttle 2 (slot 18, location 76).
    EXPECT_TRUE(aboard(18, 76));
    EXPECT_TRUE(aboard(0, 76));
    fleet_records[18].state = SLOT_IN_USE;
    EXPECT_FALSE(aboard(0, 76));
    // Other craft 5 (slot 37, location 95), carried by shuttle 2 while the shuttle is out.
    gamer->shuttles[1].carried_oc = 4;
    EXPECT_TRUE(aboard(37, 95));
    EXPECT_TRUE(aboard(18, 95));
    EXPECT_FALSE(aboard(19, 95));
    EXPECT_FALSE(aboard(0, 95)) << "the carrying shuttle is out";
    fleet_records[18].state = SLOT_FREE;
    EXPECT_TRUE(aboard(0, 95)) << "the carrying shuttle is aboard";
    gamer->shuttles[1].carried_oc = 99;
    gamer->shuttles[2].carried_oc = 4; // shuttle 3 is no shuttle of the ship's class
    fleet_records[19].state = SLOT_IN_USE;
    EXPECT_TRUE(aboard(0, 95));
    fleet_records[37].state = SLOT_IN_USE;
    EXPECT_FALSE(aboard(0, 95));
    // Anywhere aboard the capital ship.
    EXPECT_TRUE(aboard(0, 12));
    EXPECT_FALSE(aboard(5, 12));
    gamer->officers[0].reset();
    EXPECT_FALSE(aboard(0, 12));
}

// Shuttle 3 (slot 19) standing on the planet surface with drone 5 aboard.
class ShuttleOperations : public SurfaceOperations {
  protected:
    void SetUp() override
    {
        SurfaceOperations::SetUp();
        const int shuttle_kind = add_definition(20, 0, 0, "SHUTTLE.3D");
        shuttle = &fleet_craft(19, shuttle_kind, "SC-3", SURFACE);
        shuttle->on_ground = 1;
        for (int k = 0; k < CRAFT_RECORD_COUNT; ++k)
            gamer->shuttles[k].carried_drone = gamer->shuttles[k].carried_oc = 99;
        gamer->shuttles[2].carried_drone = 4;
        gamer->drones[4].state = 6;
        record_calls();
        said.clear();
    }
    ShipRecord* shuttle = nullptr;
};

TEST_F(ShuttleOperations, DroneDeploymentReports)
{
    const std::string drone5 = text("TRANSIT_DRONE") + " 5 ";
    struct Case {
        int state;
        std::string report;
    };
    const Case cases[] = {{3, drone5 + text("TRANSIT_DRONE_DESTROYED")},
                          {9, drone5 + text("TRANSIT_DRONE_OFFLINE")},
                          {10, drone5 + text("TRANSIT_DRONE_DEPLOYED")}};
    for (const Case& c : cases) {
        gamer->drones[4].state = static_cast<std::int16_t>(c.state);
        deploy_drone(shuttle);
    }
    gamer->drones[4].state = 7;
    deploy_drone(shuttle); // any other state: nothing said
    gamer->drones[4].state = 6;
    shuttle->on_ground = 0;
    deploy_drone(shuttle);
    shuttle->on_ground = 1;
    gamer->shuttles[2].carried_drone = 99;
    deploy_drone(shuttle);
    EXPECT_EQ(reports(),
              (std::vector<std::string>{cases[0].report, cases[1].report, cases[2].report,
                                        "CANNOT DEPLOY DURING FLIGHT", text("TRANSIT_MISSING_DRONE") + " SC-3"}));
}

TEST_F(ShuttleOperations, AFailedDroneCreationIsNotReportedAsADeployment)
{
    // No definition has the drone model: nothing can be made, and the drone stays aboard.
    deploy_drone(shuttle);
    EXPECT_EQ(reports(), std::vector<std::string>{text("TRANSIT_DRONE") + " 5 " + text("TRANSIT_LAUNCH_NOT_READY")});
    EXPECT_EQ(gamer->drones[4].state, 6);
    EXPECT_EQ(gamer->shuttles[2].carried_drone, 4);
    EXPECT_EQ(fleet_records[FLEET_CAPITAL_SHIP].drone_slots[4], nullptr);
}

TEST_F(ShuttleOperations, DeployedDroneAndItsRetrieval)
{
    const int drone_kind = add_definition(18, 0, 0, "MDRONE.3D");
    def(drone_kind).ground_clearance = 2.0f;
    deploy_drone(shuttle);
    WorldObject* drone = fleet_records[FLEET_CAPITAL_SHIP].drone_slots[4];
    ASSERT_NE(drone, nullptr);
    auto* d = as_dynamic(drone);
    EXPECT_EQ(d->definition_index, drone_kind);
    EXPECT_EQ(d->action, ACTION_WALK_AHEAD);
    EXPECT_EQ(d->mission, MISSION_HOLD);
    EXPECT_EQ(d->on_ground, 1);
    EXPECT_EQ(def(drone_kind).ground_clearance, -1.0f) << "the drone model is measured again";
    EXPECT_EQ(gamer->drones[4].state, 10);
    EXPECT_EQ(gamer->shuttles[2].carried_drone, 99);
    EXPECT_EQ(reports().back(), text("TRANSIT_DRONE_DEPLOY1") + " 5 " + text("TRANSIT_DRONE_DEPLOY2") + " SC-3");

    // Another shuttle looks for a drone in its own region; the drone stands in the surface region.
    const int shuttle_kind = shuttle->definition_index;
    ShipRecord* away = &fleet_craft(20, shuttle_kind, "SC-4", 1);
    record_calls();
    said.clear();
    retrieve_drone(away, -1);
    retrieve_drone(away, 4);
    retrieve_drone(shuttle, 6); // an empty drone slot
    EXPECT_EQ(reports(), std::vector<std::string>(3, text("TRANSIT_DRONE_DISTANT")));

    record_calls();
    said.clear();
    retrieve_drone(shuttle, -1);
    EXPECT_EQ(fleet_records[FLEET_CAPITAL_SHIP].drone_slots[4], nullptr);
    EXPECT_EQ(gamer->shuttles[2].carried_drone, 4);
    EXPECT_EQ(calls("vanish_object").size(), 1u);
    EXPECT_EQ(reports(), std::vector<std::string>{"SC-3 " + text("TRANSIT_RETRIEVED_DRONE") + " 5"});
    record_calls();
    said.clear();
    retrieve_drone(shuttle, -1);
    EXPECT_EQ(reports(), std::vector<std::string>{"SC-3 " + text("TRANSIT_DRONE_DOCK_CONFLICT")});
}

// The capital ship's class carries ground vehicles of the tank's model.
const char vehicle_classes[] = R"(
CLASS {
  ASSET { CARRIER, test carrier, Mothership, MOTHER.3D, 0 }
  CRAFTS { gv, rover, TANK.3D, 0, 2 }
}
CLASS {
  ASSET { GV, rover, Rover, TANK.3D, 0 }
}
)";

TEST_F(ShuttleOperations, GroundVehicles)
{
    asset_list.Parse(vehicle_classes);
    std::strcpy(gamer->asset_model, "MOTHER.3D");
    gamer->asset_cache = nullptr;
    fleet(FLEET_CAPITAL_SHIP).state = SLOT_IN_USE;
    region(SURFACE).loaded = 1; // the surface is up already: nothing to read
    gamer->shuttles[2].carried_oc = 1;
    gamer->other_craft[1].state = 6;
    // Other craft 2 rolls out of the shuttle onto the surface and leaves the shuttle's hold.
    deploy_atv(shuttle);
    ShipRecord& vehicle = fleet(34);
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(vehicle.region, &region(SURFACE));
    EXPECT_EQ(vehicle.definition_index, tank);
    EXPECT_EQ(vehicle.fleet_slot, 34);
    EXPECT_EQ(gamer->other_craft[1].state, 10);
    EXPECT_EQ(gamer->shuttles[2].carried_oc, 99);
    gamer->shuttles[2].carried_oc = 1; // still booked aboard, but out
    deploy_atv(shuttle);
    gamer->shuttles[2].carried_oc = 99;
    deploy_atv(shuttle);
    ShipRecord* flyer = &fleet_craft(21, shuttle->definition_index, "SC-5", 0);
    deploy_atv(flyer);
    EXPECT_EQ(reports(),
              (std::vector<std::string>{"OV" + text("TRANSIT_LAUNCH_NOT_READY"), "OV" + text("TRANSIT_NOT_ON_BOARD"),
                                        text("TRANSIT_ATV_SPACE_DEPLOY")}));

    // Taking a vehicle back: one in use in the shuttle's region.
    record_calls();
    said.clear();
    set_name(&vehicle, "OC-2");
    region_remove_object(&region(SURFACE), &vehicle, 0);
    region_add_object(&region(0), &vehicle, nullptr);
    retrieve_atv(shuttle, -1);
    retrieve_atv(shuttle, 1);
    region_remove_object(&region(0), &vehicle, 0);
    region_add_object(&region(SURFACE), &vehicle, nullptr);
    EXPECT_EQ(reports(), std::vector<std::string>(2, text("TRANSIT_ATV_DISTANT")));
    record_calls();
    said.clear();
    retrieve_atv(shuttle, 1);
    // It docks: carried by the shuttle, its slot free.
    EXPECT_EQ(gamer->shuttles[2].carried_oc, 1);
    EXPECT_EQ(vehicle.slot_state, SLOT_FREE);
    EXPECT_EQ(reports(), std::vector<std::string>{"SC-3 " + text("TRANSIT_RETRIEVED_ATV") + " 2"});
}

TEST_F(SurfaceOperations, TransporterAndFollowers)
{
    DynamicObject* leader = spawn(person, "Leader", 1);
    DynamicObject* first = spawn(person, "First", 1);
    DynamicObject* stray = spawn(person, "Stray", 1);
    DynamicObject* hurt = spawn(person, "Hurt", 1);
    DynamicObject* second = spawn(person, "Second", 1);
    DynamicObject* third = spawn(person, "Third", 1);
    DynamicObject* pad = spawn(tank, "Pad", 1);
    pad->position = Vector3d(7, 8, 9);
    for (DynamicObject* f : {first, hurt, second, third}) f->escorted = leader;
    stray->leader = leader; // a formation slot alone does not make a follower
    hurt->disabled = 1;
    leader->transport_timer_ms = 1234;
    beam_to_position(leader, pad, Vector3d(100, 50, 10));
    EXPECT_EQ(leader->position.x, 97.0) << "3 units short along its forward axis";
    EXPECT_EQ(leader->previous_position.x, 97.0);
    EXPECT_EQ(leader->sweep_start.x, 97.0);
    EXPECT_EQ(leader->orientation.translation.x, 97.0);
    EXPECT_EQ(onfoot_scratch_position.x, 97.0);
    EXPECT_EQ(leader->transport_timer_ms, 0) << "not the player's person";
    EXPECT_EQ(first->transport_timer_ms, 2000);
    EXPECT_EQ(second->transport_timer_ms, 4000);
    EXPECT_EQ(third->transport_timer_ms, 6000);
    EXPECT_EQ(third->attack_offset.z, 9.0);
    EXPECT_EQ(stray->transport_timer_ms, 0);
    EXPECT_EQ(hurt->transport_timer_ms, 0);
    EXPECT_EQ(calls("sound_play").size(), 1u);

    // The player's person waits five minutes before the next use.
    ShipRecord& commander = fleet_craft(FLEET_ON_FOOT, person, "Commander", 1);
    player_object = &commander;
    beam_to_position(&commander, pad, Vector3d(0, 0, 0));
    EXPECT_EQ(commander.transport_timer_ms, 300000);
}

} // namespace
