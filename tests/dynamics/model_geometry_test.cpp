#include "support/test_planet.h"
#include "dynamics/model_geometry.h"

#include "core/angles.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "support/call_log.h"
#include "terrain/terrain_height.h"
#include "dynamics/geometry_fixture.h"
#include "models/mesh_cache.h"
#include "models/model_fixture.h"
#include "tools/content/build_models.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

void expect_vector(const Vector3d& v, double x, double y, double z, double tolerance = 1e-4)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

class ModelGeometry : public testing::Test {
  protected:
    void SetUp() override { contact_state_reset(); }
    void TearDown() override
    {
        contact_state_reset();
    }
};

struct SegmentCase {
    const char* what;
    Vector start, end;
    bool collide_as_box;
    bool coarse;
    float margin;
    bool hit;
    float t;
    int face;
    Vector normal;
};

TEST_F(ModelGeometry, SegmentAgainstABox)
{
    const Vector no_normal;
    const SegmentCase cases[] = {
        // The crossing lies on the edge the two -x triangles share: in box mode the first one ends the
        // call, a mesh scan keeps the later.
        {"box mode", {-20, 0, 0}, {20, 0, 0}, true, false, 0, true, 0.25f, 24, {-1, 0, 0}},
        {"mesh mode", {-20, 0, 0}, {20, 0, 0}, false, false, 0, true, 0.25f, 27, {-400, 0, 0}},
        {"coarse", {-20, 0, 0}, {20, 0, 0}, false, true, 0, true, 0.25f, 24, {-1, 0, 0}},
        {"coarse margin", {-20, 0, 0}, {20, 0, 0}, false, true, 2, true, 0.2f, 24, {-1, 0, 0}},
        {"top face, mesh", {3, 20, -4}, {3, -20, -4}, false, false, 0, true, 0.25f, 21, {0, 400, 0}},
        {"top face, box", {4, 20, 3}, {4, -20, 3}, true, false, 0, true, 0.25f, 6, {0, 1, 0}},
        {"short of the box", {-30, 0, 0}, {-15, 0, 0}, false, false, 0, false, 0, -1, no_normal},
        {"short of the box, box mode", {-14, 0, 0}, {-12, 0, 0}, true, false, 0, false, 0, -1, no_normal},
        {"leaving from inside", {0, 0, 0}, {20, 0, 0}, false, false, 0, false, 0, -1, no_normal},
        {"leaving from inside, box", {0, 0, 0}, {20, 0, 0}, true, false, 0, false, 0, -1, no_normal},
        {"in a face's plane", {-10, -5, -5}, {-10, 5, 5}, true, false, 0, false, 0, -1, no_normal},
        {"parallel outside", {-20, 20, 0}, {20, 20, 0}, false, false, 0, false, 0, -1, no_normal},
        {"passing by", {-20, 12, 0}, {20, 11, 0}, false, true, 0, false, 0, -1, no_normal},
        {"passing within the margin", {-20, 11, 0}, {20, 11, 0}, false, true, 2, true, 0.2f, 27, {-1, 0, 0}},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.what);
        ModelGroup model(mesh_node(cube_mesh(10, c.collide_as_box)));
        contact_state_reset();
        float t = 0;
        EXPECT_EQ(segment_hits_model(model.group(), t, c.start, c.end, c.coarse, c.margin), c.hit);
        EXPECT_FLOAT_EQ(t, c.t);
        EXPECT_EQ(contact_face, c.face);
        EXPECT_FLOAT_EQ(contact_normal.x, c.normal.x);
        EXPECT_FLOAT_EQ(contact_normal.y, c.normal.y);
        EXPECT_FLOAT_EQ(contact_normal.z, c.normal.z);
    }
}

TEST_F(ModelGeometry, ANearerKnownHitKeepsFartherFacesOut)
{
    ModelGroup model(mesh_node(cube_mesh(10)));
    float t = 0.2f; // nearer than the box's face at 0.25
    EXPECT_FALSE(segment_hits_model(model.group(), t, Vector(-20, 0, 0), Vector(20, 0, 0), false, 0));
    EXPECT_FLOAT_EQ(t, 0.2f);
    t = 0.25f; // an equal one is taken
    EXPECT_TRUE(segment_hits_model(model.group(), t, Vector(-20, 0, 0), Vector(20, 0, 0), false, 0));
    EXPECT_EQ(contact_face, 27);
}

TEST_F(ModelGeometry, EndPointsBeyondOneFaceAreRejectedBeforeAnyTriangle)
{
    ModelGroup model(mesh_node(cube_mesh(10)));
    float t = 0;
    // Both ends above the box: nothing is tested, so no normal cache is made either.
    EXPECT_FALSE(segment_hits_model(model.group(), t, Vector(-20, 11, 0), Vector(20, 15, 0), false, 0));
    EXPECT_EQ(model.group()->face_normals, nullptr);
    // Ends on both sides of every face plane are tested (and miss).
    EXPECT_FALSE(segment_hits_model(model.group(), t, Vector(-20, 30, 0), Vector(20, -30, 60), false, 0));
    EXPECT_NE(model.group()->face_normals, nullptr);
}

