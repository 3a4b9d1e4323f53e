// The debris clusters: the cells filled around the camera, the same rocks for a cell every time, the
// generator's state after them, their expiry and the fragments that outlive them.
#include "gfx/gfx_test_device.h"
#include "world/world_fixture.h"
#include "effects/debris_field.h"

#include "core/game_random.h"
#include "core/transform.h"
#include "effects/debris_clusters.h"
#include "effects/scenery.h"
#include "gfx/viewport.h"
#include "world/group.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

namespace {

// Builds the region, a fake display and a 640x480 view that the debris code needs, then checks
// clusters through what they leave in region(0): its cluster list, shots, tags and objects. A test
// adds the asteroid definitions, attaches the field, spawns around a camera, then expires.
// Clusters and asteroids end in two steps: expire_debris drops the clusters, and
// sweep_dead_objects frees the asteroids they let go. The definition base, debris clock, frame
// time and generator are globals, so each set-up starts them afresh.
class DebrisClusters : public WorldTest {
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        use_display_system(FakeDisplaySystem::standard());
        // The factory is global and must be in place before Create; TearDown puts the platform's
        // own back.
        render_device_factory = make_recording_device;
        device = std::make_unique<GfxDevice>(0);
        device->SetDisplaySettings(1, 640, 480, 32, 2, 0);
        ASSERT_EQ(device->Create(nullptr), 1);
        gfx_device = device.get();
        // Clusters are made only for cells in view, so without a selected viewport the spawns
        // would have nothing to test against.
        Viewport view;
        view.width = 640;
        view.height = 480;
        view.field_of_view = 60.0f;
        view.near_distance = 1.0f;
        view.far_distance = 1.0e6f;
        device->SetViewport(0, view);
        device->SelectViewport(0);
        // -1 stands for a base not found; a value kept from an earlier test would point into
        // another definition table.
        asteroid_definition_base = -1;
        debris_init();
        frame_ms = 20;
        game_srand(99);
    }
    void TearDown() override
    {
        // Clusters go first, while the field, the definitions and the device they were made with
        // still exist.
        expire_debris(0, 1);
        region(0).contents = nullptr;
        region(0).content_count = 0;
        asteroid_definition_base = -1;
        debris_init();
        groups_free_all();
        // The global only borrows the device that the fixture owns, so it is cleared before the
        // device is destroyed.
        gfx_device = nullptr;
        device.reset();
        render_device_factory = platform_create_render_device;
        direct3d.reset();
        adapter_list = AdapterModeList();
        WorldTest::TearDown();
    }
    // The 24 asteroid definitions after `before` others.
    void AddAsteroids(int before = 2)
    {
        // The fillers keep the asteroids from starting the table, so a base wrongly taken as 0
        // would give wrong variant numbers.
        for (int i = 0; i < before; ++i) add_definition(0, 0);
        for (int v = 1; v <= 24; ++v)
            add_definition(0, 0, 0, v == 1 ? "asteroid1.3d" : ("ASTEROID" + std::to_string(v) + ".3D").c_str());
    }
    void Spawn(const Vector3d& camera, const Transform& view = Transform())
    {
        spawn_debris_cluster(&region(0), camera, view);
    }
    int ClusterCount()
    {
        int n = 0;
        for (DebrisCluster* c = region(0).debris_clusters; c; c = c->next) ++n;
        return n;
    }
    // Per cell and slot: the definition and the position of its asteroid (-1 for an empty slot).
    using Rocks = std::map<std::pair<int, int>, std::tuple<int, double, double, double>>;
    // Keys are cell and slot, so two snapshots compare equal whatever the order of the cluster
    // list. Positions are compared exactly, without a tolerance.
    Rocks Snapshot()
    {
        Rocks rocks;
        for (DebrisCluster* c = region(0).debris_clusters; c; c = c->next)
            for (int i = 0; i < c->count; ++i) {
                const MovingObject* o = c->objects[i];
                rocks[{c->cell, i}] = o ? std::tuple{int(o->definition_index), o->position.x, o->position.y, o->position.z}
                                        : std::tuple{-1, 0.0, 0.0, 0.0};
            }
        return rocks;
    }
    // Expires every cluster and lets the region's sweep free the asteroids that vanished.
    void ExpireAll()
    {
        // This empties the cluster list, but the asteroids stay in the region's shots until the
        // sweep below.
        expire_debris(0, 1);
        sweep_dead_objects(&region(0), 0);
    }

    std::unique_ptr<GfxDevice> device;
    DebrisFieldFixture field;
};

