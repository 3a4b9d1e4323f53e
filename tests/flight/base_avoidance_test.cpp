// Objects in space kept clear of the large bases of their region: pushed out to the resting shell,
// drawn in from the outer shell, put back outside from deep within, and let through to their own goal.
#include "flight/base_avoidance.h"

#include "data/anomalies.h"
#include "flight/flight_fixture.h"

#include <cmath>

namespace {

constexpr double R = 1000.0; // the base's radius
constexpr double r = 10.0;   // the craft's
constexpr double OUTER = R + 200000 + r, RESTING = R + 100000 + r, HARD = R + 55000 + r;

struct Bases : FlightFixture {
    RegionContent contents[3];
    DynamicObject* base = nullptr;
    DynamicObject* craft = nullptr;

    Bases()
    {
        frame_ms = 1000; // one second: the moves read as rates
        base = Make(&fighter, Vector3d(5000, -2000, 300));
        base->radius = static_cast<float>(R);
        base->life_state = LIFE_ACTIVE;
        contents[1].type = 2;
        contents[1].object = base;
        space.contents = contents;
        space.content_count = 3;
        craft = Make(&fighter);
        craft->life_state = LIFE_ACTIVE;
        craft->radius = static_cast<float>(r);
    }
    ~Bases() override
    {
        space.contents = nullptr;
        space.content_count = 0;
        frame_ms = 20;
    }

    // Puts the craft at `distance` from the base's centre along `direction` (a unit vector) and runs the
    // step; the move it made.
    Vector3d Run(double distance, Vector3d direction = Vector3d(0.6, 0.8, 0), double speed = 0.0)
    {
        const Vector3d at = base->position.Plus(Vector3d(direction.x * distance, direction.y * distance,
                                                         direction.z * distance));
        craft->position = craft->orientation.translation = at;
        craft->velocity = Vector3d(0, 0, speed);
        own_position = at;
        keep_clear_of_bases(craft);
        return own_position.Minus(at);
    }
};

TEST_F(Bases, PushedOutAndDrawnIn)
{
    struct Case {
        const char* what;
        double distance, speed;
        double move; // along the line from the base outward
    } cases[] = {
        {"at rest on the resting shell", RESTING, 0, 0},
        {"midway in: pushed out", (RESTING + HARD) / 2, 0, 250},
        {"midway in, moving: faster", (RESTING + HARD) / 2, 1000, 275},
        {"just inside the resting shell", RESTING - 1, 0, 10000 * (1.0 / (RESTING - HARD)) * 0.05},
        {"midway out: drawn in", (RESTING + OUTER) / 2, 0, -25},
        {"at the outer reach", OUTER, 0, 0},
        {"beyond it", OUTER + 5000, 0, 0},
    };
    const Vector3d n(0.6, 0.8, 0);
    for (const Case& c : cases) {
        const Vector3d moved = Run(c.distance, n, c.speed);
        ExpectNear(moved, Vector3d(n.x * c.move, n.y * c.move, 0), 1e-4, c.what);
    }
}

TEST_F(Bases, PlacedOutsideFromDeepWithin)
{
    struct Case {
        const char* what;
        double distance;
        Vector3d direction, placed;
    } cases[] = {
        {"inside the hard limit", HARD - 1, Vector3d(0.6, 0.8, 0), Vector3d(0.6, 0.8, 0)},
        {"near the centre", 3, Vector3d(0, 0, -1), Vector3d(0, 0, -1)},
        {"at the very centre: along +x", 0, Vector3d(0.6, 0.8, 0), Vector3d(1, 0, 0)},
    };
    for (const Case& c : cases) {
        Run(c.distance, c.direction);
        const double k = HARD * 1.01;
        ExpectNear(own_position, base->position.Plus(Vector3d(c.placed.x * k, c.placed.y * k, c.placed.z * k)),
                   0.01, c.what);
    }
}

// The base a craft heads for lets it through; another base in reach still acts, and only the first in
// content order does.
TEST_F(Bases, GoalBaseLetsThrough)
{
    craft->target = base;
    EXPECT_NEAR(Run(HARD - 1).Length(), 0.0, 0.0);

    DynamicObject* second = Make(&fighter, base->position.Plus(Vector3d(0, 0, 2 * RESTING)));
    second->radius = static_cast<float>(R);
    contents[2].type = 3;
    contents[2].object = second;
    // Midway between the second base's resting shell and its outer reach, straight above the first.
    const double above = 2 * RESTING + (RESTING + OUTER) / 2;
    const Vector3d moved = Run(above, Vector3d(0, 0, 1));
    ExpectNear(moved, Vector3d(0, 0, -25), 1e-4, "drawn toward the second base");

    craft->target = nullptr;
    contents[0].type = 1;
    contents[0].object = second;
    ExpectNear(Run((RESTING + HARD) / 2, Vector3d(1, 0, 0)), Vector3d(250, 0, 0), 1e-4, "the first base in order");
}

TEST_F(Bases, NeverMoved)
{
    Anomaly anomaly;
    DynamicObject* tower = Make(&fighter);
    RecordGuard guard(20);
    struct Case {
        const char* what;
        void (*set)(DynamicObject* craft, DynamicObject* tower, Anomaly* anomaly, bool on);
    } cases[] = {
        {"travelling through an anomaly",
         [](DynamicObject* c, DynamicObject*, Anomaly* a, bool on) { c->anomaly = on ? a : nullptr; }},
        {"under tow",
         [](DynamicObject* c, DynamicObject* t, Anomaly*, bool on) {
             c->towed_by = on ? t : nullptr;
             t->towed = on ? c : nullptr;
         }},
        {"in a fixed orbit",
         [](DynamicObject* c, DynamicObject* t, Anomaly*, bool on) { c->orbit_center = on ? t : nullptr; }},
        {"resting on another",
         [](DynamicObject* c, DynamicObject* t, Anomaly*, bool on) { c->attached_to = on ? t : nullptr; }},
    };
    for (const Case& c : cases) {
        c.set(craft, tower, &anomaly, true);
        EXPECT_NEAR(Run((RESTING + HARD) / 2).Length(), 0.0, 0.0) << c.what;
        c.set(craft, tower, &anomaly, false);
        EXPECT_NEAR(Run((RESTING + HARD) / 2).Length(), 250.0, 1e-4) << c.what;
    }

    // The player's own object.
    DynamicObject* player = &guard.record;
    player->region = &space;
    player->radius = static_cast<float>(r);
    craft = player;
    player_object = &guard.record;
    EXPECT_NEAR(Run(HARD - 1).Length(), 0.0, 0.0);
    player_object = nullptr;
    EXPECT_GT(Run(HARD - 1).Length(), 0.0);
}

} // namespace