TEST_F(ModelGeometry, FaceNormalsAreCachedOncePerGroup)
{
    ModelGroup model(mesh_node(cube_mesh(10)));
    float t = 0;
    ASSERT_TRUE(segment_hits_model(model.group(), t, Vector(-20, 0, 0), Vector(20, 0, 0), false, 0));
    const Vector* cache = model.group()->face_normals;
    ASSERT_NE(cache, nullptr);
    EXPECT_FLOAT_EQ(cache[8].x, -400.0f); // (w1 - w0) x (w2 - w1) of the first -x triangle, unnormalised
    model.group()->face_normals[9] = Vector(0, 0, 0); // a changed cache is what the next test uses
    t = 0;
    ASSERT_TRUE(segment_hits_model(model.group(), t, Vector(-20, 0, 0), Vector(20, 0, 0), false, 0));
    EXPECT_EQ(model.group()->face_normals, cache);
    EXPECT_EQ(contact_face, 24);

    // Box mode needs none.
    ModelGroup boxed(mesh_node(cube_mesh(10, true)));
    t = 0;
    ASSERT_TRUE(segment_hits_model(boxed.group(), t, Vector(-20, 0, 0), Vector(20, 0, 0), false, 0));
    EXPECT_EQ(boxed.group()->face_normals, nullptr);
}

TEST_F(ModelGeometry, MeshesOfTwoTrianglesOrNoneAreNeverHit)
{
    const Triangle wall{Vector(-10, -10, 0), Vector(10, -10, 0), Vector(0, 10, 0)}; // faces +z
    float t = 0;
    ModelGroup two(mesh_node(triangles_mesh({wall, wall})));
    EXPECT_FALSE(segment_hits_model(two.group(), t, Vector(0, 0, 5), Vector(0, 0, -5), false, 0));
    ModelGroup three(mesh_node(triangles_mesh({wall, wall, wall})));
    EXPECT_TRUE(segment_hits_model(three.group(), t, Vector(0, 0, 5), Vector(0, 0, -5), false, 0));
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_EQ(contact_face, 6);
    ModelGroup none(mesh_node(nullptr));
    t = 0;
    EXPECT_FALSE(segment_hits_model(none.group(), t, Vector(0, 0, 5), Vector(0, 0, -5), false, 0));
    EXPECT_FALSE(segment_hits_model(nullptr, t, Vector(0, 0, 5), Vector(0, 0, -5), false, 0));
}

TEST_F(ModelGeometry, ATriangleWithAnIndexPastTheVerticesIsSkipped)
{
    const Triangle wall{Vector(-10, -10, 0), Vector(10, -10, 0), Vector(0, 10, 0)};
    Mesh* mesh = triangles_mesh({wall, wall, wall, wall});
    mesh->indices[9] = 12; // the last triangle names a vertex that does not exist
    ModelGroup model(mesh_node(mesh));
    float t = 0;
    EXPECT_TRUE(segment_hits_model(model.group(), t, Vector(0, 0, 5), Vector(0, 0, -5), false, 0));
    EXPECT_EQ(contact_face, 6);
}

// A root without geometry of its own and one child box of half-size 2, moved by its frame matrix so that
// it stands at x = 30 of the root's frame.
ModelNode* tree_with_moved_child(Mesh* root_mesh)
{
    ModelNode* root = mesh_node(root_mesh);
    ModelNode* child = mesh_node(cube_mesh(2));
    Matrix frame;
    frame.SetTranslation(Vector(-30, 0, 0));
    child->SetOffsetTM(frame);
    root->AddChild(child);
    root->box_min = Vector(-100, -100, -100);
    root->box_max = Vector(100, 100, 100);
    return root;
}

TEST_F(ModelGeometry, ChildGroupsAreTestedInTheirOwnFrame)
{
    ModelGroup model(tree_with_moved_child(nullptr));
    float t = 0;
    ASSERT_TRUE(segment_hits_model(model.group(), t, Vector(20, 0, 0), Vector(40, 0, 0), false, 0));
    EXPECT_FLOAT_EQ(t, 0.4f); // the child's -x face at x = 28
    EXPECT_EQ(contact_face, 27);
    t = 0;
    EXPECT_FALSE(segment_hits_model(model.group(), t, Vector(-10, 0, 0), Vector(10, 0, 0), false, 0));

    // Coarse mode tests the root only: without a mesh of its own, or with two triangles, it is never hit
    // (the segment crosses the whole tree's box).
    const Vector from(-50, 0, 0), to(50, 0, 0);
    t = 0;
    EXPECT_FALSE(segment_hits_model(model.group(), t, from, to, true, 0));
    EXPECT_EQ(t, 0.0f);
    const Triangle corner{Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0)};
    ModelGroup two_triangles(tree_with_moved_child(triangles_mesh({corner, corner})));
    EXPECT_FALSE(segment_hits_model(two_triangles.group(), t, from, to, true, 0));
    EXPECT_TRUE(segment_hits_model(two_triangles.group(), t, from, to, false, 0));
    EXPECT_FLOAT_EQ(t, 0.78f);
}