TEST_F(DebrisClusters, ACellGetsTheSameRocksEveryTime)
{
    AddAsteroids();
    field.Attach(region(0), Vector3d(1000, 2000, 3000), 3200.0f, 6);
    // The camera is 500 short of the field's centre along z, so the default view along +z looks
    // into the field.
    const Vector3d camera(1000, 2000, 2500);
    Spawn(camera);
    ASSERT_GT(ClusterCount(), 0);
    const Rocks first = Snapshot();
    int rocks = 0;
    for (const auto& [key, rock] : first) {
        // With the base at index 2, definition 2 is variant 1 and definition 25 is variant 24.
        const int definition = std::get<0>(rock);
        if (definition < 0) continue;
        ++rocks;
        // Type 12 takes the first table of variants.
        const int variant = definition - asteroid_definition_base + 1;
        EXPECT_NE(std::find(std::begin(asteroid_variants_a), std::end(asteroid_variants_a), variant),
                  std::end(asteroid_variants_a));
        const Vector3d p(std::get<1>(rock), std::get<2>(rock), std::get<3>(rock));
        EXPECT_LT(p.Minus(Vector3d(1000, 2000, 3000)).Length(), 3200.0);
    }
    ASSERT_GT(rocks, 0);
    ExpireAll();
    EXPECT_EQ(ClusterCount(), 0);
    EXPECT_EQ(region(0).tags, nullptr) << "the vanished asteroids' tags go with them";
    EXPECT_EQ(region(0).shots, nullptr);
    // Whatever the generator holds, the cells come back the same (once the rocks' model groups are
    // loaded: a first load may draw from the generator).
    for (int i = 0; i < 37; ++i) game_rand();
    Spawn(camera);
    const Rocks again = Snapshot();
    ExpireAll();
    // A quite different seed must not change the rocks: they depend on the cell, not on the
    // generator's state at the time.
    game_srand(31337);
    Spawn(camera);
    EXPECT_EQ(Snapshot(), again);
    int same = 0;
    // The first snapshot may differ in some rocks because loading drew from the generator, so only
    // some must match. The call to at() throws if a cell or slot is absent from the first, so both
    // must cover the same ones.
    for (const auto& [key, rock] : again) same += first.at(key) == rock ? 1 : 0;
    EXPECT_GT(same, 0);
}

TEST_F(DebrisClusters, TheGeneratorGoesOnFromOneDrawPerClusterMade)
{
    AddAsteroids();
    field.Attach(region(0), Vector3d(), 3200.0f, 4);
    game_srand(4242);
    Spawn(Vector3d(0, 0, -100));
    const int made = ClusterCount();
    // More than one cluster is needed to show that the reseeding below is chained from cluster to
    // cluster.
    ASSERT_GT(made, 1);
    const int next = game_rand();
    game_srand(4242);
    // Replays the expected effect on the generator: one draw per cluster, which becomes the next
    // seed. With three clusters, 4242 gives r1, r1 seeds r2, r2 seeds r3, and the draw after
    // seeding with r3 must equal next.
    for (int i = 0; i < made; ++i) game_srand(std::uint32_t(game_rand()));
    EXPECT_EQ(next, game_rand());
    // Seen again, the clusters are refreshed: no generator draw, no new cluster.
    game_srand(5);
    // The first draw from seed 5, taken in advance; if the second spawn drew even once, the later
    // draw would be the second of the sequence.
    const int expected = game_rand();
    game_srand(5);
    Spawn(Vector3d(0, 0, -100));
    EXPECT_EQ(ClusterCount(), made);
    EXPECT_EQ(game_rand(), expected);
}

