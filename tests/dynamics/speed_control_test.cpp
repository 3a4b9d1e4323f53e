// The speed control of computer-steered objects.
#include "support/test_planet.h"
#include "dynamics/speed_control.h"

#include "commands/menus.h"
#include "core/angles.h"
#include "data/anomalies.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "support/call_log.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct SpeedControl : ::testing::Test {
    ObjectDefinition craft; // a cruiser with a jump drive
    Region space, planet;
    DynamicObject o, goal;

    SpeedControl()
    {
        fill_sine_table();
        craft.kind = 23;
        craft.flags = 0xa0;
        craft.acceleration = 0.5f;
        craft.max_speed = 2000;
        craft.approach_speed = 1000;
        craft.arrival_distance = 100;
        craft.jump_time = 8000;
        planet.planet_surface = 1;
        for (DynamicObject* d : {&o, &goal}) {
            d->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
            d->definition = &craft;
            d->region = &space;
            d->engine_rating = 100;
            d->nav_mode = NAV_FOLLOW;
        }
        o.radius = 100;
        goal.radius = 300;
        own_position = Vector3d();
        steer_point = Vector3d(1, 0, 0); // ahead
        open_menu_count = 0;
        logged_calls().clear();
        call_logging = true;
    }
    ~SpeedControl() override
    {
        call_logging = false;
        logged_calls().clear();
        open_menu_count = 0;
        anomalies_free(&space);
    }
};

TEST_F(SpeedControl, JumpsAreTriedFarAwayWithEnginesAtThreeQuarters)
{
    // Radii 100 and 300: c = 1100, a jump beyond 375000; radii 1000 and 1000: c capped at 2000, 420000.
    // The goal is not the navigation goal, so every try is refused: 1000 ms until the next one.
    struct Case {
        float radius, goal_radius, distance;
        int engines;
        bool tries;
    } cases[] = {
        {100, 300, 375001, 75, true},   {100, 300, 375000, 75, false},   {100, 300, 375001, 74, false},
        {1000, 1000, 420001, 100, true}, {1000, 1000, 420000, 100, false},
    };
    for (const Case& c : cases) {
        o.radius = c.radius;
        goal.radius = c.goal_radius;
        o.goal_distance = c.distance;
        o.engine_rating = static_cast<std::uint8_t>(c.engines);
        o.jump_ms = 0;
        update_speed(&o, &goal, 20);
        EXPECT_EQ(o.jump_ms, c.tries ? 1000 : 0) << c.distance << " " << c.engines;
    }
    EXPECT_EQ(space.anomalies, nullptr);
    // Not while the next try waits, not on a planet surface, not for kinds up to 19 but 12.
    o.engine_rating = 100;
    o.goal_distance = 500000;
    o.jump_ms = 500;
    update_speed(&o, &goal, 20);
    EXPECT_EQ(o.jump_ms, 500);
    o.jump_ms = 0;
    o.region = &planet;
    update_speed(&o, &goal, 20);
    o.region = &space;
    craft.kind = 19;
    update_speed(&o, &goal, 20);
    EXPECT_EQ(o.jump_ms, 0);
    craft.kind = 12;
    update_speed(&o, &goal, 20);
    EXPECT_EQ(o.jump_ms, 1000);
    update_speed(&o, &goal, 20);
    EXPECT_EQ(o.jump_ms, 1000) << "the refused try waits";
}