TEST_F(ModelGeometry, AnOutsideRootStillHasItsChildrenVisited)
{
    // The root's own box lies away from the segment; its child does not.
    ModelNode* root = tree_with_moved_child(cube_mesh(1));
    root->box_min = Vector(-1, -1, -1);
    root->box_max = Vector(1, 1, 1);
    ModelGroup model(root);
    float t = 0;
    EXPECT_TRUE(segment_hits_model(model.group(), t, Vector(20, 0, 0), Vector(40, 0, 0), false, 0));
    EXPECT_FLOAT_EQ(t, 0.4f);
}

TEST_F(ModelGeometry, OnlyChildrenTheNodeHasAreVisited)
{
    ModelGroup model(tree_with_moved_child(nullptr));
    Group* group = model.group();
    // The group claims a second child that its node does not have.
    Group** children = new Group*[2]{group->children[0], nullptr};
    ModelGroup extra(mesh_node(cube_mesh(100)));
    children[1] = extra.group();
    delete[] group->children;
    group->children = children;
    group->child_count = 2;
    float t = 0;
    EXPECT_FALSE(segment_hits_model(group, t, Vector(-200, 0, 0), Vector(0, 0, 0), false, 0));
    group->child_count = 1; // the extra group is freed by its own owner
}

// A quarter turn about z: the object's x axis along the world's +y.
void quarter_turn(Transform& frame)
{
    frame.SetIdentity();
    frame.rotation[0][0] = frame.rotation[1][1] = 0.0f;
    frame.rotation[1][0] = 1.0f;
    frame.rotation[0][1] = -1.0f;
}

// A target standing at `position` whose model is `model`.
MovingObject target_object(const ModelGroup& model, const Vector3d& position, float radius = 20.0f)
{
    MovingObject o;
    o.flags = OBJECT_WORLD;
    o.group = model.group();
    o.position = position;
    o.previous_position = position;
    o.sweep_start = position;
    o.radius = radius;
    return o;
}

MovingObject mover_object(const Vector3d& from, const Vector3d& to, float radius = 1.0f)
{
    MovingObject o;
    o.flags = OBJECT_WORLD;
    o.sweep_start = from;
    o.previous_position = to;
    o.position = to;
    o.radius = radius;
    return o;
}

TEST_F(ModelGeometry, SweepPlacesTheContactInTheWorld)
{
    ModelGroup model(mesh_node(cube_mesh(10)));
    MovingObject target = target_object(model, Vector3d(1000, 2000, 30));
    quarter_turn(target.orientation);
    // The target has moved on by (5, 0, 0) since the frame began; the contact goes with it.
    const Vector3d reference = target.position;
    target.position = target.position.Plus(Vector3d(5, 0, 0));
    MovingObject mover = mover_object(Vector3d(1000, 2030, 30), Vector3d(1000, 1990, 30));
    ASSERT_TRUE(sweep_test_object(&target, &mover, reference, 1, false, 0));
    expect_vector(contact_point, 1005, 2010, 30);

    // A probe target places it relative to its committed position.
    target.flags |= OBJECT_SHOT;
    target.previous_position = Vector3d(0, 0, 0);
    ASSERT_TRUE(sweep_test_object(&target, &mover, reference, 1, false, 0));
    expect_vector(contact_point, 0, 10, 0);

    // A miss, and a hit beyond the motion's end, are no contact.
    MovingObject short_move = mover_object(Vector3d(1000, 2030, 30), Vector3d(1000, 2020, 30));
    EXPECT_FALSE(sweep_test_object(&target, &short_move, reference, 1, false, 0));
}

TEST_F(ModelGeometry, SweepShortcutsAndZeroMotion)
{
    ModelGroup model(mesh_node(cube_mesh(10)));
    // A small target is hit by any non-exact sweep, the contact state untouched.
    MovingObject small = target_object(model, Vector3d(0, 0, 0), 0.5f);
    MovingObject far_away = mover_object(Vector3d(500, 0, 0), Vector3d(600, 0, 0));
    contact_point = Vector3d(7, 8, 9);
    contact_face = 99;
    EXPECT_TRUE(sweep_test_object(&small, &far_away, small.sweep_start, 0, false, 0));
    expect_vector(contact_point, 7, 8, 9);
    EXPECT_EQ(contact_face, 99);
    EXPECT_FALSE(sweep_test_object(&small, &far_away, small.sweep_start, 1, false, 0));

    // No motion: a non-exact sweep has no contact and tests nothing; an exact one is still tested.
    MovingObject target = target_object(model, Vector3d(0, 0, 0));
    MovingObject still = mover_object(Vector3d(-10, 0, 0), Vector3d(-10, 0, 0), 3.0f);
    contact_face = 99;
    EXPECT_FALSE(sweep_test_object(&target, &still, target.sweep_start, 0, false, 0));
    EXPECT_EQ(contact_face, 99);
    EXPECT_FALSE(sweep_test_object(&target, &still, target.sweep_start, 1, false, 0));
    EXPECT_EQ(contact_face, -1);
}

