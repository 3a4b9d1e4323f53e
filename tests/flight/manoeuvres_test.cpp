// The manoeuvre helpers: recovering from drifting backward, take-off, the hover manoeuvres and levelling.
#include "flight/manoeuvres.h"

#include "flight/flight_fixture.h"

#include <cmath>

namespace {

using Manoeuvres = FlightFixture;

TEST_F(Manoeuvres, RecoverForward)
{
    // Ahead: nothing. Backward: braked by ms x 0.003 and pushed along the nose by ms x 0.01.
    DynamicObject* ahead = Make(&fighter);
    ahead->velocity = Vector3d(10, 5, 0);
    recover_forward(ahead, 20);
    ExpectNear(ahead->velocity, Vector3d(10, 5, 0), 0);
    DynamicObject* back = Make(&fighter);
    back->velocity = Vector3d(-100, 0, 0);
    recover_forward(back, 20);
    ExpectNear(back->velocity, Vector3d(-100 * (1 - 0.06) + 0.2, 0, 0), 1e-4);
    DynamicObject* still = Make(&fighter);
    recover_forward(still, 20);
    ExpectNear(still->velocity, Vector3d(0.2, 0, 0), 1e-6);
}

TEST_F(Manoeuvres, TakeOff)
{
    DynamicObject* o = Make(&fighter, Vector3d(), &planet);
    o->on_ground = 1;
    o->nav_mode = NAV_NONE;
    o->radius = 4.0f;
    o->orientation.RotateZ(0x40000000); // facing -y
    take_off(o);
    EXPECT_EQ(o->takeoff_timer_ms, 4000);
    EXPECT_EQ(o->on_ground, 0);
    EXPECT_EQ(o->nav_mode, NAV_FOLLOW);
    ExpectNear(o->velocity, Vector3d(0, -4, 8), 1e-5);

    // Not again while the run lasts, not off the ground, not in space, not for what does not fly.
    ObjectDefinition ground = fighter;
    ground.flags = 0xa0;
    DynamicObject* running = Make(&fighter, Vector3d(), &planet);
    running->on_ground = 1;
    running->takeoff_timer_ms = 10;
    DynamicObject* flying = Make(&fighter, Vector3d(), &planet);
    DynamicObject* in_space = Make(&fighter);
    in_space->on_ground = 1;
    DynamicObject* vehicle = Make(&ground, Vector3d(), &planet);
    vehicle->on_ground = 1;
    for (DynamicObject* n : {running, flying, in_space, vehicle}) {
        take_off(n);
        EXPECT_EQ(n->velocity.Length(), 0.0);
        EXPECT_NE(n->takeoff_timer_ms, 4000);
    }

    // A fleet craft starts its engines and hovers.
    RecordGuard guard(2);
    ShipRecord& record = guard.record;
    record.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    record.definition = &fighter;
    record.region = &planet;
    record.on_ground = 1;
    record.takeoff_timer_ms = 0;
    record.hover_state = 2;
    record.reactor_running = 1;
    record.fuel_reserve = 100;
    record.engines_running = 0;
    take_off(&record);
    EXPECT_EQ(record.hover_state, 1);
    EXPECT_EQ(record.engines_running, 1);
}

TEST_F(Manoeuvres, HoverStep)
{
    struct Case {
        int code;
        Vector3d slide; // per second, in units of a fifth of the speed
        int roll, pitch;
    } cases[] = {
        {1, {-1, 0, 0}, -1, 0}, {2, {1, 0, 0}, 1, 0},  {3, {0, 0, 1}, 0, 1},  {4, {0, 0, -1}, 0, -1},
        {5, {-1, 0, 0}, 0, 0},  {6, {1, 0, 0}, 0, 0},  {7, {0, 0, 1}, 0, 0},  {8, {0, 0, -1}, 0, 0},
        {9, {0, 0, 0}, 1, 0},   {10, {0, 0, 0}, 0, 0}, {0, {0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        DynamicObject* o = Make(&fighter, Vector3d(1, 2, 3));
        o->velocity = Vector3d(0, 500, 0);
        o->hover_command = static_cast<std::uint8_t>(c.code);
        hover_step(o, 0.02f);
        // A fifth of the speed, for 0.02 s: 2 units.
        ExpectNear(own_position, Vector3d(1, 2, 3).Plus(c.slide.Times(2.0f)), 1e-5, std::to_string(c.code).c_str());
        EXPECT_EQ(o->roll_turn > 0 ? 1 : o->roll_turn < 0 ? -1 : 0, c.roll) << c.code;
        EXPECT_EQ(o->pitch_turn > 0 ? 1 : o->pitch_turn < 0 ? -1 : 0, c.pitch) << c.code;
        EXPECT_EQ(o->yaw_turn, 0.0f) << c.code;
    }
}

TEST_F(Manoeuvres, LevelAttitudeAtOnce)
{
    DynamicObject* o = Make(&fighter);
    o->orientation.RotateY(0x08000000); // nose 11.25 degrees up
    o->orientation.RotateX(0x08000000); // and rolled
    o->velocity = Vector3d(100, 0, 0);
    const double nose = Column(o, 0).z, wing = Column(o, 1).z;
    level_attitude(o, 20);
    EXPECT_LT(std::fabs(Column(o, 0).z), std::fabs(nose));
    EXPECT_LT(std::fabs(Column(o, 1).z), std::fabs(wing));
    ExpectNear(o->velocity, Vector3d(50, 0, 0), 0);

    // A fleet craft in flight keeps its speed.
    RecordGuard guard(4);
    ShipRecord& record = guard.record;
    record.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    record.velocity = Vector3d(100, 0, 0);
    record.hover_state = 0;
    level_attitude(&record, 20);
    ExpectNear(record.velocity, Vector3d(100, 0, 0), 0);
}

} // namespace
