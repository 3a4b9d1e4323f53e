// Steering: the eased turns, the navigation modes a steer point leads to, and the fixed orbit.
#include "flight/steering.h"

#include "flight/flight_fixture.h"

#include <climits>
#include <cmath>

namespace {

using Steering = FlightFixture;

TEST_F(Steering, SmoothTurnRateEasesTowardTheLimitedDemand)
{
    constexpr float per_degree = 11930464.0f;
    struct Case {
        const char* what;
        int angle, sign, engines;
        float start, performance, cap;
        int divisor;
        float want;
    } cases[] = {
        // 1024 x 0.02 / 2 = 10.24 degrees demanded, capped by 60 deg/s x 0.02 s.
        {"capped by the performance", 1024, 1, 100, 0, 60, 75, 2, 1.2f * per_degree * 0.25f},
        {"the other way", 1024, -1, 100, 0, 60, 75, 2, -1.2f * per_degree * 0.25f},
        {"cap 0 is the performance", 1024, 1, 100, 0, 60, 0, 4, 1.2f * per_degree * 0.25f},
        {"a cap below the performance", 1024, 1, 100, 0, 60, 0.5f, 2, 0.5f * per_degree * 0.25f},
        {"below the cap", 10, 1, 100, 0, 60, 75, 2, 0.1f * per_degree * 0.25f},
        {"dead engines turn at a fifth", 1024, 1, 0, 0, 60, 75, 2, 0.24f * per_degree * 0.25f},
        {"performance 0 only decays", 1024, 1, 100, 1000, 0, 75, 2, 750},
        {"a quarter of the way from the last turn", 1024, 1, 100, 4000000, 60, 75, 2,
         4000000 + (1.2f * per_degree - 4000000) * 0.25f},
    };
    for (const Case& c : cases) {
        DynamicObject* o = Make(&fighter);
        o->engine_rating = static_cast<std::uint8_t>(c.engines);
        float turn = c.start;
        const float got = smooth_turn_rate(o, c.angle, c.sign, &turn, c.performance, 0.02f, c.cap, c.divisor);
        EXPECT_NEAR(got, c.want, std::fabs(c.want) * 1e-5 + 1e-3) << c.what;
        EXPECT_EQ(turn, got) << c.what;
    }

    // The angle of a turn is truncated toward zero and saturates.
    EXPECT_EQ(eased_turn_angle(-1.9f), 0xffffffffu);
    EXPECT_EQ(eased_turn_angle(1.9f), 1u);
    EXPECT_EQ(eased_turn_angle(3e9f), static_cast<std::uint32_t>(INT32_MAX));
    EXPECT_EQ(eased_turn_angle(-3e9f), static_cast<std::uint32_t>(INT32_MIN));
}

// One steering step of a flying craft with the identity orientation at the origin toward a steer point.
TEST_F(Steering, SteerPointsLeadThroughTheNavigationModes)
{
    ObjectDefinition slow_roll = fighter; // yaws faster than it rolls
    slow_roll.roll_rate = 40;
    ObjectDefinition roll_20 = fighter;
    roll_20.roll_rate = 20;
    ObjectDefinition yaw_20 = fighter;
    yaw_20.yaw_rate = 20;
    yaw_20.roll_rate = 10;
    ObjectDefinition carrier = fighter;
    carrier.kind = 19;
    ObjectDefinition shuttle = fighter;
    shuttle.kind = 20;
    ObjectDefinition ground = fighter; // does not fly
    ground.flags = 0xa0;
    ObjectDefinition ground_slow = ground;
    ground_slow.yaw_rate = 20;

    struct Case {
        const char* what;
        ObjectDefinition* def;
        std::uint8_t mode;
        Vector3d point;
        std::uint8_t want;
        bool turns;
        std::uint8_t action = ACTION_PURSUE;
        bool on_planet = false;
    } cases[] = {
        {"exactly behind: yaw align, then roll align", &fighter, NAV_FOLLOW, {-1000, 0, 0}, NAV_ROLL_ALIGN, false},
        {"exactly behind: no action test", &fighter, NAV_FOLLOW, {-1000, 0, 0}, NAV_ROLL_ALIGN, false, ACTION_LAND},
        {"exactly behind, rolls slower than it yaws", &slow_roll, NAV_FOLLOW, {-1000, 0, 0}, NAV_YAW_ALIGN, false},
        {"exactly behind over a planet: no roll align", &fighter, NAV_FOLLOW, {-1000, 0, 0}, NAV_YAW_ALIGN, false,
         ACTION_PURSUE, true},
        {"behind", &fighter, NAV_FOLLOW, {-1000, 100, 0}, NAV_ROLL_ALIGN, false},
        {"behind while landing", &fighter, NAV_FOLLOW, {-1000, 100, 0}, NAV_YAW_ALIGN, false, ACTION_LAND},
        {"far off the nose, above", &slow_roll, NAV_FOLLOW, {100, 0, 1000}, NAV_PITCH_ALIGN, false},
        {"far off the nose, above, then roll", &fighter, NAV_FOLLOW, {100, 0, 1000}, NAV_ROLL_ALIGN, false},
        {"far off the nose, above, over a planet", &slow_roll, NAV_FOLLOW, {100, 0, 1000}, NAV_YAW_ALIGN, false,
         ACTION_PURSUE, true},
        {"far off the nose, to the side", &slow_roll, NAV_FOLLOW, {100, 1000, 0}, NAV_YAW_ALIGN, false},
        {"ahead: pitch and yaw", &fighter, NAV_FOLLOW, {1000, 100, 50}, NAV_FOLLOW, true},
        {"pitch aligned", &fighter, NAV_PITCH_ALIGN, {1000, 0, 0}, NAV_FOLLOW, false},
        {"pitch not aligned", &fighter, NAV_PITCH_ALIGN, {0, 0, 1000}, NAV_PITCH_ALIGN, true},
        {"pitch align of a personnel carrier", &carrier, NAV_PITCH_ALIGN, {0, 0, 1000}, NAV_YAW_ALIGN, false},
        {"pitch align of what does not fly", &ground, NAV_PITCH_ALIGN, {0, 0, 1000}, NAV_YAW_ALIGN, false},
        {"pitch align of a shuttle over a planet", &shuttle, NAV_PITCH_ALIGN, {0, 0, 1000}, NAV_YAW_ALIGN, false,
         ACTION_PURSUE, true},
        {"pitch align of a shuttle leaving a planet", &shuttle, NAV_PITCH_ALIGN, {0, 0, 1000}, NAV_PITCH_ALIGN, true,
         ACTION_LEAVE_PLANET, true},
        // Roll angle about 10 and 20 (the point 0.01 and 0.02 off straight up).
        {"roll aligned", &fighter, NAV_ROLL_ALIGN, {0, 10, 1000}, NAV_PITCH_ALIGN, false},
        {"roll 20 above threshold 16", &fighter, NAV_ROLL_ALIGN, {0, 20, 1000}, NAV_ROLL_ALIGN, true},
        {"roll 20 within threshold 32", &roll_20, NAV_ROLL_ALIGN, {0, 20, 1000}, NAV_PITCH_ALIGN, false},
        {"roll align of a personnel carrier", &carrier, NAV_ROLL_ALIGN, {0, 20, 1000}, NAV_YAW_ALIGN, false},
        // Yaw angle about 15.
        {"yaw 15 above threshold 10", &fighter, NAV_YAW_ALIGN, {1000, -15, 0}, NAV_YAW_ALIGN, true},
        {"yaw 15 within threshold 20", &yaw_20, NAV_YAW_ALIGN, {1000, -15, 0}, NAV_FOLLOW, false},
        {"yaw aligned", &fighter, NAV_YAW_ALIGN, {1000, -5, 0}, NAV_FOLLOW, false},
        {"yaw align behind, pitch over 40", &fighter, NAV_YAW_ALIGN, {-1000, 100, 1000}, NAV_PITCH_ALIGN, true},
        {"yaw align behind, landing", &fighter, NAV_YAW_ALIGN, {-1000, 100, 1000}, NAV_YAW_ALIGN, true, ACTION_LAND},
        // Yaw angle about 10: above threshold 8 at a yaw rate over 20, within 20 at 20.
        {"not flying: yaw 10 above threshold 8", &ground, NAV_FOLLOW, {1000, -10, 0}, NAV_FOLLOW, true},
        {"not flying: yaw 10 within threshold 20", &ground_slow, NAV_FOLLOW, {1000, -10, 0}, NAV_FOLLOW, false},
        {"not flying, behind", &ground, NAV_FOLLOW, {-1000, -10, 0}, NAV_FOLLOW, true},
    };
    for (const Case& c : cases) {
        DynamicObject* o = Make(c.def, Vector3d(), c.on_planet ? &planet : &space);
        o->nav_mode = c.mode;
        o->action = c.action;
        steer_point = c.point;
        steer_craft(o, 0.02f);
        EXPECT_EQ(o->nav_mode, c.want) << c.what;
        const bool turned = o->pitch_turn != 0.0f || o->roll_turn != 0.0f || o->yaw_turn != 0.0f;
        EXPECT_EQ(turned, c.turns) << c.what;
        if (!c.turns) {
            EXPECT_FALSE(o->orientation.changed) << c.what;
        }
    }
}

TEST_F(Steering, TurnsGoTheRightWay)
{
    // Ahead, up and to the left: the nose comes up (positive pitch) and left (negative yaw).
    DynamicObject* o = Make(&fighter);
    steer_point = Vector3d(1000, 100, 50);
    steer_craft(o, 0.02f);
    EXPECT_GT(o->pitch_turn, 0.0f);
    EXPECT_LT(o->yaw_turn, 0.0f);
    EXPECT_GT(Column(o, 0).z, 0.0);
    EXPECT_GT(Column(o, 0).y, 0.0);

    // Rolling to put a point above and to the left overhead turns the up axis toward it.
    DynamicObject* r = Make(&fighter);
    r->nav_mode = NAV_ROLL_ALIGN;
    steer_point = Vector3d(0, 1000, 1000);
    steer_craft(r, 0.02f);
    EXPECT_GT(Column(r, 2).y, 0.0);

    // A rolled craft in FOLLOW levels its wings (its steer point 500 or more away, where the goal's own
    // attitude does not count; here the goal is the craft itself); one that does not fly never rolls.
    ObjectDefinition ground = fighter;
    ground.flags = 0xa0;
    for (ObjectDefinition* def : {&fighter, &ground}) {
        DynamicObject* w = Make(def);
        w->orientation.RotateX(0x10000000); // 22.5 degrees
        w->goal_distance = 1000.0f;
        const double before = Column(w, 1).z;
        steer_point = Vector3d(1000, 0, 0);
        steer_craft(w, 0.02f);
        if (def == &fighter) {
            EXPECT_LT(std::fabs(Column(w, 1).z), std::fabs(before));
        } else {
            EXPECT_EQ(w->roll_turn, 0.0f);
        }
    }
    // Close to its point a craft without a goal keeps its own attitude.
    DynamicObject* idle = Make(&fighter);
    idle->orientation.RotateX(0x10000000);
    idle->goal_distance = 100.0f;
    steer_point = Vector3d(1000, 0, 0);
    steer_craft(idle, 0.02f);
    EXPECT_EQ(idle->roll_turn, 0.0f);

    // The eased turns persist while their axis is not steered.
    DynamicObject* p = Make(&fighter);
    p->yaw_turn = 5000000.0f;
    p->nav_mode = NAV_PITCH_ALIGN;
    steer_point = Vector3d(0, 0, 1000);
    steer_craft(p, 0.02f);
    EXPECT_EQ(p->yaw_turn, 5000000.0f);
}

TEST_F(Steering, AvoidancePathAndAvoidanceTurn)
{
    // AVOID COLLISION TURN ends in AVOID COLLISION once it faces away from the avoid vector's side.
    DynamicObject* a = Make(&fighter);
    a->nav_mode = NAV_AVOID_COLLISION_TURN;
    a->avoid_vector = Vector3d(1, 0, 0);
    steer_craft(a, 0.02f);
    EXPECT_EQ(a->nav_mode, NAV_AVOID_COLLISION);
    DynamicObject* b = Make(&fighter);
    b->nav_mode = NAV_AVOID_COLLISION_TURN;
    b->avoid_vector = Vector3d(0, 1, 0);
    steer_craft(b, 0.02f);
    EXPECT_EQ(b->nav_mode, NAV_AVOID_COLLISION_TURN);
    EXPECT_NE(b->yaw_turn, 0.0f);

    // AVOID FOLLOW: a far point becomes the steer point (the turn of this frame still aims at the point
    // the tactical step gave); a near one is passed; the last one passed (or no path) ends in FOLLOW.
    DynamicObject* c = Make(&fighter);
    c->nav_mode = NAV_AVOID_FOLLOW;
    c->pa = new PathPoint[2];
    c->pa_count = 2;
    c->pa[0].position = Vector3d(30, 0, 0); // within 5 radii
    c->pa[1].position = Vector3d(500, 0, 0);
    steer_point = Vector3d(900, 0, 0);
    steer_craft(c, 0.02f);
    EXPECT_EQ(c->pa_index, 1);
    EXPECT_EQ(c->nav_mode, NAV_AVOID_FOLLOW);
    ExpectNear(steer_point, Vector3d(500, 0, 0), 0);
    own_position = Vector3d(480, 0, 0);
    steer_craft(c, 0.02f);
    EXPECT_EQ(c->nav_mode, NAV_FOLLOW);
    DynamicObject* d = Make(&fighter);
    d->nav_mode = NAV_AVOID_FOLLOW;
    steer_craft(d, 0.02f);
    EXPECT_EQ(d->nav_mode, NAV_FOLLOW);
}

TEST_F(Steering, FixedOrbit)
{
    DynamicObject* centre = Make(&fighter, Vector3d(0, 0, 0));
    DynamicObject* o = Make(&fighter, Vector3d(1000, 0, 0));
    o->nav_mode = NAV_FIXED_ORBIT;
    o->orbit_center = centre;
    o->orbit_radius = 1000;
    o->thrust = 500.0f;
    o->status_flags = 0x10;
    steer_craft(o, 0.02f);
    // Facing along the orbit (world up x inward), up toward the centre; 10 units along the orbit, and the
    // velocity is that motion per second.
    ExpectNear(Column(o, 0), Vector3d(0, -1, 0), 1e-6, "forward");
    ExpectNear(Column(o, 2), Vector3d(-1, 0, 0), 1e-6, "up");
    ExpectNear(own_position, Vector3d(1000, -10, 0), 1e-3, "position");
    ExpectNear(o->velocity, Vector3d(0, -500, 0), 0.1, "velocity");
    EXPECT_EQ(o->status_flags & 0x10, 0);

    // Off the radius it is pulled back toward it.
    own_position = Vector3d(1100, 0, 0);
    steer_craft(o, 0.02f);
    EXPECT_NEAR(own_position.x, 1098.0, 1e-3);

    // Without a centre the craft halts and leaves the orbit.
    o->orbit_center = nullptr;
    steer_craft(o, 0.02f);
    EXPECT_EQ(o->nav_mode, NAV_NONE);
}

TEST_F(Steering, WhatIsNotSteered)
{
    DynamicObject* dead = Make(&fighter);
    dead->life_state = LIFE_DEAD;
    DynamicObject* afloat = Make(&fighter);
    afloat->nav_mode = NAV_FLOATING;
    DynamicObject* seabed = Make(&fighter);
    seabed->nav_mode = NAV_ON_SEABED;
    steer_point = Vector3d(-1000, 300, 0);
    for (DynamicObject* o : {dead, afloat, seabed}) {
        const std::uint8_t mode = o->nav_mode;
        steer_craft(o, 0.02f);
        EXPECT_EQ(o->nav_mode, mode);
        EXPECT_FALSE(o->orientation.changed);
    }

    // The player's craft during a view sequence, except in phase 5.
    RecordGuard guard(5);
    ShipRecord& record = guard.record;
    record.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    record.definition = &fighter;
    record.nav_mode = NAV_FOLLOW;
    player_object = &record;
    view_sequence_phase = 3;
    steer_craft(&record, 0.02f);
    EXPECT_EQ(record.nav_mode, NAV_FOLLOW);
    view_sequence_phase = 5;
    steer_craft(&record, 0.02f);
    EXPECT_EQ(record.nav_mode, NAV_ROLL_ALIGN);
}

} // namespace