TEST_F(ModelGeometry, ANonExactSweepLengthensTheMotionByTheMover)
{
    ModelGroup model(mesh_node(cube_mesh(10)));
    MovingObject target = target_object(model, Vector3d(0, 0, 0));

    // By its radius at both ends: -14..-12 becomes -16..-10, touching the face at its end.
    MovingObject round = mover_object(Vector3d(-14, 0, 0), Vector3d(-12, 0, 0), 2.0f);
    EXPECT_FALSE(sweep_test_object(&target, &round, target.sweep_start, 1, false, 0));
    ASSERT_TRUE(sweep_test_object(&target, &round, target.sweep_start, 0, false, 0));
    expect_vector(contact_point, -10, 0, 0);

    // By its model's corners along the motion: the back corner at the start, the front one at the end.
    MovingObject boxed = mover_object(Vector3d(-14, 0, 0), Vector3d(-13, 0, 0), 0.5f);
    boxed.bounds_state = 2;
    boxed.bounds_a = Vector3d(-1, -1, -1);
    boxed.bounds_b = Vector3d(4, 1, 1);
    ASSERT_TRUE(sweep_test_object(&target, &boxed, target.sweep_start, 0, false, 0));
    expect_vector(contact_point, -10, 0, 0);
    boxed.bounds_b = Vector3d(2, 1, 1);
    EXPECT_FALSE(sweep_test_object(&target, &boxed, target.sweep_start, 0, false, 0));
}

TEST_F(ModelGeometry, APersonSweepsAtATenthAboveItsPlace)
{
    // A block whose top lies at z = 0.05: a person walking at z = 0 passes over it, lifted by 0.1.
    ModelGroup model(mesh_node(box_mesh(model_point(-10, 10, -10), model_point(10, -10, 0.05))));
    MovingObject target = target_object(model, Vector3d(0, 0, 0));
    ObjectDefinition person;
    person.kind = 5;
    MovingObject walker = mover_object(Vector3d(-20, 0, 0), Vector3d(-15, 0, 0), 6.0f);
    EXPECT_TRUE(sweep_test_object(&target, &walker, target.sweep_start, 0, false, 0));
    walker.head_definition = &person;
    EXPECT_FALSE(sweep_test_object(&target, &walker, target.sweep_start, 0, false, 0));
    // Lowered by 0.2 it meets the block; the person is lengthened by its radius even in an exact test.
    walker.sweep_start.z = walker.previous_position.z = -0.2;
    ASSERT_TRUE(sweep_test_object(&target, &walker, target.sweep_start, 1, false, 0));
    expect_vector(contact_point, -10, 0, -0.1);
}

TEST_F(ModelGeometry, RayTestWithoutAnObjectAsksTheTerrain)
{
    EXPECT_FLOAT_EQ(ray_test(nullptr, Vector3d(5, 5, 100), Vector3d(5, 5, -100), nullptr), 0.0f);
    EXPECT_FALSE(surface_found);
    EXPECT_FALSE(ray_hit);
    expect_vector(surface_normal, 0, 0, 1);

    LaidGround ground(12.5);
    EXPECT_FLOAT_EQ(ray_test(nullptr, Vector3d(5, 5, 100), Vector3d(5, 5, -100), nullptr), 12.5f);
    EXPECT_TRUE(surface_found);
    EXPECT_TRUE(terrain_height_valid);
    EXPECT_FALSE(ray_hit);
}

TEST_F(ModelGeometry, RayTestFindsTheHeightAndNormalOfAModel)
{
    // A plate rising 0.75 per unit of x, turned a quarter about z: in the world it rises along y.
    ModelGroup model(mesh_node(plate_mesh(10, 0.75f)));
    MovingObject platform = target_object(model, Vector3d(100, 200, 50));
    quarter_turn(platform.orientation);
    LaidGround ground(-3.0);

    // Down through the plate at world offset (0, 4): the plate's own x is 4 there.
    EXPECT_NEAR(ray_test(nullptr, Vector3d(100, 204, 80), Vector3d(100, 204, 40), &platform), 53.0f, 1e-4);
    EXPECT_TRUE(ray_hit);
    EXPECT_TRUE(surface_found);
    expect_vector(contact_point, 100, 204, 53);
    expect_vector(surface_normal, 0, -0.6, 0.8);

    // Upward the plate's face looks away: the reversed segment finds it.
    contact_state_reset();
    EXPECT_NEAR(ray_test(nullptr, Vector3d(100, 204, 40), Vector3d(100, 204, 80), &platform), 53.0f, 1e-4);
    EXPECT_TRUE(ray_hit);

    // A miss answers the terrain under the start point.
    EXPECT_FLOAT_EQ(ray_test(nullptr, Vector3d(100, 240, 80), Vector3d(100, 240, 40), &platform), -3.0f);
    EXPECT_FALSE(ray_hit);
    EXPECT_TRUE(surface_found);
}

