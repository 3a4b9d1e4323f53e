/*
 * Checks how an object avoids an obstacle it has touched: it either turns aside for a set time or
 * follows two points round the obstacle's box. Starting a manoeuvre sets the mode, the timer and
 * the direction or path; the updates then count the timer down by the frame time and, as it runs
 * out, probe both sides to choose between extending the turn and resuming normal flight. The
 * fixture supplies a private region, three definitions and a cube model, and resets the contact
 * state, frame time and random seed that the tests share.
 */
#include "dynamics/collision_avoidance.h"

#include "core/frame_state.h"
#include "core/game_random.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/geometry_fixture.h"
#include "dynamics/model_geometry.h"
#include "dynamics/object_release.h"
#include "flight/orders.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

void expect_vector(const Vector3d& v, double x, double y, double z, double tolerance = 1e-6)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// Seeds whose first draw is even (38) and odd (51).
constexpr unsigned even_seed = 0;
constexpr unsigned odd_seed = 4;

class CollisionAvoidance : public testing::Test {
  protected:
    void SetUp() override
    {
        contact_state_reset();
        saved_frame_ms_ = frame_ms;
        person_.kind = 5;
        turner_.kind = 1;
        turner_.flags = 0x8;
    }
    void TearDown() override
    {
        // Objects are released while the deque still holds them, before the fixture's members are
        // destroyed.
        for (DynamicObject& o : objects_) release_dynamic(&o, false);
        contact_state_reset();
        frame_ms = saved_frame_ms_;
        game_srand(0);
    }

    // Adds an object that has not moved, since its sweep start and previous position equal its
    // position, and puts it at the head of the region's list.
    DynamicObject* make(const Vector3d& position, float radius, const ObjectDefinition* definition = nullptr)
    {
        DynamicObject& o = objects_.emplace_back();
        o.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        o.position = o.sweep_start = o.previous_position = position;
        o.radius = radius;
        o.definition = const_cast<ObjectDefinition*>(definition ? definition : &craft_);
        o.region = &region_;
        o.next = region_.objects;
        region_.objects = &o;
        return &o;
    }
    // An obstacle with a model box, as the model-bounds query gives it (world axes).
    DynamicObject* boxed(const Vector3d& position, float radius, const Vector3d& lo, const Vector3d& hi)
    {
        DynamicObject* o = make(position, radius);
        o->bounds_state = 2;
        o->bounds_a = lo;
        o->bounds_b = hi;
        return o;
    }
    // A cube of half-size `half` as the model of a region object.
    DynamicObject* cube(const Vector3d& position, float half)
    {
        // The radius has to enclose the cube's corners, which lie at 1.73 times the half-size: for
        // 3 that is 5.2, and 1.8 gives 5.4.
        DynamicObject* o = make(position, half * 1.8f);
        o->group = cube_.group();
        return o;
    }

    Region region_;
    ObjectDefinition person_;
    ObjectDefinition craft_;
    ObjectDefinition turner_;
    ModelGroup cube_{mesh_node(cube_mesh(3))};
    // A deque keeps its elements in place as it grows at the end, so the region list and the
    // pointers handed to tests stay valid.
    std::deque<DynamicObject> objects_;
    int saved_frame_ms_ = 0;
};

