/*
 * Checks the model tag code on small node trees built by hand: counting and collecting tagged
 * vectors, finding weapon mounts and wheels, naming trail owners and attaching emitters. A test
 * builds a tree, hangs tags or meshes on its nodes, calls one of the search functions and compares
 * output and state flags. Tag coordinates are given in model axes and expected in world axes, so
 * the first test's axis mapping underlies the numbers in the later ones.
 */
#include <gtest/gtest.h>

#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "object_fixture.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

// An object whose model instance goes with it.
struct Modelled : DynamicObject {
    ~Modelled()
    {
        // The base destructor runs after this body, so the pointer is cleared to leave it no freed
        // address.
        delete model;
        model = nullptr;
    }
};

std::unique_ptr<ModelNode> tree_of(const char* root_name)
{
    return std::unique_ptr<ModelNode>(named_node(root_name));
}

Matrix translation(float x, float y, float z)
{
    Matrix m;
    m.SetTranslation(Vector(x, y, z));
    return m;
}

} // namespace

TEST(ModelTags, TagVectorsTurnIntoWorldAxes)
{
    Vector3d out;
    // The matrix applies first, in model axes: (1, 2, 3) moves to (11, 22, 33). Only then are the
    // axes swapped, which gives (33, -11, 22).
    tag_vector_to_world(out, Vector(1.0f, 2.0f, 3.0f), translation(10.0f, 20.0f, 30.0f));
    EXPECT_EQ(out.x, 33.0);  // model z
    EXPECT_EQ(out.y, -11.0); // minus model x
    EXPECT_EQ(out.z, 22.0);  // model y
}

TEST(ModelTags, CountAndCollectWalkTheTreeDepthFirstWithEachNodesMatrix)
{
    auto root = tree_of("hull");
    add_tag(root.get(), TAG_GUN, Vector(0, 0, 1), Vector(0, 0, 2));
    ModelNode* a = add_child(root.get(), named_node("a"));
    a->SetPivotTM(translation(0, 5, 0));
    ModelNode* a1 = add_child(a, named_node("a1"));
    a1->SetPivotTM(translation(0, 0, 7));
    add_tag(a1, TAG_GUN, Vector(0, 0, 0), Vector(0, 0, 1));
    ModelNode* b = add_child(root.get(), named_node("b"));
    // Start and end coincide, yet the tag still counts and still fills a slot: it is the third of
    // n and points[2], where model x 3 becomes world y -3.
    add_tag(b, TAG_GUN, Vector(3, 0, 0), Vector(3, 0, 0)); // zero length: only logged
    add_tag(b, TAG_TURRET, Vector(0, 0, 0), Vector(0, 0, 1));

    int n = 0;
    count_model_tags(TAG_GUN, n, root.get());
    EXPECT_EQ(n, 3);
    // The count is added to n, not assigned, so a null root leaves the 3 from the call before.
    count_model_tags(TAG_GUN, n, nullptr);
    EXPECT_EQ(n, 3);

    TagPointPair points[4];
    TagPointPair* cursor = points;
    // The cursor is passed by reference and ends one past the last pair written. The default
    // matrix acts as the identity, so the hull's model z of 1 arrives as world x 1.
    collect_tag_vectors(TAG_GUN, cursor, points + 4, root.get(), Matrix(), nullptr);
    ASSERT_EQ(cursor, points + 3);
    EXPECT_EQ(points[0].position.x, 1.0);
    EXPECT_EQ(points[1].position.x, 7.0); // a1's own 7, then a's 5 along model y (world z)
    EXPECT_EQ(points[1].position.z, 5.0);
    EXPECT_EQ(points[2].position.y, -3.0);

    // The cursor never passes the end it is given.
    cursor = points;
    // Three vectors match but only two slots are offered, so the walk must drop the third.
    collect_tag_vectors(TAG_GUN, cursor, points + 2, root.get(), Matrix(), nullptr);
    EXPECT_EQ(cursor, points + 2);
}

TEST(ModelTags, FindTagVectorsLooksAtTheNodeItselfOnly)
{
    auto root = tree_of("hull");
    ModelNode* child = add_child(root.get(), named_node("pod"));
    add_tag(child, TAG_POD, Vector(1, 0, 0), Vector(2, 0, 0));
    Vector3d p, d;
    EXPECT_FALSE(find_tag_vectors(root.get(), p, d, TAG_POD, Matrix()));
    EXPECT_FALSE(find_tag_vectors(nullptr, p, d, TAG_POD, Matrix()));
    ASSERT_TRUE(find_tag_vectors(child, p, d, TAG_POD, Matrix()));
    EXPECT_EQ(p.y, -1.0);
    // The second output is the tag's end point, not end minus start: model x 2 becomes -2, where a
    // difference would give -1.
    EXPECT_EQ(d.y, -2.0);
}

