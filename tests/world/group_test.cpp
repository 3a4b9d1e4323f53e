// Groups: the list and its flushing, model groups and their children, bounding boxes, the model-bounds
// query, and placing an object facing a point.
#include "group_fixture.h"

#include "support/call_log.h"
#include "support/fp_gear_fixture.h"

#include "core/matrix.h"
#include "data/object_definitions.h"
#include "models/mesh.h"
#include "models/model_node.h"
#include "world/placement.h"

#include <cmath>
#include <cstring>

namespace {

using Groups = GroupTest;

Group* named_group(const char* name)
{
    auto* group = new Group;
    group->name = new char[std::strlen(name) + 1];
    std::strcpy(group->name, name);
    return group;
}

std::vector<std::string> list_names()
{
    std::vector<std::string> names;
    for (Group* g = group_list; g; g = g->next) names.emplace_back(g->name);
    return names;
}

TEST_F(Groups, FlushFreesFromTheTailAndPassesOverKeptGroups)
{
    Group* a = named_group("a");
    Group* b = named_group("b");
    Group* c = named_group("c");
    for (Group* g : {a, b, c}) group_link(g);
    EXPECT_EQ(list_names(), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(group_list_tail, a);
    group_free(b); // linked: left to the flush
    EXPECT_EQ(list_names().size(), 3u);

    // A model group passed over still loses its model.
    b->model = new ModelNode;
    b->flags |= GROUP_KEEP;
    a->flags |= GROUP_KEEP;
    EXPECT_TRUE(groups_flush());
    EXPECT_EQ(list_names(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(b->model, nullptr);
    EXPECT_FALSE(groups_flush());
    EXPECT_EQ(group_list_tail, a);

    groups_free_all();
    EXPECT_EQ(group_list, nullptr);
    EXPECT_EQ(group_list_tail, nullptr);
    EXPECT_FALSE(groups_flush());
}

TEST_F(Groups, ModelGroupsAreFoundByTheirNameWithoutTheFinalC)
{
    open_group_set({{"CRATE.3D", model_bytes(box_model())}});
    Group* box = group_find_by_model("CRATE.3D");
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->name, "CRATE.3D");
    EXPECT_NE(box->model, nullptr);
    EXPECT_NE(box->frame_matrix, nullptr);
    EXPECT_FLOAT_EQ(box->radius, std::sqrt(3.0f)); // a 2 x 2 x 2 box
    EXPECT_EQ(group_find_by_model("crate.3dc"), box);
    EXPECT_EQ(group_find_by_model("Crate.3D"), box);
    EXPECT_EQ(list_names().size(), 1u);
    // "NULL.3DC" is a group file, never a model: without a region there is no group to give.
    open_group_set({{"NULL.3DC", bytes(group_file_write("NULL.3DC", GroupFileGroup{}))}});
    EXPECT_EQ(group_find_by_model("null.3dc"), nullptr);
    EXPECT_EQ(list_names().size(), 1u);
}

TEST_F(Groups, InstanceListMembersStandWhereTheListPutsThem)
{
    object_definitions.table.assign(2, ObjectDefinition());
    object_definitions.names.assign(2, ObjectDefinitionName());
    object_definitions.count = 2;
    object_definitions.names[1].model_file = "CRATE.3D";
    // Model axes x, y (up), z become the world's y, z and -x.
    open_group_set({{"CRATE.3D", model_bytes(box_model())},
                    {"crates.3dg", "3\n{ CRATE.3D 0 0 0 -30 0 0 }\n{ CRATE.3D 0 0 0 30 5 0 }\n{ OTHER.3D 0 0 0 1 1 1 }\n"}});
    Group* list = group_load_instances("crates.3dg");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->object_count, 2);
    std::vector<Vector3d> at;
    for (WorldObject* s = list->statics; s; s = s->next) at.push_back(s->position);
    ASSERT_EQ(at.size(), 2u);
    // Pushed at the head: the last member first.
    EXPECT_NEAR(at[0].Minus(Vector3d(0, 30, 5)).Length(), 0.0, 1e-4);
    EXPECT_NEAR(at[1].Minus(Vector3d(0, -30, 0)).Length(), 0.0, 1e-4);
    EXPECT_EQ(group_load_instances("CRATES.3DG"), list);
}

TEST_F(Groups, ChildGroupsFollowTheNodeTree)
{
    auto* root = new ModelNode;
    auto* arm = new ModelNode;
    auto* hand = new ModelNode;
    arm->box_min = Vector(-3, 0, 0);
    arm->box_max = Vector(0, 4, 0);
    arm->SetTranslation(Vector(0, 5, 0));
    root->AddChild(arm);
    arm->AddChild(hand);
    Group* group = named_group("ARM.3D");
    group->model = root;
    load_group_children(group, root);
    ASSERT_EQ(group->child_count, 1);
    Group* child = group->children[0];
    EXPECT_EQ(child->model, arm);
    EXPECT_EQ(child->name, nullptr);
    EXPECT_FLOAT_EQ(child->radius, 4.0f);
    ASSERT_EQ(child->child_count, 1);
    EXPECT_EQ(child->children[0]->model, hand);
    ASSERT_NE(child->frame_matrix, nullptr);
    EXPECT_EQ(child->frame_matrix->GetTranslation().y, 5.0f);
    group_link(group); // the flush deletes the tree and the child groups
}

TEST_F(Groups, BoundingBoxIsTheUnionOfPointsAndChildBoxes)
{
    GroupFileGroup source;
    source.points = {{0, 0, 0}, {1, 1, 1}};
    source.children = {box_child("wide", 0, 0)};
    source.children[0].points = {{-5, 0, 0}, {2, 3, 4}};
    GroupFileGroup lone;
    lone.children = {box_child("single", 0, 0)};
    lone.children[0].points = {{7, 8, 9}}; // one point: the box needs room of its own

    Group* group = nullptr;
    ASSERT_EQ(group_file_read(group_file_write("b.3DC", source), group), GroupFileStatus::ok);
    Matrix shift;
    shift.SetTranslation(Vector(10, 0, 0));
    ASSERT_TRUE(group_bounding_box(group, shift));
    EXPECT_EQ(group->points[0].x, 5.0);
    EXPECT_EQ(group->points[0].y, 0.0);
    EXPECT_EQ(group->points[1].x, 12.0);
    EXPECT_EQ(group->points[1].z, 4.0);
    EXPECT_TRUE(group->flags & GROUP_BOX_DONE);
    // The child's own box, in its frame, is kept in the child.
    EXPECT_EQ(group->children[0]->points[0].x, -5.0);
    // Computed once: another transform gets the same box.
    ASSERT_TRUE(group_bounding_box(group, Matrix()));
    EXPECT_EQ(group->points[0].x, 5.0);
    group_free(group);

    ASSERT_EQ(group_file_read(group_file_write("l.3DC", lone), group), GroupFileStatus::ok);
    ASSERT_TRUE(group_bounding_box(group, Matrix()));
    EXPECT_EQ(group->points[0].x, 7.0);
    EXPECT_EQ(group->points[1].z, 9.0);
    EXPECT_FALSE(group->flags & GROUP_POINTS_OWNED);
    group_free(group);

    Group empty;
    EXPECT_FALSE(group_bounding_box(&empty, Matrix()));
    EXPECT_TRUE(empty.flags & GROUP_BOX_DONE);
}

TEST_F(Groups, CollideAsBoxMeshesComputeNoBox)
{
    open_group_set({{"SOLID.3D", model_bytes(box_model())}});
    Group* group = group_find_by_model("SOLID.3D");
    ASSERT_NE(group, nullptr);
    group->model->GetMesh()->flags |= 1u;
    EXPECT_FALSE(group_bounding_box(group, Matrix()));
    EXPECT_TRUE(group->flags & GROUP_BOX_DONE);
}

TEST_F(Groups, ObjectModelBoundsAreWorldAxesOfTheModelBox)
{
    open_group_set({{"CRATE.3D", model_bytes(box_model())}});
    WorldObject object;
    object.group = group_find_by_model("CRATE.3D");
    Vector3d a, b;
    ASSERT_TRUE(object_model_bounds(&object, a, b));
    // Model axes (-y, z, x) of world axes: a world corner is (z, -x, y) of the model corner.
    EXPECT_EQ(a.x, -1.0);
    EXPECT_EQ(a.y, 1.0);
    EXPECT_EQ(a.z, -1.0);
    EXPECT_EQ(b.x, 1.0);
    EXPECT_EQ(b.y, -1.0);
    EXPECT_EQ(b.z, 1.0);
    EXPECT_EQ(object.bounds_state, 2);

    WorldObject bare;
    EXPECT_FALSE(object_model_bounds(&bare, a, b));
    EXPECT_EQ(bare.bounds_state, 1);
    bare.group = object.group; // asked once: the failure is kept
    EXPECT_FALSE(object_model_bounds(&bare, a, b));
}

TEST_F(Groups, ModelInstancesComeFromTheGroupsModel)
{
    open_group_set({{"CRATE.3D", model_bytes(box_model())}});
    WorldObject crate;
    crate.group = group_find_by_model("CRATE.3D");
    model_instance_create(&crate, false);
    ASSERT_NE(crate.model, nullptr);
    EXPECT_NE(crate.model, crate.group->model); // an instance of its own
    ModelNode* first = crate.model;
    model_instance_create(&crate, false);
    EXPECT_EQ(crate.model, first);
    model_instance_release(&crate);
    EXPECT_EQ(crate.model, nullptr);

    Group plain; // a group without a model gives no instance
    WorldObject prop;
    prop.group = &plain;
    model_instance_create(&prop, false);
    EXPECT_EQ(prop.model, nullptr);

    // A person's instance becomes its gear record's body; releasing the instance lets the record go of it.
    DynamicObject* commander = new_object(add_definition(5, 0));
    commander->group = group_find_by_model("OFFICER_MCMDR.3D");
    FpTestGear gear;
    commander->fp_character = gear.get();
    model_instance_create(commander, true);
    EXPECT_NE(commander->model, nullptr);
    EXPECT_EQ(gear->model, commander->model);
    model_instance_release(commander);
    EXPECT_EQ(gear->model, nullptr);
    commander->fp_character = nullptr;
    delete commander;
}

// Axis i of an object: column i of its rotation.
Vector3d axis(const WorldObject& o, int i)
{
    return {o.orientation.rotation[0][i], o.orientation.rotation[1][i], o.orientation.rotation[2][i]};
}

TEST_F(Groups, PlacingFacingAPointChoosesTheAuxiliaryAxis)
{
    const double h = std::sqrt(0.5);
    struct Case {
        Vector3d toward;
        Vector3d axes[3];
    };
    const Case cases[] = {
        // Straight along +z: the auxiliary axis is x, never z.
        {{0, 0, 1}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
        {{1, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {{-1, 0, 0}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
        // y the smallest: the auxiliary axis is y.
        {{1, 0, 1}, {{h, 0, h}, {0, 1, 0}, {-h, 0, h}}},
    };
    const Vector3d at(100, 200, 300);
    for (const Case& c : cases) {
        WorldObject o;
        object_place_facing(&o, at, at.Plus(c.toward.Times(50.0)));
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(axis(o, i).x, c.axes[i].x, 1e-6) << c.toward.x << c.toward.y << c.toward.z << " axis " << i;
            EXPECT_NEAR(axis(o, i).y, c.axes[i].y, 1e-6) << c.toward.x << c.toward.y << c.toward.z << " axis " << i;
            EXPECT_NEAR(axis(o, i).z, c.axes[i].z, 1e-6) << c.toward.x << c.toward.y << c.toward.z << " axis " << i;
        }
        EXPECT_EQ(o.position.y, 200.0);
        EXPECT_EQ(o.orientation.translation.z, 300.0);
    }

    // x the smallest and y leading: the object stays upright whichever way along y it faces and
    // whether the facing point lies a little above or below it.
    for (const Vector3d toward : {Vector3d(0, -1, 0.001), Vector3d(0, 1, 0.001), Vector3d(0, -1, -0.001),
                                  Vector3d(0, 1, -0.001), Vector3d(0.0001, -1, 0.3), Vector3d(0, 1, 0.9)}) {
        WorldObject o;
        object_place_facing(&o, at, at.Plus(toward.Times(50.0)));
        const Vector3d up = axis(o, 2);
        EXPECT_GT(up.z, 0.4) << toward.x << "," << toward.y << "," << toward.z;
        const Vector3d cross = axis(o, 0).Cross(axis(o, 1));
        EXPECT_NEAR(cross.Minus(up).Length(), 0.0, 1e-5) << toward.x << "," << toward.y << "," << toward.z;
    }

    // Facing its own position: upright, not a zero rotation. A moving object's sweep starts there.
    MovingObject shot;
    shot.flags = OBJECT_WORLD | OBJECT_SHOT;
    shot.orientation.rotation[0][0] = 0.0f;
    object_place_facing(&shot, at, at);
    EXPECT_EQ(axis(shot, 0).x, 1.0);
    EXPECT_EQ(axis(shot, 2).z, 1.0);
    EXPECT_EQ(shot.sweep_start.x, 100.0);
    EXPECT_EQ(shot.previous_position.z, 300.0);
}

TEST_F(Groups, GapAndFleetSlot)
{
    WorldObject a, b;
    a.position = Vector3d(0, 0, 0);
    b.position = Vector3d(10, 0, 0);
    a.radius = 2.0f;
    b.radius = 3.0f;
    EXPECT_EQ(object_gap(&a, &b), 5.0f);
    EXPECT_EQ(object_gap(&a, nullptr), static_cast<float>(0x3fffffff));
    EXPECT_EQ(object_fleet_slot(&a), -1);
    EXPECT_EQ(object_fleet_slot(&fleet(3)), 3);
}

} // namespace