TEST_F(CollisionAvoidance, TheTurnAwayFromTheContact)
{
    struct Case {
        double x, y; // the contact, from the object
        unsigned seed;
        int direction;
    };
    // The turn lies on the axis where the contact is nearer to the object, with the sign of that
    // component: (4, 3) gives +y and (-3, 4) gives -x. If that component is zero, the random draw
    // picks the sign, odd for plus and even for minus, so (5, 0) with the odd seed gives +y.
    const Case cases[] = {
        {5, 0, odd_seed, 2},   {-5, 0, even_seed, 4}, {0, 5, odd_seed, 1},   {0, -5, even_seed, 3},
        {4, 3, 0, 2},          {3, 4, 0, 1},          {-4, 3, 0, 2},         {-3, 4, 0, 3},
        {4, -3, 0, 4},         {3, -4, 0, 1},         {-4, -3, 0, 4},        {-3, -4, 0, 3},
        {0, 0, 0, 0}, // straight above: the last turn is kept
    };
    // Entry 0 is no real direction. It is planted as the last turn, so finding it again proves
    // that nothing was written.
    const Vector3d directions[5] = {{7, 7, 7}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // Without a model box every object turns; with one, an object whose definition asks for it.
        DynamicObject* plain = make(Vector3d(100, 200, 30), 2.0f);
        DynamicObject* turner = make(Vector3d(100, 200, 30), 2.0f, &turner_);
        DynamicObject* no_box = make(Vector3d(), 5.0f);
        DynamicObject* with_box = boxed(Vector3d(), 5.0f, Vector3d(-1, -1, -1), Vector3d(1, 1, 1));
        for (auto [object, obstacle] : {std::pair{plain, no_box}, std::pair{turner, with_box}}) {
            object->avoid_direction = directions[0];
            // The offset is added to the object's own position. The contact lies 1 above the
            // object, or 20 above it in the case with no sideways offset.
            contact_point = Vector3d(100 + c.x, 200 + c.y, c.x == 0 && c.y == 0 ? 50 : 31);
            // Seeded again for each object, since an earlier start may have used up the first
            // draw.
            game_srand(c.seed);
            start_collision_avoidance(object, obstacle);
            const Vector3d& d = directions[c.direction];
            expect_vector(object->avoid_direction, d.x, d.y, d.z);
            EXPECT_EQ(object->avoid_timer_ms, 5000);
            EXPECT_EQ(object->nav_mode, NAV_AVOID_COLLISION_TURN);
            EXPECT_EQ(object->pa, nullptr);
        }
    }
}

TEST_F(CollisionAvoidance, APathRoundTheObstaclesBox)
{
    // Box corners (-10, -20, -5)..(30, 40, 5) about (1000, 0, 0), turned a quarter (its x along the world's
    // +y); radii 4 and 8 spread them by 2 x 4 / 8 + 1 = 2: lo-lo (-20, -40) -> world (1040, -20);
    // hi-lo (60, -40) -> (1040, 60); hi-hi (60, 80) -> (920, 60); lo-hi (-20, 80) -> (920, -20); all at
    // z = -10.
    const Vector3d corners[4] = {{1040, -20, -10}, {1040, 60, -10}, {920, 60, -10}, {920, -20, -10}};
    struct Case {
        Vector3d from;
        int first;
    };
    // The path starts at the corner nearest to the object; (1050, -30, 0) is 10 from corner 0
    // along each axis.
    const Case cases[] = {
        {{1050, -30, 0}, 0},
        {{1050, 70, 0}, 1},
        {{910, 70, 0}, 2},
        {{910, -30, 0}, 3},   // the next after lo-hi is lo-lo
        {{1040, 20, -10}, 0}, // as near to lo-lo as to hi-lo: the first one found
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        DynamicObject* obstacle = boxed(Vector3d(1000, 0, 0), 8.0f, Vector3d(-10, -20, -5), Vector3d(30, 40, 5));
        obstacle->orientation.SetIdentity();
        obstacle->orientation.rotation[0][0] = obstacle->orientation.rotation[1][1] = 0.0f;
        obstacle->orientation.rotation[1][0] = 1.0f;  // its x along the world's +y
        obstacle->orientation.rotation[0][1] = -1.0f; // its y along the world's -x
        DynamicObject* a = make(c.from, 4.0f);
        a->nav_mode = NAV_AVOID_FOLLOW;
        // If this point survived, the count below would be 3 instead of 2.
        add_avoid_point(a, Vector3d(1, 2, 3), 7); // an earlier path goes
        start_collision_avoidance(a, obstacle);
        EXPECT_EQ(a->nav_mode, NAV_AVOID_FOLLOW);
        EXPECT_EQ(a->avoid_timer_ms, 5000);
        ASSERT_EQ(a->pa_count, 2);
        const Vector3d& p0 = corners[c.first];
        // The corners form a ring, so after corner 3 comes (3 + 1) % 4 = 0.
        const Vector3d& p1 = corners[(c.first + 1) % 4];
        expect_vector(a->pa[0].position, p0.x, p0.y, p0.z, 1e-4);
        expect_vector(a->pa[1].position, p1.x, p1.y, p1.z, 1e-4);
        EXPECT_EQ(a->pa[0].value, 0);
        EXPECT_EQ(a->pa[1].value, 1);
        EXPECT_EQ(a->pa[1].flag, 0);
        EXPECT_EQ(a->pa_index, 0);
    }
}