TEST_F(ModelGeometry, RayTestReachIsTheSegmentLengthInSegments)
{
    // A flat plate at z = 0, and a mast standing at its edge (facing sideways) that makes its box tall.
    std::vector<Triangle> triangles = plate_triangles(10);
    triangles.push_back({model_point(10, 9, 0), model_point(10, 10, 0), model_point(10, 10, 10)});
    ModelGroup model(mesh_node(triangles_mesh(triangles)));
    MovingObject platform = target_object(model, Vector3d(0, 0, 0));
    struct Case {
        double from_z, to_z;
        bool hit;
    };
    // Hits count up to (length in world units) segments ahead of the start.
    const Case cases[] = {
        {0.3, -0.2, false}, // length 0.5: the plate at 0.6 of the segment is too far
        {0.2, -0.3, true},  // at 0.4
        {1.0, -1.0, true},  // length 2: the plate inside
        {3.0, 1.0, true},   // length 2: the plate 1.5 segments ahead
        {5.0, 3.0, false},  // 2.5 segments ahead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from_z);
        ray_test(nullptr, Vector3d(1, 1, c.from_z), Vector3d(1, 1, c.to_z), &platform);
        EXPECT_EQ(ray_hit, c.hit);
        if (c.hit) expect_vector(contact_point, 1, 1, 0);
    }
}

TEST_F(ModelGeometry, InterceptPoint)
{
    Vector3d point(-1, -1, -1);
    float time = -1;
    ASSERT_TRUE(intercept_point(&point, time, Vector3d(1000, 0, 0), Vector3d(0, 100, 0), Vector3d(0, 0, 0), 200));
    EXPECT_NEAR(time, 5.7735, 1e-4);
    expect_vector(point, 1000, 577.35, 0, 1e-2);
    EXPECT_TRUE(intercept_point(nullptr, time, Vector3d(0, 0, 300), Vector3d(0, 0, 0), Vector3d(0, 0, 0), 100));
    EXPECT_FLOAT_EQ(time, 3.0f);

    // A target as fast as the projectile, or faster: no lead, outputs unchanged.
    point = Vector3d(-1, -1, -1);
    time = -1;
    EXPECT_FALSE(intercept_point(&point, time, Vector3d(1000, 0, 0), Vector3d(0, 200, 0), Vector3d(0, 0, 0), 200));
    EXPECT_FALSE(intercept_point(&point, time, Vector3d(1000, 0, 0), Vector3d(300, 0, 0), Vector3d(0, 0, 0), 200));
    EXPECT_FLOAT_EQ(time, -1.0f);
    expect_vector(point, -1, -1, -1);
}

// The capital ship of the demo data: its top deck (a box 12..22 high over z -95..-5, model axes) lies
// above everything else at z = -50. Model faces are wound for the clockwise culling of the mesh drawing,
// so their (w1 - w0) x (w2 - w1) points inward and a segment meets the faces it leaves through: from
// above, the deck's underside; from inside the deck, its top.
TEST_F(ModelGeometry, TheDemoCapitalShipsDeck)
{
    std::vector<BuiltModel> built;
    ASSERT_TRUE(make_demo_models(std::string(ORVAX_SOURCE_DIR) + "/content", built));
    const BuiltModel* ship = nullptr;
    for (const BuiltModel& m : built)
        if (m.file_name == "KSTRIDER.3D") ship = &m;
    ASSERT_NE(ship, nullptr);
    {
        ModelGroup model(read_model(ship->bytes, "KSTRIDER.3D").release());
        ASSERT_NE(model.model()->GetMesh(), nullptr);

        float t = 0;
        ASSERT_TRUE(segment_hits_model(model.group(), t, Vector(3, 100, -50), Vector(3, -100, -50), false, 0));
        EXPECT_FLOAT_EQ(t, 0.44f);
        EXPECT_EQ(contact_normal.x, 0.0f);
        EXPECT_GT(contact_normal.y, 0.0f);
        EXPECT_EQ(contact_normal.z, 0.0f);
        t = 0;
        ASSERT_TRUE(segment_hits_model(model.group(), t, Vector(3, 18, -50), Vector(3, 30, -50), false, 0));
        EXPECT_FLOAT_EQ(t, 1.0f / 3.0f);
        t = 0;
        EXPECT_FALSE(segment_hits_model(model.group(), t, Vector(3, 100, -50), Vector(3, 30, -50), false, 0));

        // A craft coming down on the deck from world height 100 (model z -50 is world x -50).
        MovingObject ship_object = target_object(model, Vector3d(1000, 0, 0), 160.0f);
        MovingObject craft = mover_object(Vector3d(950, -3, 100), Vector3d(950, -3, 0));
        ASSERT_TRUE(sweep_test_object(&ship_object, &craft, ship_object.sweep_start, 1, false, 0));
        expect_vector(contact_point, 950, -3, 12);

        EXPECT_NEAR(ray_test(nullptr, Vector3d(950, -3, 100), Vector3d(950, -3, 0), &ship_object), 12.0f, 1e-4);
        EXPECT_TRUE(ray_hit);
        expect_vector(surface_normal, 0, 0, 1);
        // Standing on the deck: the landing's ray up the craft's axis finds the top (its inward normal);
        // down, the underside lies within four lengths of a segment 4 long.
        EXPECT_NEAR(ray_test(nullptr, Vector3d(950, -3, 20), Vector3d(950, -3, 24), &ship_object), 22.0f, 1e-4);
        expect_vector(surface_normal, 0, 0, -1);
        EXPECT_NEAR(ray_test(nullptr, Vector3d(950, -3, 24), Vector3d(950, -3, 20), &ship_object), 12.0f, 1e-4);
    }
    EXPECT_TRUE(mesh_cache.empty());
}

