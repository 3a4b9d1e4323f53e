// Craft movement: thrust into velocity, integration, the nose-following velocity, fixed installations,
// motion on the ground, the fixed orbit and the steps handed to other places.
#include "support/test_planet.h"
#include "flight/craft_movement.h"

#include "data/anomalies.h"
#include "flight/flight_fixture.h"

#include <cmath>

namespace {

using Movement = FlightFixture;

constexpr std::uint8_t TRAILS_ATTACHED = 0x01;

TEST_F(Movement, ADriftingCraftsVelocityFollowsItsNose)
{
    // The turn itself comes from the sine table, whose sine and cosine of an angle between two steps are
    // taken at neighbouring steps: a turned vector is a little shorter. A craft slower than its approach
    // speed shows that gain alone.
    DynamicObject* slow = Make(&fighter);
    slow->velocity = Vector3d(0, 1000, 0);
    move_craft(slow, 20);
    const double gain = slow->velocity.Length() / 1000.0;
    EXPECT_NEAR(gain, 1.0, 0.001);
    EXPECT_GT(slow->velocity.x, 0.0);

    DynamicObject* o = Make(&fighter);
    o->action = ACTION_DRIFT;
    o->velocity = Vector3d(0, 2400, 0);
    move_craft(o, 20);
    // 2400 x 0.02 along y; then 2000 / 65536 of a turn toward the nose, and the speed above the approach
    // speed loses half that fraction at the top speed: 2400 x (1 - 0.1220703125 x 0.5).
    ExpectNear(own_position, Vector3d(0, 48, 0), 1e-4, "position");
    EXPECT_NEAR(o->velocity.Length() / gain, 2253.515625, 1e-3);
    const double turned = std::atan2(o->velocity.x, o->velocity.y);
    EXPECT_NEAR(turned, 2000.0 / 65536.0 * 2.0 * 3.14159265358979, 0.004); // to a step of the sine table
    EXPECT_NEAR(o->thrust, 2400.0f, 1e-3f);
    EXPECT_EQ(o->status_flags & 0x10, 0x10);

    // A definition whose velocity keeps its course does not turn it at all, and neither does a speed of
    // 0.5 or less.
    ObjectDefinition keeps = fighter;
    keeps.flags |= 0x8000;
    for (auto [def, speed] : {std::pair{&keeps, 2400.0}, std::pair{&fighter, 0.5}}) {
        DynamicObject* k = Make(def);
        k->velocity = Vector3d(0, speed, 0);
        move_craft(k, 20);
        ExpectNear(k->velocity, Vector3d(0, speed, 0), 1e-9);
    }
}

TEST_F(Movement, ThePlayersHoveringCraftFollowsItsNoseOnlyUnderTheAutopilot)
{
    // Hovering by hand, the player's craft keeps the course the hover's keys gave it; under the autopilot
    // (a landing ordered from the hover) its sinking turns toward its nose, as any craft's velocity does.
    RecordGuard guard(1);
    ShipRecord& r = guard.record;
    r.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    r.definition = &fighter;
    r.region = &space;
    r.fleet_slot = 1;
    r.is_fighter = 1;
    r.engine_rating = 100;
    r.nav_mode = NAV_FOLLOW;
    r.hover_state = 1;
    player_object = &r;
    for (std::uint8_t autopilot : {0, 1}) {
        r.automation = autopilot;
        r.orientation.SetIdentity();
        r.velocity = Vector3d(0, 0, -100);
        r.thrust = 0.0f;
        own_position = r.position = Vector3d();
        move_craft(&r, 20);
        if (autopilot) {
            EXPECT_GT(r.velocity.x, 10.0);
            EXPECT_GT(r.velocity.z, -99.0);
        } else {
            ExpectNear(r.velocity, Vector3d(0, 0, -100), 1e-9, "by hand");
        }
    }
}

TEST_F(Movement, ThrustPushAndTrails)
{
    // The thrust adds along the nose; the push adds to one frame's way only.
    DynamicObject* o = Make(&fighter);
    o->orientation.RotateZ(0x40000000); // facing -y
    o->thrust = 100.0f;
    o->push_velocity = Vector3d(0, 0, 50);
    move_craft(o, 20);
    ExpectNear(o->velocity, Vector3d(0, -100, 0), 1e-4, "velocity");
    ExpectNear(own_position, Vector3d(0, -2, 1), 1e-4, "position");
    ExpectNear(o->push_velocity, Vector3d(), 0);

    // At rest without thrust or push nothing moves, and the trails go.
    DynamicObject* r = Make(&fighter, Vector3d(5, 5, 5));
    r->effect_flags = TRAILS_ATTACHED;
    move_craft(r, 20);
    ExpectNear(own_position, Vector3d(5, 5, 5), 0);
    EXPECT_EQ(r->thrust, 0.0f);
    EXPECT_EQ(r->effect_flags & TRAILS_ATTACHED, 0);

    // An inactive object gets no thrust.
    DynamicObject* w = Make(&fighter);
    w->life_state = LIFE_WRECK;
    w->thrust = 100.0f;
    move_craft(w, 20);
    EXPECT_EQ(w->velocity.Length(), 0.0);
}

TEST_F(Movement, OnTheGroundOnlyAlongTheNose)
{
    struct Case {
        const char* what;
        Vector3d velocity;
        float thrust;
        double want; // along the nose
    } cases[] = {
        {"forward", {100, 0, 0}, 30, 130},
        {"sideways counts as forward", {0, 100, 0}, 30, 130},
        {"backward: thrust minus speed", {-100, 0, 0}, 30, -70},
    };
    for (const Case& c : cases) {
        DynamicObject* o = Make(&fighter);
        o->on_ground = 1;
        o->velocity = c.velocity;
        o->thrust = c.thrust;
        move_craft(o, 20);
        ExpectNear(o->velocity, Vector3d(c.want, 0, 0), 1e-4, c.what);
    }
    // Over a planet an object that does not fly moves the same way.
    ObjectDefinition ground = fighter;
    ground.flags = 0xa0;
    DynamicObject* g = Make(&ground, Vector3d(), &planet);
    g->velocity = Vector3d(0, 100, 0);
    move_craft(g, 20);
    ExpectNear(g->velocity, Vector3d(100, 0, 0), 1e-4);
    EXPECT_EQ(g->on_ground, 1); // the ground contact holds what does not fly on the ground
}

TEST_F(Movement, FixedInstallationsWaitForTheFineGrid)
{
    ObjectDefinition station;
    station.kind = 26;
    DynamicObject* o = Make(&station, Vector3d(10, 20, 500), &planet);

    // No terrain loaded: it stays where it is.
    move_craft(o, 20);
    EXPECT_EQ(own_position.z, 500.0);
    EXPECT_EQ(o->map_flags, 0);

    // Placed on the coarse grid, again each frame, until the fine grid answers; then it stays.
    LaidGround ground(100.0);
    test_ground.coarse = true;
    move_craft(o, 20);
    EXPECT_EQ(own_position.z, 100.0);
    EXPECT_EQ(o->position.z, 100.0);
    EXPECT_EQ(o->orientation.translation.z, 100.0);
    EXPECT_EQ(o->map_flags, 1);
    test_ground.height = 110.0f;
    move_craft(o, 20);
    EXPECT_EQ(own_position.z, 110.0);
    ground.Flat(120.0);
    move_craft(o, 20);
    EXPECT_EQ(own_position.z, 120.0);
    EXPECT_EQ(o->map_flags, 3);
    move_craft(o, 20);
    EXPECT_EQ(own_position.z, 120.0);

    // On the ground with bit 0 cleared (it came onto a new map) it is placed once more.
    o->on_ground = 1;
    o->map_flags = 2;
    ground.Flat(130.0);
    move_craft(o, 20);
    EXPECT_EQ(own_position.z, 130.0);
    EXPECT_EQ(o->map_flags, 3);
    move_craft(o, 20);
    EXPECT_EQ(own_position.z, 130.0);
}

TEST_F(Movement, FixedOrbitKeepsItsThrust)
{
    DynamicObject* o = Make(&fighter);
    o->nav_mode = NAV_FIXED_ORBIT;
    o->velocity = Vector3d(7, 7, 7);
    o->thrust = 150.0f;
    move_craft(o, 20);
    ExpectNear(o->velocity, Vector3d(150, 0, 0), 1e-4);
    ExpectNear(own_position, Vector3d(3, 0, 0), 1e-4);
    EXPECT_EQ(o->status_flags & 0x10, 0);
}

TEST_F(Movement, WaterHyperspaceAndPlanetfall)
{
    DynamicObject* boat = Make(&fighter);
    boat->nav_mode = NAV_LISTING;
    boat->velocity = Vector3d(100, 0, 0);
    move_craft(boat, 20);
    // Moved by the water (a craft that does not float is braked to 0.15 of its speed), not by itself.
    EXPECT_NEAR(boat->velocity.x, 15.0, 1e-9);
    EXPECT_NEAR(own_position.x, 15.0 * 0.02, 1e-6);

    // A fleet craft whose jump ends clears its planetfall request (no planet known here: no planetfall).
    Anomaly anomaly;
    anomaly.state = 6;
    RecordGuard guard(3);
    ShipRecord& record = guard.record;
    record.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    record.definition = &fighter;
    record.anomaly = &anomaly;
    record.status_byte = 0x40 | 0x01;
    move_craft(&record, 20);
    EXPECT_TRUE(record.status_flags & 0x10) << "the transit ran";
    EXPECT_EQ(record.status_byte, 0x01);
    EXPECT_EQ(view_sequence_phase, 0);

    EXPECT_FALSE(is_under_tow(boat));
    DynamicObject* tug = Make(&fighter);
    boat->towed_by = tug;
    EXPECT_FALSE(is_under_tow(boat));
    tug->towed = boat;
    EXPECT_TRUE(is_under_tow(boat));
}

} // namespace
