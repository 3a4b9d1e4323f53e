#include "object_fixture.h"

#include "core/frame_state.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "dynamics/weapon_mounts.h"
#include "models/model_node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// An object whose model carries one turret with one gun barrel; the gun's muzzle tags are given in model
// axes. The object owns the model for the test.
struct Mounted {
    DynamicObject o;
    ModelNode* turret = nullptr;
    ModelNode* barrel = nullptr;
    ModelNode* sight = nullptr;

    explicit Mounted(std::initializer_list<std::pair<Vector, Vector>> muzzles)
    {
        o.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        o.model = named_node("hull");
        turret = add_child(o.model, named_node("turret_top"));
        Matrix place;
        place.SetTranslation(Vector(0, 2, 0));
        turret->SetPivotTM(place);
        barrel = add_child(turret, named_node("gun_a"));
        Matrix out;
        out.SetTranslation(Vector(0, 0, 3));
        barrel->SetPivotTM(out);
        sight = add_child(turret, named_node("sight"));
        Matrix side;
        side.SetTranslation(Vector(1, 0, 0));
        sight->SetPivotTM(side);
        for (const auto& m : muzzles) add_tag(barrel, TAG_GUN, m.first, m.second);
        frame_ms = 20;
    }
    ~Mounted()
    {
        delete o.model;
        o.model = nullptr;
        frame_ms = 0;
    }
    WeaponMount& mount() { return o.mounts[0]; }
};

} // namespace

TEST(WeaponMountAim, TurnTowardMovesAQuarterOfTheWayWithinThePitchLimits)
{
    Mounted m({{Vector(0, 0, 0), Vector(0, 0, 1)}});
    ASSERT_TRUE(weapon_mount_exists(&m.o, 0, 0));
    WeaponMount& w = m.mount();
    // No demand at all: nothing moves, not even the nodes.
    w.yaw = 8.0f;
    w.TurnToward(0.0f, 0.0f, 0.02f);
    EXPECT_EQ(w.yaw, 8.0f);
    EXPECT_EQ(m.turret->pivot_tm.m[0][0], 1.0f);
    w.yaw = 0.0f;

    w.TurnToward(100.0f, 40.0f, 0.02f);
    EXPECT_FLOAT_EQ(w.yaw, 10.0f);
    EXPECT_FLOAT_EQ(w.pitch, 25.0f);
    w.TurnToward(100.0f, 40.0f, 0.02f);
    EXPECT_FLOAT_EQ(w.yaw, 17.5f);
    EXPECT_FLOAT_EQ(w.pitch, 43.75f);
    w.TurnToward(100.0f, 40.0f, 0.02f);
    EXPECT_FLOAT_EQ(w.pitch, 45.0f); // clamped at pitch_max
    w.TurnToward(-400.0f, 40.0f, 0.02f);
    EXPECT_FLOAT_EQ(w.pitch, 0.0f); // and at pitch_min

    // The mount node keeps its place and turns about its vertical axis; the children are put back at their
    // rest offsets turned with it.
    const float yaw = w.yaw * 3.14159265f / 180.0f;
    EXPECT_FLOAT_EQ(m.turret->pivot_tm.GetTranslation().y, 2.0f);
    EXPECT_NEAR(std::fabs(m.turret->pivot_tm.m[0][0]), std::cos(yaw), 1e-5);
    const Vector sight = m.sight->pivot_tm.GetTranslation();
    EXPECT_NEAR(std::hypot(sight.x, sight.z), 1.0, 1e-5);
    EXPECT_NEAR(std::fabs(sight.x), std::cos(yaw), 1e-5);
    EXPECT_FLOAT_EQ(sight.y, 0.0f);
}