// A random model: a tree of up to three levels, each node with a random mesh (triangles, a box or a box
// that collides as its box) or none, each child moved, turned and at times stretched by its frame; one
// frame in the set flattens its node, so that no bound can be given for that model.
ModelNode* random_tree(std::mt19937& rng, int depth, bool flatten)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    auto point = [&](float scale) { return Vector(unit(rng) * scale, unit(rng) * scale, unit(rng) * scale); };
    Mesh* mesh = nullptr;
    switch (rng() % 4) {
    case 0: {
        std::vector<Triangle> triangles;
        const int count = 3 + static_cast<int>(rng() % 6);
        for (int i = 0; i < count; ++i) triangles.push_back({point(12), point(12), point(12)});
        mesh = triangles_mesh(triangles);
        break;
    }
    case 1:
    case 2: {
        const Vector centre = point(6), half(1 + 8 * std::fabs(unit(rng)), 1 + 8 * std::fabs(unit(rng)), 1 + 8 * std::fabs(unit(rng)));
        mesh = box_mesh(Vector(centre.x - half.x, centre.y - half.y, centre.z - half.z),
                        Vector(centre.x + half.x, centre.y + half.y, centre.z + half.z), rng() % 3 == 0);
        break;
    }
    default: break;
    }
    ModelNode* node = mesh_node(mesh);
    if (depth > 0 || flatten) {
        Matrix frame;
        frame.RotateLocalX(unit(rng) * 180);
        frame.RotateLocalY(unit(rng) * 180);
        frame.RotateLocalZ(unit(rng) * 180);
        if (rng() % 3 == 0)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) frame.m[r][c] *= 0.5f + std::fabs(unit(rng));
        if (flatten)
            for (int c = 0; c < 3; ++c) frame.m[2][c] = 0.0f;
        frame.SetTranslation(point(20));
        node->SetOffsetTM(frame);
    }
    if (depth < 2) {
        const int children = static_cast<int>(rng() % 3);
        for (int i = 0; i < children; ++i) node->AddChild(random_tree(rng, depth + 1, flatten && i == 0));
    }
    return node;
}

// Every group's box state and its corners, depth first.
void box_states(const Group* group, std::vector<double>& out)
{
    out.push_back(group->flags & (GROUP_BOX_DONE | GROUP_BOX_VALID));
    if (group->flags & GROUP_BOX_VALID)
        for (int i = 0; i < 2; ++i) out.insert(out.end(), {group->points[i].x, group->points[i].y, group->points[i].z});
    for (int i = 0; i < group->child_count; ++i)
        if (group->children && group->children[i]) box_states(group->children[i], out);
}

struct SweepResult {
    bool hit;
    Vector3d point;
    Vector normal;
    int face;
    std::vector<double> boxes;
    bool operator==(const SweepResult& o) const
    {
        return hit == o.hit && point.x == o.point.x && point.y == o.point.y && point.z == o.point.z &&
               normal.x == o.normal.x && normal.y == o.normal.y && normal.z == o.normal.z && face == o.face &&
               boxes == o.boxes;
    }
};