TEST_F(DebrisClusters, OnlyCellsInViewAndInsideTheGridGetAClusterAndTheLowestCornerNever)
{
    AddAsteroids();
    field.Attach(region(0), Vector3d(), 3200.0f, 0);
    // A range band twice the radius reaches the corners of the grid's cube. At the lowest corner,
    // looking along +z, cells 0..2 of each axis are candidates.
    field.content.upper_range = 200;
    // One unit inside the lowest corner. That corner is about 5543 from the centre, outside the
    // radius of 3200 but within the doubled range of 6400.
    Spawn(Vector3d(-3199, -3199, -3199));
    int count = 0;
    for (DebrisCluster* c = region(0).debris_clusters; c; c = c->next, ++count) {
        EXPECT_NE(c->cell, 0);
        // A cell number packs three axis indices of five bits each, 0 to 31. The shift binds
        // tighter than the mask, so the next two lines read (cell >> 5) & 31 and (cell >> 10) &
        // 31.
        EXPECT_LE(c->cell & 31, 2);
        EXPECT_LE(c->cell >> 5 & 31, 2);
        EXPECT_LE(c->cell >> 10 & 31, 2);
        EXPECT_EQ(c->count, 0);
    }
    EXPECT_GT(count, 0);
    // Three cells on each of three axes give 27 candidates, less cell 0 makes 26; a count below
    // that means the view test dropped at least one more.
    EXPECT_LT(count, 26) << "cells behind the camera are not in view";
    // Outside the field nothing is made.
    ExpireAll();
    // 7000 from the centre is beyond even the doubled range of 6400.
    Spawn(Vector3d(0, 0, 7000));
    EXPECT_EQ(ClusterCount(), 0);
    // Without a screen nothing is in view.
    gfx_device = nullptr;
    Spawn(Vector3d(0, 0, -100));
    EXPECT_EQ(ClusterCount(), 0);
}

TEST_F(DebrisClusters, ASmallFieldSpreadsItsRocksOverAtLeastOneUnit)
{
    // The expected values fit an eighth of the radius with a floor of 1: 3200 / 8 is 400, 16 / 8
    // is 2, while 5 / 8 is below 1 and is raised to it.
    EXPECT_EQ(debris_cluster_spread(5.0f), 1);
    EXPECT_EQ(debris_cluster_spread(7.9f), 1);
    EXPECT_EQ(debris_cluster_spread(16.0f), 2);
    EXPECT_EQ(debris_cluster_spread(3200.0f), 400);
    AddAsteroids();
    field.Attach(region(0), Vector3d(), 5.0f, 8, 10);
    // The cell at the centre: a spread of 1 puts every rock at the cell's corner.
    DebrisCluster cluster(&region(0), 16 + 32 * 16 + 1024 * 16, &field.content);
    int rocks = 0;
    for (int i = 0; i < cluster.count; ++i)
        if (MovingObject* o = cluster.objects[i]) {
            ++rocks;
            // Type 10 takes the second table.
            const int variant = o->definition_index - asteroid_definition_base + 1;
            EXPECT_NE(std::find(std::begin(asteroid_variants_b), std::end(asteroid_variants_b), variant),
                      std::end(asteroid_variants_b));
            EXPECT_EQ(o->position.x, cluster.position.x);
            EXPECT_EQ(o->position.z, cluster.position.z);
        }
    EXPECT_EQ(rocks, 8);
    // The test built this cluster itself, so it takes it down by hand; the sweep then frees the
    // eight asteroids.
    cluster.Destroy();
    sweep_dead_objects(&region(0), 0);
}

TEST_F(DebrisClusters, AClusterLivesAWhileAfterItWasLastSeen)
{
    AddAsteroids();
    field.Attach(region(0), Vector3d(), 3200.0f, 2);
    struct Case {
        int frame_ms, keep;
    } cases[] = {{20, 5000}, {100, 1000}, {200, 1000}, {0, 1000}, {50, 2000}};
    // The keep times fit 100000 / frame_ms with a floor of 1000: 50 ms gives 2000, 200 ms would
    // give 500 and is raised. A frame time of 0 also takes 1000, so it must not be divided by.
    for (const Case& c : cases) {
        debris_init();
        frame_ms = c.frame_ms;
        Spawn(Vector3d(0, 0, -100));
        ASSERT_GT(ClusterCount(), 0);
        // The first argument advances the debris clock. A step of exactly keep leaves clusters
        // alive and one more removes them: at 20 ms they survive 5000 and are gone at 5001.
        expire_debris(c.keep, 0);
        EXPECT_GT(ClusterCount(), 0) << c.frame_ms;
        expire_debris(1, 0);
        EXPECT_EQ(ClusterCount(), 0) << c.frame_ms;
        sweep_dead_objects(&region(0), 0);
        EXPECT_EQ(region(0).shots, nullptr);
    }
    // A clock that would fall below 0 deletes every cluster and starts again at 0.
    Spawn(Vector3d(0, 0, -100));
    // The step brings the clock to exactly -1, the first value below 0: from 2001 it is -2002.
    expire_debris(-debris_clock - 1, 0);
    EXPECT_EQ(ClusterCount(), 0);
    EXPECT_EQ(debris_clock, 0);
}