TEST_F(CollisionAvoidance, TheManoeuvreRunsItsTimeThenProbesBothSides)
{
    // The object at the origin with radius 2 probes 20 units along its y axis, both ways.
    struct Case {
        const char* what;
        Vector3d obstacle; // a cube of half-size 3, nothing when x is 1e9
        bool person;
        bool extended;
    };
    // A cube at 23 has its near face at 20, right at the probe's end, and still blocks; at 27 the
    // face is at 24 and the side counts as free.
    const Case cases[] = {
        {"both sides free", {1e9, 0, 0}, false, false},
        {"blocked on the left", {0, 15, 0}, false, true},
        {"blocked on the right", {0, -15, 0}, false, true},
        {"within the margin", {0, 23, 0}, false, true},
        {"beyond ten radii and the margin", {0, 27, 0}, false, false},
        {"behind, not aside", {-15, 0, 0}, false, false},
        {"a person keeps its mode", {1e9, 0, 0}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the region so that obstacles of earlier cases cannot block this one; the objects
        // themselves stay in the deque until teardown.
        region_.objects = nullptr;
        if (c.obstacle.x < 1e8) cube(c.obstacle, 3.0f);
        DynamicObject* a = make(Vector3d(0, 0, 0), 2.0f, c.person ? &person_ : &craft_);
        a->nav_mode = NAV_AVOID_COLLISION_TURN;
        a->avoid_timer_ms = 5000;
        // Leaves 5000 - 4990 = 10 ms, so this update must not end the manoeuvre, even with both
        // sides free.
        frame_ms = 4990;
        update_collision_avoidance(a);
        EXPECT_EQ(a->avoid_timer_ms, 10);
        EXPECT_EQ(a->nav_mode, NAV_AVOID_COLLISION_TURN);

        // 25 ms exceeds the 10 left, so the timer runs out in this update and the sides are
        // probed.
        frame_ms = 25;
        game_srand(odd_seed);
        update_collision_avoidance(a);
        if (c.extended) {
            // The first draw of the odd seed is 51, so the extension is 1051 ms.
            EXPECT_EQ(a->avoid_timer_ms, 1000 + 51 % 500);
            EXPECT_EQ(a->nav_mode, NAV_AVOID_COLLISION_TURN);
        } else {
            EXPECT_EQ(a->avoid_timer_ms, 0);
            EXPECT_EQ(a->nav_mode, c.person ? NAV_AVOID_COLLISION_TURN : NAV_FOLLOW);
        }
    }
}

TEST_F(CollisionAvoidance, ATimerAlreadyRunOutProbesNothing)
{
    // Placed where it extended the turn in the test above. Here the timer is zero before the
    // update, so the obstacle is ignored and the object goes straight back to following.
    cube(Vector3d(0, 15, 0), 3.0f);
    DynamicObject* a = make(Vector3d(0, 0, 0), 2.0f);
    a->nav_mode = NAV_AVOID_FOLLOW;
    a->avoid_timer_ms = 0;
    frame_ms = 25;
    update_collision_avoidance(a);
    EXPECT_EQ(a->avoid_timer_ms, 0);
    EXPECT_EQ(a->nav_mode, NAV_FOLLOW);
}

} // namespace