// Sweeps that pass a model by far leave its faces alone: over many random models, placings and motions
// (long lines of fire, short motions near and through the model, motions of no length, exact and
// lengthened ones, a turn that is not quite a rotation) the answer, the contact state and the boxes made
// on the way are those of the full test, bit for bit.
TEST_F(ModelGeometry, SweepsThatPassFarAreAnsweredAsTheFullTestAnswers)
{
    // The turns below read the sine table; without it every turn would be the zero matrix.
    fill_sine_table();
    const bool was = sweep_reach_enabled;
    int hits = 0, untouched = 0, faces_met = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        // The same model twice, one for each way, so that each keeps its own lazily made state.
        std::mt19937 build_a(seed), build_b(seed);
        const bool flatten = seed % 10 == 0;
        ModelGroup full(random_tree(build_a, 0, flatten));
        ModelGroup quick(random_tree(build_b, 0, flatten));
        std::mt19937 rng(seed * 7919u);
        std::uniform_real_distribution<double> unit(-1.0, 1.0);
        auto point = [&](double scale) { return Vector3d(unit(rng) * scale, unit(rng) * scale, unit(rng) * scale); };
        for (int k = 0; k < 150; ++k) {
            const Vector3d place = point(3000);
            Transform turn;
            turn.RotateZ(static_cast<std::uint32_t>(rng()));
            turn.RotateY(static_cast<std::uint32_t>(rng()));
            turn.RotateX(static_cast<std::uint32_t>(rng()));
            if (k % 17 == 0) turn.rotation[1][2] += 0.05f;
            Vector3d from, to;
            switch (k % 5) {
            case 0: // a line of fire from afar, a million long, passing at up to 60 from the model
                from = place.Plus(point(2000));
                to = from.Plus(place.Plus(point(60)).Minus(from).Normalized().Times(1000000.0f));
                break;
            case 1: // a short motion near the model
                from = place.Plus(point(15));
                to = from.Plus(point(8));
                break;
            case 2: // through the model's middle
                from = place.Plus(point(40));
                to = place.Times(2.0).Minus(from);
                break;
            case 3: // no motion
                from = to = place.Plus(point(30));
                break;
            default: // a motion away from the model, whose line meets it behind the start
                from = place.Plus(point(50));
                to = from.Plus(from.Minus(place).Times(3.0));
                break;
            }
            const int exact = k % 3 == 0 ? 0 : 1;
            SweepResult results[2];
            for (int way = 0; way < 2; ++way) {
                sweep_reach_enabled = way == 1;
                MovingObject target = target_object(way == 1 ? quick : full, place);
                target.orientation = turn;
                MovingObject mover = mover_object(from, to, 1.5f);
                contact_point = Vector3d(1, 2, 3);
                contact_normal = Vector(4, 5, 6);
                contact_face = 7;
                SweepResult& r = results[way];
                r.hit = sweep_test_object(&target, &mover, target.sweep_start, exact, false, 0);
                r.point = contact_point;
                r.normal = contact_normal;
                r.face = contact_face;
                box_states((way == 1 ? quick : full).group(), r.boxes);
            }
            EXPECT_TRUE(results[0] == results[1]) << "seed " << seed << ", sweep " << k;
            if (results[0].hit)
                ++hits;
            else if (results[0].normal.x == 4.0f && results[0].normal.y == 5.0f)
                ++untouched; // no face was accepted, even beyond the end
            else
                ++faces_met; // a face beyond the end: no contact, but the normal is the face's
        }
    }
    sweep_reach_enabled = was;
    // Each outcome is met (of the 6000 sweeps some 40 hit and a few meet a face beyond the end only;
    // most pass clear).
    EXPECT_GT(hits, 20);
    EXPECT_GT(faces_met, 3);
    EXPECT_GT(untouched, 1000);
}

// The faces are left alone only when the model is known to lie clear of the line: far off a model
// whose face normals the full test makes, they stay unmade; near it, they are made as before.
TEST_F(ModelGeometry, APassingLineLeavesTheFacesAlone)
{
    ModelGroup model(mesh_node(plate_mesh(10)));
    MovingObject target = target_object(model, Vector3d(0, 0, 0));
    // Diagonal through the plate's box, passing some 24 from its centre and 10 beyond its corners.
    MovingObject passing = mover_object(Vector3d(-1000, -1000, -970), Vector3d(1000, 1000, 1030));
    // The box test alone lets it through, so the full test reads the faces.
    const bool was = sweep_reach_enabled;
    sweep_reach_enabled = false;
    EXPECT_FALSE(sweep_test_object(&target, &passing, target.sweep_start, 1, false, 0));
    EXPECT_NE(model.group()->face_normals, nullptr);
    sweep_reach_enabled = was;

    ModelGroup again(mesh_node(plate_mesh(10)));
    MovingObject other = target_object(again, Vector3d(0, 0, 0));
    EXPECT_FALSE(sweep_test_object(&other, &passing, other.sweep_start, 1, false, 0));
    EXPECT_EQ(again.group()->face_normals, nullptr);
    EXPECT_EQ(contact_face, -1);
    EXPECT_TRUE(again.group()->flags & GROUP_BOX_DONE);
    // Down onto the plate it is hit as ever.
    MovingObject down = mover_object(Vector3d(1, 1, 30), Vector3d(1, 1, -30));
    ASSERT_TRUE(sweep_test_object(&other, &down, other.sweep_start, 1, false, 0));
    expect_vector(contact_point, 1, 1, 0);
}