TEST(ModelTags, MountsComeFromTheChildrenOfTurretNodesFourPerGroup)
{
    Modelled o;
    o.model = named_node("hull");
    ModelNode* turret = add_child(o.model, named_node("turret_top"));
    // Six guns sit at x 0 to 5, two more than a group holds, to show what becomes of the surplus.
    for (char c = 'a'; c <= 'f'; ++c) {
        ModelNode* gun = add_child(turret, named_node((std::string("gun_") + c).c_str()));
        gun->SetPivotTM(translation(float(c - 'a'), 0, 0));
        add_tag(gun, TAG_GUN, Vector(0, 0, 0), Vector(0, 0, 1));
    }
    // A launcher whose tagged part lies one node deeper, and a barrel without a tag.
    ModelNode* pod_turret = add_child(o.model, named_node("turret_aft"));
    ModelNode* rack = add_child(pod_turret, named_node("rack"));
    add_tag(add_child(rack, named_node("missile_l")), TAG_MISSILE, Vector(0, 0, 0), Vector(0, 0, 1));
    add_child(pod_turret, named_node("missile_r"));

    // Indexes outside the groups and mounts answer false without building anything.
    EXPECT_FALSE(weapon_mount_exists(&o, 3, 0));
    EXPECT_FALSE(weapon_mount_exists(&o, -1, 0));
    EXPECT_FALSE(weapon_mount_exists(&o, 0, 4));
    EXPECT_EQ(o.mounts_built, 0);

    for (int i = 0; i < 4; ++i) EXPECT_TRUE(weapon_mount_exists(&o, 0, i)) << i;
    // Four queries still leave this at 1: the mounts are not built again for each one.
    EXPECT_EQ(o.mounts_built, 1);
    EXPECT_EQ(o.mounts[0].node, turret);
    EXPECT_EQ(o.mounts[3].barrel_node, turret->children[3]);
    EXPECT_EQ(o.mounts[0].pitch_max, 45.0f);
    EXPECT_EQ(o.mounts[0].tag_key, TAG_GUN);
    EXPECT_EQ(o.mounts[0].rest_offsets[5].x, 5.0f); // the sixth gun's translation: 8 offsets are kept
    // The fifth and sixth guns do not spill over into the next group.
    EXPECT_FALSE(weapon_mount_exists(&o, 1, 0));
    EXPECT_TRUE(weapon_mount_exists(&o, 2, 0));
    // Mounts lie in one flat array at group * 4 + index, so group 2 starts at 8.
    EXPECT_EQ(o.mounts[8].node, pod_turret);
    // The barrel is the turret's direct child, even though the tag sits on the missile node below
    // it.
    EXPECT_EQ(o.mounts[8].barrel_node, rack);
    EXPECT_FALSE(weapon_mount_exists(&o, 2, 1));

    DynamicObject no_model;
    EXPECT_FALSE(weapon_mount_exists(&no_model, 0, 0));
    EXPECT_EQ(no_model.mounts_built, 0);
}

TEST(ModelTags, WheelsAreTheChildrenNamedTireUpToEight)
{
    auto root = tree_of("buggy");
    ModelNode* axle = nullptr;
    for (int i = 0; i < 10; ++i) {
        // The axle is added just before its first tire, so it becomes the root's third child and
        // takes tires 2 to 9.
        if (i == 2) axle = add_child(root.get(), named_node("axle"));
        ModelNode* tire = add_child(i < 2 ? root.get() : axle, named_node(i == 1 ? "flat_tire" : "tire"));
        tire->GetMesh()->box_min[1] = -0.5f;
        // The second tire gets equal minimum and maximum, a height of zero; the others are 1 high,
        // which gives a roll rate of about 18.24.
        tire->GetMesh()->box_max[1] = i == 1 ? -0.5f : 0.5f;
    }
    WheelRecord wheels[8];
    int n = 0;
    collect_tire_tags(wheels, root.get(), n);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(wheels[0].node, root->children[0]);
    EXPECT_EQ(wheels[0].present, 1);
    EXPECT_NEAR(wheels[0].roll_rate, 180.0 / (M_PI * M_PI), 1e-4);
    EXPECT_EQ(wheels[1].roll_rate, 0.0f); // no height: it cannot roll
    EXPECT_EQ(wheels[2].node, axle->children[0]);
    // Two tires from the root and six from the axle fill the eight records; the axle's last two
    // are left out.
    EXPECT_EQ(wheels[7].node, axle->children[5]);
}