TEST_F(SpeedControl, AJumpOpensAnAnomalyThatGrowsSlowerOnWeakEngines)
{
    // The goal far away is the navigation goal: the jump is possible.
    o.target = &goal;
    goal.position = Vector3d(2000000, 0, 0);
    o.goal_distance = 2000000;
    o.engine_rating = 80;
    o.thrust = 55;
    update_speed(&o, &goal, 20);
    ASSERT_NE(o.anomaly_link, nullptr);
    EXPECT_EQ(space.anomalies, o.anomaly_link);
    EXPECT_EQ(o.anomaly_link->duration_ms, 10000); // 8000 x 100 / 80
    EXPECT_EQ(o.anomaly_link->state, ANOMALY_NEW);
    EXPECT_EQ(o.jump_ms, 0);
    EXPECT_EQ(o.thrust, 55.0f) << "nothing more this frame";
    anomalies_free(&space);
    o.anomaly_link = nullptr;

    // The growth time: jump time x 100 / (engines x tow / 100), the divisor at least 25.
    struct Case {
        int jump_time, engines, tow, duration;
    } cases[] = {{8000, 100, 100, 8000}, {8000, 75, 100, 10666}, {8000, 75, 30, 32000}, {8000, 24, 100, 32000},
                 {0, 100, 100, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(hyperjump_duration_ms(c.jump_time, c.engines, c.tow), c.duration) << c.engines << " " << c.tow;
}

TEST_F(SpeedControl, TheChangeOfSpeedTowardTheWantedSpeed)
{
    // Near the point the approach speed, far from it the top speed; the change is the difference times
    // engines x tow x acceleration / 10000, and replaces the thrust.
    struct Case {
        const char* what;
        float distance;
        int engines;
        float speed, want;
    } cases[] = {
        {"near: approach speed", 500, 100, 400, (1000 - 400) * 0.5f},
        {"far: top speed", 1e5f, 100, 400, (2000 - 400) * 0.5f},
        {"half way", 1000 + 1000, 100, 0, 1500 * 0.5f},
        {"engines 24: stop", 1e5f, 24, 400, (0 - 400) * 0.24f * 0.5f},
    };
    for (const Case& c : cases) {
        o.goal_distance = c.distance;
        o.engine_rating = static_cast<std::uint8_t>(c.engines);
        o.thrust = c.speed;
        o.status_flags = 0x10;
        update_speed(&o, nullptr, 20);
        EXPECT_NEAR(o.thrust, c.want, 0.01f) << c.what;
        EXPECT_EQ(o.status_flags & 0x10, 0) << c.what;
    }

    // A dynamic goal raises the approach speed to 1.2 times its speed.
    o.engine_rating = 100;
    o.goal_distance = 500;
    o.thrust = 0;
    goal.velocity = Vector3d(0, 1500, 0);
    update_speed(&o, &goal, 20);
    EXPECT_NEAR(o.thrust, 1800 * 0.5f, 0.01f);

    // The point behind: the speed is left for the turn. Paused, or another navigation mode: nothing.
    steer_point = Vector3d(-1, 0, 0);
    o.thrust = 123;
    update_speed(&o, &goal, 20);
    EXPECT_EQ(o.thrust, 123.0f);
    steer_point = Vector3d(1, 0, 0);
    open_menu_count = 1;
    update_speed(&o, &goal, 20);
    EXPECT_EQ(o.thrust, 123.0f);
    open_menu_count = 0;
    o.nav_mode = NAV_YAW_ALIGN;
    update_speed(&o, &goal, 20);
    EXPECT_EQ(o.thrust, 123.0f);
}

TEST_F(SpeedControl, NoThrustGivesNoSpeedRatherThanNotANumber)
{
    // A top speed of 0 (no thrust at all, or too little at low engine and tow percentages) would divide by
    // zero: the wanted speed is 0.
    for (int thrust : {0, 3}) {
        craft.max_speed = thrust;
        o.engine_rating = 25;
        o.goal_distance = 5000;
        o.thrust = 10;
        update_speed(&o, nullptr, 20);
        EXPECT_TRUE(std::isfinite(o.thrust)) << thrust;
        EXPECT_NEAR(o.thrust, -10 * 0.25f * 0.5f, 1e-4f) << thrust;
    }
}

TEST_F(SpeedControl, LowOverAPlanetIsSlower)
{
    // 1000 above the ground: two thirds; below 500: a third.
    o.region = &planet;
    LaidGround ground(0.0);
    o.goal_distance = 1e6f;
    for (auto [height, scale] : {std::pair{1000.0, 2.0f / 3.0f}, std::pair{200.0, 1.0f / 3.0f},
                                 std::pair{2000.0, 1.0f}}) {
        o.position.z = height;
        o.thrust = 0;
        update_speed(&o, nullptr, 20);
        EXPECT_NEAR(o.thrust, 2000 * scale * 0.5f, 0.01f) << height;
    }
}

} // namespace