// What sweep_surely_misses says is what the sweep of a probe of no extent does: over random models,
// turns (some not quite rotations, some far from one, some broken) and places (far out, at infinity, not
// at a place at all), with lines that pass the reach of the faces just outside, just inside and far off,
// long and short, a line it passes over misses the model and leaves nothing behind but contact_face at
// -1; and it passes over most lines that clear the model by far.
TEST_F(ModelGeometry, ASweepSurelyMissesOnlyWhereTheSweepMisses)
{
    fill_sine_table();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    int passed_over = 0, clear_by_far = 0, far_passed_over = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        // A third of the models are cubes, which fill their reach well enough for lines a little inside it
        // to hit them.
        std::mt19937 build(seed);
        ModelGroup model(seed % 3 == 0 ? mesh_node(cube_mesh(10)) : random_tree(build, 0, seed % 10 == 0));
        std::mt19937 rng(seed * 104729u);
        std::uniform_real_distribution<double> unit(-1.0, 1.0);
        auto point = [&](double scale) { return Vector3d(unit(rng) * scale, unit(rng) * scale, unit(rng) * scale); };
        // Before any sweep there is no reach and no box: nothing is passed over.
        MovingObject first = target_object(model, Vector3d(0, 0, 0));
        SweepLine far_off = sweep_line(Vector3d(5000, 5000, 5000), Vector3d(5000, 5000, 6000));
        EXPECT_FALSE(sweep_surely_misses(far_off, &first));
        for (int k = 0; k < 200; ++k) {
            Vector3d place = point(3000);
            if (k % 41 == 0) place.y = 1e13;
            if (k % 43 == 0) place.z = inf;
            if (k % 47 == 0) place.x = nan;
            MovingObject target = target_object(model, place);
            target.orientation.RotateZ(static_cast<std::uint32_t>(rng()));
            target.orientation.RotateY(static_cast<std::uint32_t>(rng()));
            target.orientation.RotateX(static_cast<std::uint32_t>(rng()));
            switch (k % 11) {
            case 1: target.orientation.rotation[1][2] += 0.05f; break;
            case 2: {
                const float scale = 0.55f + static_cast<float>(std::fabs(unit(rng)));
                for (auto& row : target.orientation.rotation)
                    for (float& x : row) x *= scale;
                break;
            }
            case 5:
                for (auto& row : target.orientation.rotation)
                    for (float& x : row) x *= 1.0f + 0.2f * static_cast<float>(unit(rng));
                break;
            case 3: target.orientation.rotation[2][0] = static_cast<float>(nan); break;
            case 4: target.orientation.rotation[0][0] = 0.0f; break;
            default: break;
            }
            // A line at about the reach from the model's origin (or far off, or through it).
            const double reach = model.group()->reach_state == 1 ? model.group()->reach : 30.0;
            const Vector3d along = point(1).Normalized();
            Vector3d across = along.Cross(point(1)).Normalized();
            const double miss = std::array<double, 8>{0.9, 1.0, 1.001, 1.05, 1.3, 1.6, 2.0, 40.0}[rng() % 8];
            const double length = std::array<double, 5>{1000000.0, 10000.0, 60.0, 1e-9, 0.0}[rng() % 5];
            // Mostly starting before the model, within the segment's reach, at times far before it; at times
            // past it.
            const double before = rng() % 3 == 0 ? 300000.0 : 3000.0;
            const double back = (rng() % 5 == 0 ? -1.0 : 1.0) * std::fabs(unit(rng)) * std::min(length / 2, before);
            const Vector3d from = place.Plus(across.Times(reach * miss)).Minus(along.Times(back));
            const Vector3d to = from.Plus(Vector3d(along.x * length, along.y * length, along.z * length));

            SweepLine swept = sweep_line(from, to);
            const bool surely = sweep_surely_misses(swept, &target);
            std::vector<double> boxes_before;
            box_states(model.group(), boxes_before);
            MovingObject probe = mover_object(from, to, 0.0f);
            contact_point = Vector3d(1, 2, 3);
            contact_normal = Vector(4, 5, 6);
            contact_face = 7;
            const bool hit = sweep_test_object(&target, &probe, target.position, 1, false, 0);
            std::vector<double> boxes_after;
            box_states(model.group(), boxes_after);
            if (surely) {
                ++passed_over;
                SCOPED_TRACE(testing::Message() << "seed " << seed << ", line " << k);
                EXPECT_FALSE(hit);
                EXPECT_EQ(contact_face, -1);
                EXPECT_TRUE(contact_normal.x == 4.0f && contact_normal.y == 5.0f && contact_normal.z == 6.0f);
                EXPECT_TRUE(contact_point.x == 1.0 && contact_point.y == 2.0 && contact_point.z == 3.0);
                EXPECT_EQ(boxes_after, boxes_before);
            }
            if (miss == 40.0 && length > 1.0 && k % 11 > 4 && std::isfinite(place.x + place.y + place.z) &&
                place.y < 1e12 && model.group()->reach_state == 1)
            {
                ++clear_by_far;
                far_passed_over += surely ? 1 : 0;
            }
        }
    }
    EXPECT_GT(passed_over, 1000);
    EXPECT_GT(clear_by_far, 100);
    EXPECT_GT(far_passed_over, clear_by_far * 4 / 5);
}

} // namespace
