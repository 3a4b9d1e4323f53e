// Hyperspace anomalies: the end points of a jump, when a jump is possible, and the frame's step.
#include "data/anomalies.h"

#include "core/game_random.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

struct Anomalies : ::testing::Test {
    Region region;
    ObjectDefinition definition;
    DynamicObject o, goal;

    Anomalies()
    {
        definition.jump_pause_ms = 3000;
        for (DynamicObject* d : {&o, &goal}) {
            d->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
            d->region = &region;
            d->definition = &definition;
        }
        o.radius = 100;
        o.target = &goal;
    }
    ~Anomalies() override { anomalies_free(&region); }
    void GoalAt(double distance, float radius)
    {
        goal.position = Vector3d(distance, 0, 0);
        goal.radius = radius;
    }
};

TEST_F(Anomalies, EndPointsNearTheObjectAndShortOfItsGoal)
{
    // A large goal: the exit lies its radius + 150000 short of the centre, without a random draw.
    GoalAt(2000000, 250000);
    game_srand(7);
    const int first_draw = game_rand();
    game_srand(7);
    JumpPoints p = anomaly_jump_points(&o);
    EXPECT_EQ(game_rand(), first_draw);
    EXPECT_NEAR(p.exit.x, 1600000, 1.0);
    EXPECT_NEAR(p.exit.y, 0, 1e-6);
    EXPECT_NEAR(p.entry.x, 500, 1e-3); // five radii ahead
    EXPECT_NEAR(p.entry.y, 0, 1e-6);

    // A small goal: five of its radii (at most 20000) short, plus one to two radii of the jumping object.
    for (float radius : {30000.0f, 15000.0f}) {
        GoalAt(2000000, radius);
        for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
            game_srand(seed);
            p = anomaly_jump_points(&o);
            const double short_of = 5.0 * std::min(radius, 20000.0f);
            const double offset = p.exit.Minus(Vector3d(2000000 - short_of, 0, 0)).Length();
            EXPECT_GE(offset, 100 - 1e-3) << radius << " " << seed;
            EXPECT_LE(offset, 200) << radius << " " << seed;
        }
    }

    // Off the axis, and toward the exit of the anomaly the goal is travelling in.
    goal.position = Vector3d(0, 3000000, 4000000);
    goal.radius = 250000;
    p = anomaly_jump_points(&o);
    EXPECT_NEAR(p.entry.y, 300, 1e-3);
    EXPECT_NEAR(p.entry.z, 400, 1e-3);
    Anomaly* travelled = anomaly_create(&region, 1000);
    travelled->exit_point = Vector3d(-3000000, 0, 0);
    goal.anomaly_link = travelled;
    EXPECT_NEAR(anomaly_jump_points(&o).goal.y, 3000000, 1e-6) << "a new anomaly has no points yet";
    travelled->state = ANOMALY_GROWING;
    p = anomaly_jump_points(&o);
    EXPECT_NEAR(p.goal.x, -3000000, 1e-6);
    EXPECT_NEAR(p.entry.x, -500, 1e-3);
    goal.anomaly_link = nullptr;

    // anomaly_set_endpoints stores them while the anomaly is new, and only then.
    GoalAt(2000000, 250000);
    Anomaly* jump = anomaly_create(&region, 500);
    anomaly_set_endpoints(jump, &o);
    EXPECT_NEAR(jump->exit_point.x, 1600000, 1.0);
    jump->state = ANOMALY_GROWING;
    GoalAt(5000000, 250000);
    anomaly_set_endpoints(jump, &o);
    EXPECT_NEAR(jump->exit_point.x, 1600000, 1.0);
}

TEST_F(Anomalies, AJumpMustGainMoreThan800000)
{
    // Exit 400000 from the goal: the object must be more than 1200000 away.
    struct Case {
        double distance;
        bool possible;
    } cases[] = {{1199999, false}, {1200001, true}, {5000000, true}};
    for (const Case& c : cases) {
        GoalAt(c.distance, 250000);
        EXPECT_EQ(anomaly_jump_possible(&o), c.possible) << c.distance;
    }
    // Never from a planet surface, nor riding on another object.
    Region planet;
    planet.planet_surface = 1;
    o.region = goal.region = &planet;
    EXPECT_FALSE(anomaly_jump_possible(&o));
    o.region = goal.region = &region;
    o.attached_to = &goal;
    EXPECT_FALSE(anomaly_jump_possible(&o));
}

TEST_F(Anomalies, TheFrameStepOpensGrowingAnomaliesAndRemovesFinishedOnes)
{
    Anomaly* removed = anomaly_create(&region, 0);
    Anomaly* open = anomaly_create(&region, 1000);
    Anomaly* slow = anomaly_create(&region, INT_MAX);
    Anomaly* growing = anomaly_create(&region, 1000);
    growing->state = slow->state = ANOMALY_GROWING;
    growing->timer_ms = 900;
    slow->timer_ms = INT_MAX - 100;
    open->state = ANOMALY_OPEN;
    open->timer_ms = 1000;
    removed->state = ANOMALY_REMOVE;

    // Travellers: two in the removed anomaly (one still waiting for its next jump), one in another.
    DynamicObject a, b, c;
    for (DynamicObject* d : {&a, &b, &c}) {
        d->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        d->region = &region;
        d->definition = &definition;
    }
    region.objects = &a;
    a.next = &b;
    b.next = &c;
    a.anomaly_link = b.anomaly_link = removed;
    b.jump_ms = 500;
    c.anomaly_link = open;

    anomaly_update(&region, 250);
    EXPECT_EQ(growing->timer_ms, 1000) << "ends at exactly the duration";
    EXPECT_EQ(growing->state, ANOMALY_OPEN);
    EXPECT_EQ(slow->timer_ms, INT_MAX) << "no overflow near the largest duration";
    EXPECT_EQ(slow->state, ANOMALY_OPEN);
    EXPECT_EQ(open->timer_ms, 1000);

    EXPECT_EQ(region.anomalies, growing);
    EXPECT_EQ(growing->next, slow);
    EXPECT_EQ(slow->next, open);
    EXPECT_EQ(open->next, nullptr);
    EXPECT_EQ(a.anomaly_link, nullptr);
    EXPECT_EQ(a.jump_ms, 3000) << "the pause after leaving hyperspace";
    EXPECT_EQ(b.anomaly_link, nullptr);
    EXPECT_EQ(b.jump_ms, 500);
    EXPECT_EQ(c.anomaly_link, open);

    // A growing anomaly short of its duration keeps growing.
    growing->state = ANOMALY_GROWING;
    growing->timer_ms = 0;
    anomaly_update(&region, 250);
    EXPECT_EQ(growing->timer_ms, 250);
    EXPECT_EQ(growing->state, ANOMALY_GROWING);
    region.objects = nullptr;
}

} // namespace