TEST(ModelTags, TrailOwnerNamesFollowTheKind)
{
    ObjectWorld world;
    const struct {
        int kind;
        std::uint32_t flags;
        const char* owner;
    } cases[] = {{0, 0x4000, "missile"}, {0, 0, nullptr},    {12, 0, "probe"},     {19, 0, "fighter"},
                 {22, 0, "fighter"},     {20, 0, "shuttle"}, {21, 0, "transport"}, {23, 0, "cruiser"},
                 {24, 0, "carrier"},     {29, 0, "grenade"}, {39, 0, "grenade"},   {40, 0, nullptr},
                 {5, 0, nullptr},        {26, 0, nullptr}};
    for (const auto& c : cases) {
        ObjectDefinition def;
        def.kind = static_cast<std::int16_t>(c.kind);
        def.flags = c.flags;
        DynamicObject o;
        o.definition = &def;
        const char* owner = trail_owner_name(&o);
        // Building a std::string from a null pointer is undefined, so "-" stands for no owner on
        // both sides.
        EXPECT_EQ(std::string(owner ? owner : "-"), std::string(c.owner ? c.owner : "-")) << c.kind;
    }
}

TEST(ModelTags, TrailsAttachOnlyToAVisibleActiveObjectAndOnce)
{
    ObjectDefinition fighter;
    // Kind 22 has a trail owner name, so the definition itself does not stop the attaching.
    fighter.kind = 22;
    auto make = [&](bool with_emitter) {
        auto o = std::make_unique<Modelled>();
        o->definition = &fighter;
        o->model = named_node("hull");
        if (with_emitter)
            add_tag(add_child(o->model, named_node("engine")), TAG_CONTRAIL, Vector(0, 0, 0), Vector(0, 0, -1),
                    "exhaust");
        return o;
    };

    auto o = make(true);
    attach_trail_effects(o.get());
    EXPECT_EQ(o->effect_flags, 0x01);
    detach_trail_effects(o.get());
    EXPECT_EQ(o->effect_flags, 0x00);

    auto none = make(false);
    attach_trail_effects(none.get());
    // Bit 0x02 marks the fruitless search; the last blocker below shows that this bit alone
    // prevents another.
    EXPECT_EQ(none->effect_flags, 0x03); // searched, nothing found: not searched again

    // Each of these keeps the flags as they are.
    const std::function<void(DynamicObject&)> blockers[] = {
        [](DynamicObject& d) { d.life_state = LIFE_WRECK; },
        [](DynamicObject& d) { d.disabled = 1; },
        [](DynamicObject& d) { d.cloak_state = 1; },
        [](DynamicObject& d) { d.anomaly_link = reinterpret_cast<Anomaly*>(&d); },
        [](DynamicObject& d) { d.effect_flags = 0x20; },
        [](DynamicObject& d) { d.effect_flags = 0x02; },
    };
    for (const auto& block : blockers) {
        auto b = make(true);
        block(*b);
        // Read after the blocker has run, since two of the blockers change the flags themselves.
        const std::uint8_t before = b->effect_flags;
        attach_trail_effects(b.get());
        EXPECT_EQ(b->effect_flags, before);
        // The link points at the object itself and not at a real Anomaly, so it is cleared before
        // the object is destroyed.
        b->anomaly_link = nullptr;
    }
}

TEST(ModelTags, JetpackEmittersAreOnlyThoseUnderJetpackNodes)
{
    auto root = tree_of("commando");
    add_tag(root.get(), TAG_CONTRAIL, Vector(0, 0, 0), Vector(0, 1, 0), "breath");
    bool found = false;
    // The root has an emitter but its name does not match, so found stays false.
    attach_named_emitters(root.get(), "jetpack", found);
    EXPECT_FALSE(found);
    // The mixed case and the suffix show that the match ignores case and accepts a longer node
    // name.
    ModelNode* pack = add_child(root.get(), named_node("JetPack_left"));
    add_tag(pack, TAG_CONTRAIL, Vector(0, 0, 0), Vector(0, -1, 0), "flame");
    attach_named_emitters(root.get(), "jetpack", found);
    EXPECT_TRUE(found);
    // Reset so that the next check cannot pass on the result of the previous search.
    found = false;
    // No node here is named after a fighter, yet emitters are found: the node name restricts the
    // search for "jetpack" but not for this owner.
    attach_named_emitters(root.get(), "fighter", found);
    EXPECT_TRUE(found);
}