TEST_F(DebrisClusters, AHitRockBecomesAFragmentThatOutlivesItsCluster)
{
    AddAsteroids();
    field.Attach(region(0), Vector3d(), 3200.0f, 6);
    Spawn(Vector3d(0, 0, -100));
    MovingObject* rock = nullptr;
    DebrisCluster* owner = nullptr;
    int slot = -1;
    for (DebrisCluster* c = region(0).debris_clusters; c && !rock; c = c->next)
        for (int i = 0; i < c->count && !rock; ++i)
            if (c->objects[i]) rock = c->objects[i], owner = c, slot = i;
    ASSERT_NE(rock, nullptr);
    auto* tag = static_cast<SurfaceTag*>(rock->scenery_source);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->flags, 0xA0u);
    EXPECT_EQ(tag->key1, owner->cell);
    EXPECT_EQ(tag->key2, slot);
    EXPECT_EQ(rock->flags & 0x10u, 0x10u);
    EXPECT_GE(rock->spin_rate, 10000);
    EXPECT_LT(rock->spin_rate, 30000);
    const Vector3d where = rock->position;

    // The fragment takes over the rock's tag. The rock loses its tag and its slot and gets a
    // lifetime of -1, which leaves it to the next sweep.
    DynamicObject* fragment = spawn_object_fragment(rock);
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(region(0).objects, fragment);
    EXPECT_EQ(fragment->definition_index, rock->definition_index);
    EXPECT_EQ(fragment->position.x, where.x);
    EXPECT_EQ(fragment->previous_position.z, where.z);
    EXPECT_EQ(fragment->spin_rate, rock->spin_rate);
    EXPECT_EQ(tag->object, fragment);
    // From 0xA0 to 0x28 the 0x20 bit stays, 0x80 is cleared and 0x08 is set.
    EXPECT_EQ(tag->flags, 0x28u);
    EXPECT_EQ(fragment->scenery_source, tag);
    EXPECT_EQ(rock->scenery_source, nullptr);
    EXPECT_EQ(rock->lifetime_ms, -1);
    EXPECT_EQ(owner->objects[slot], nullptr);

    ExpireAll();
    EXPECT_EQ(fragment->life_state, LIFE_ACTIVE);
    EXPECT_EQ(region(0).objects, fragment);
    // The tag is still found under its cell and slot because the fragment holds it; tags of rocks
    // that vanish are removed with them.
    EXPECT_EQ(region_find_tag(&region(0), tag->key1, tag->key2), tag);
    // While the fragment lives its slot stays empty when the cell comes back.
    Spawn(Vector3d(0, 0, -100));
    for (DebrisCluster* c = region(0).debris_clusters; c; c = c->next)
        if (c->cell == tag->key1) {
            EXPECT_EQ(c->objects[tag->key2], nullptr);
        }
}

TEST_F(DebrisClusters, AForgottenObjectLeavesItsSlot)
{
    AddAsteroids();
    field.Attach(region(0), Vector3d(), 3200.0f, 6);
    Spawn(Vector3d(0, 0, -100));
    int forgotten = 0;
    for (DebrisCluster* c = region(0).debris_clusters; c; c = c->next)
        for (int i = 0; i < c->count; ++i)
            if (MovingObject* o = c->objects[i]) {
                // Forgetting clears only the cluster's slot; the object stays in the region, so
                // the test ends its lifetime itself for the sweep to free it.
                debris_forget_object(o);
                EXPECT_EQ(c->objects[i], nullptr);
                // Still the region's, with its tag: the expiry no longer touches it.
                o->lifetime_ms = -1;
                ++forgotten;
            }
    ASSERT_GT(forgotten, 0);
    sweep_dead_objects(&region(0), 0);
    EXPECT_EQ(region(0).shots, nullptr);
    // Expiry must also cope with clusters whose slots have all been emptied.
    ExpireAll();
}

TEST_F(DebrisClusters, WithoutAsteroidDefinitionsTheSlotsStayEmpty)
{
    // Thirty definitions are more than the 24 asteroids need, so it is the missing names, not a
    // short table, that leave the slots empty.
    for (int i = 0; i < 30; ++i) add_definition(0, 0);
    field.Attach(region(0), Vector3d(), 3200.0f, 6);
    Spawn(Vector3d(0, 0, -100));
    ASSERT_GT(ClusterCount(), 0);
    for (DebrisCluster* c = region(0).debris_clusters; c; c = c->next)
        for (int i = 0; i < c->count; ++i) EXPECT_EQ(c->objects[i], nullptr);
    EXPECT_EQ(asteroid_definition_base, -1);
    EXPECT_EQ(region(0).shots, nullptr);
}

} // namespace