TEST(WeaponMountAim, MuzzleTagsComeFromTheBarrelInTheObjectsFrame)
{
    // Tags in model axes: the barrel sits 3 ahead (model z) of a turret 2 up (model y).
    Mounted m({{Vector(0, 0, 0), Vector(0, 0, 1)}, {Vector(1, 0, 0), Vector(1, 0, 1)}});
    ASSERT_TRUE(weapon_mount_exists(&m.o, 0, 0));
    Vector3d p, d;
    ASSERT_TRUE(mount_tag_vectors(&m.mount(), p, d, 1));
    EXPECT_NEAR(p.x, 3.0, 1e-6); // world x = model z
    EXPECT_NEAR(p.y, -1.0, 1e-6); // world y = -model x
    EXPECT_NEAR(p.z, 2.0, 1e-6); // world z = model y
    EXPECT_NEAR(d.x, 4.0, 1e-6);
    EXPECT_EQ(m.mount().tags_cached, 1);
    EXPECT_EQ(m.mount().pitch_max, 45.0f); // a level tag changes no limit
    EXPECT_FALSE(mount_tag_vectors(&m.mount(), p, d, 2));
    EXPECT_FALSE(mount_tag_vectors(nullptr, p, d, 0));

    // A tag that points 45 degrees down lowers both limits by that angle on first use.
    Mounted low({{Vector(0, 0, 0), Vector(0, -1, 1)}});
    ASSERT_TRUE(weapon_mount_exists(&low.o, 0, 0));
    ASSERT_TRUE(mount_tag_vectors(&low.mount(), p, d, 0));
    EXPECT_NEAR(low.mount().pitch_max, 0.0f, 1e-4);
    EXPECT_NEAR(low.mount().pitch_min, -45.0f, 1e-4);
    ASSERT_TRUE(mount_tag_vectors(&low.mount(), p, d, 0));
    EXPECT_NEAR(low.mount().pitch_min, -45.0f, 1e-4); // only once
}

TEST(WeaponMountAim, MountsTurnToRestOrTowardTheTargetWithTheYawWrapped)
{
    Mounted m({{Vector(0, 0, 0), Vector(0, 0, 1)}});
    aim_weapon_mount(&m.o, 0, 1, nullptr); // no such mount: nothing
    ASSERT_TRUE(weapon_mount_exists(&m.o, 0, 0));
    WeaponMount& w = m.mount();
    // Without a target: four quarter steps toward yaw 0 and pitch 0.1, one per tag place.
    w.yaw = 16.0f;
    aim_weapon_mount(&m.o, 0, 0, nullptr);
    EXPECT_NEAR(w.yaw, 16.0f * std::pow(0.75f, 4.0f), 1e-4);

    // With a target to the left of a mount turned near the back, the yaw passes 180 and wraps.
    DynamicObject target;
    target.position = Vector3d(-100, 100, 2);
    w.busy = 1;
    w.yaw = 179.0f;
    for (int i = 0; i < 20; ++i) aim_weapon_mount(&m.o, 0, 0, &target);
    EXPECT_GE(w.yaw, -180.0f);
    EXPECT_LE(w.yaw, 180.0f);
    EXPECT_LT(w.yaw, 0.0f);

    // A not busy mount is not aimed.
    w.busy = 0;
    const float held = w.yaw;
    aim_weapon_mount(&m.o, 0, 0, &target);
    EXPECT_EQ(w.yaw, held);
}

TEST(WeaponMountAim, ALoweredTagFlipsThePitchLimit)
{
    Mounted m({{Vector(0, 0, 0), Vector(0, -0.1f, 1)}});
    ASSERT_TRUE(weapon_mount_exists(&m.o, 0, 0));
    WeaponMount& w = m.mount();
    w.tags_cached = 1; // the limits as set up
    DynamicObject target;
    target.position = Vector3d(100, 0, 0);
    aim_weapon_mount(&m.o, 0, 0, &target);
    EXPECT_EQ(w.pitch_max, -45.0f);
    EXPECT_EQ(w.pitch_min, 0.0f);
    aim_weapon_mount(&m.o, 0, 0, &target); // negative now: kept
    EXPECT_EQ(w.pitch_max, -45.0f);
}
