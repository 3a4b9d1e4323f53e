// The order setters: which links each sets and which it clears.
#include "flight/orders.h"

#include "data/alliance.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"

#include <gtest/gtest.h>

namespace {

// Exercises the order setters on three dynamic objects that share one definition and start in the
// same space region. A test seeds links by hand, gives an order, and compares the links, mission
// and action left behind. Orders in a test run one after another on the same object, so many
// expectations depend on what the previous step left. The objects are plain members; the
// destructor frees just what hangs from them, the relation memory and the two path arrays.
struct Objects : ::testing::Test {
    ObjectDefinition definition;
    DynamicObject o, a, b;
    Region space, planet;

    Objects()
    {
        // order_dock passes this on: DockClimbsOutOfAPlanetFirst expects ordered_speed 250.
        definition.approach_speed = 250;
        for (DynamicObject* x : {&o, &a, &b}) {
            x->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
            x->definition = &definition;
            x->region = &space;
        }
        // This flag is what sets the two regions apart; docking from here can need a climb first.
        planet.planet_surface = 1;
    }
    ~Objects() override
    {
        for (DynamicObject* x : {&o, &a, &b}) {
            relation_memory_free(x);
            // delete[] on null does nothing, so objects that never got a path need no check.
            delete[] x->pa;
            delete[] x->pp;
        }
    }
};

TEST_F(Objects, SettingATargetRestartsTheApproach)
{
    o.aim_offset = Vector3d(1, 2, 3);
    // Allocated with new[] to match the delete[] in the destructor, should the pointers still be
    // set when the test ends.
    o.pa = new PathPoint[2];
    o.pa_count = 2;
    o.pp = new PathPoint[3];
    o.pp_count = 3;
    o.nav_mode = NAV_AVOID_FOLLOW;
    o.route_step = &b;

    // Clearing the target keeps the paths.
    EXPECT_EQ(object_set_target(&o, nullptr), nullptr);
    EXPECT_EQ(o.aim_offset.x, 0.0);
    EXPECT_EQ(o.route_step, nullptr);
    EXPECT_EQ(o.pa_count, 2);
    EXPECT_EQ(o.nav_mode, NAV_AVOID_FOLLOW);

    EXPECT_EQ(object_set_target(&o, &a), &a);
    EXPECT_EQ(o.target, &a);
    EXPECT_EQ(o.pa, nullptr);
    EXPECT_EQ(o.pp, nullptr);
    EXPECT_EQ(o.pa_count + o.pp_count, 0);
    EXPECT_EQ(o.nav_mode, NAV_FOLLOW);
}

TEST_F(Objects, StrikeAndEscort)
{
    // Mission and action get values that a strike would overwrite, so a refused order shows as no
    // change.
    o.mission = MISSION_HOLD;
    o.action = ACTION_HALT;
    order_strike(&o, &o); // nothing
    EXPECT_EQ(o.mission, MISSION_HOLD);
    EXPECT_EQ(o.relations, nullptr);

    order_strike(&o, &a);
    EXPECT_EQ(o.goal, &a);
    EXPECT_EQ(o.target, &a);
    EXPECT_EQ(o.mission, MISSION_STRIKE);
    EXPECT_EQ(o.action, ACTION_PURSUE);
    // The first real strike creates the relation memory, still null after the refused one; ASSERT
    // stops the test before the null pointer could be read.
    ASSERT_NE(o.relations, nullptr);
    EXPECT_EQ(o.relations->grudge, 1);

    o.mission = MISSION_HOLD;
    order_strike(&o, nullptr); // clears target and goal only
    EXPECT_EQ(o.goal, nullptr);
    EXPECT_EQ(o.target, nullptr);
    EXPECT_EQ(o.mission, MISSION_HOLD);

    order_escort(&o, &a);
    EXPECT_EQ(o.mission, MISSION_ESCORT);
    EXPECT_EQ(o.escorted, &a);
    EXPECT_EQ(o.escort_threat, &a);
    EXPECT_EQ(o.goal, &a);

    // A goal elsewhere survives the release; links to the escorted object do not.
    o.goal = &b;
    order_escort(&o, nullptr);
    EXPECT_EQ(o.goal, &b);
    EXPECT_EQ(o.target, nullptr);
    EXPECT_EQ(o.escort_threat, nullptr);
    EXPECT_EQ(o.escorted, nullptr);

    // Joining keeps the leader already escorted.
    order_escort(&o, &a);
    order_join_escort(&o, &b);
    EXPECT_EQ(o.escorted, &a);
    EXPECT_EQ(o.escort_threat, &b);
    EXPECT_EQ(o.goal, &b);
    EXPECT_EQ(o.target, &b);
    order_join_escort(&o, nullptr);
    EXPECT_EQ(o.goal, nullptr);
    EXPECT_EQ(o.target, nullptr);
    EXPECT_EQ(o.escort_threat, nullptr);
    EXPECT_EQ(o.escorted, &a);

    // Without a leader the joined object becomes the leader too: escorted goes from null to b,
    // where above it stayed a.
    o.escorted = nullptr;
    order_join_escort(&o, &b);
    EXPECT_EQ(o.escorted, &b);
}

TEST_F(Objects, DockClimbsOutOfAPlanetFirst)
{
    o.region = &planet;
    o.position = Vector3d(10, 20, 3);
    // Any slot but 0 will do here: slot 0 is treated as the capital ship below and would lose the
    // wait and the supplies.
    o.fleet_slot = 5;
    order_dock(&o, &a, 2, 7);
    EXPECT_EQ(o.goal, &a);
    EXPECT_EQ(o.dock_target, &a);
    EXPECT_EQ(o.target, &a);
    EXPECT_EQ(o.mission, MISSION_DOCK);
    EXPECT_EQ(o.action, ACTION_LEAVE_PLANET);
    // The climb goes straight up: x and y are the object's own, and z goes from 3 to the fixed
    // height.
    EXPECT_EQ(o.orbit_point.x, 10.0);
    EXPECT_EQ(o.orbit_point.y, 20.0);
    EXPECT_EQ(o.orbit_point.z, 152400.0019);
    EXPECT_EQ(o.ordered_speed, 250.0f);
    // The wait of 2 counts as minutes: 2 * 60000 = 120000 ms.
    EXPECT_EQ(o.dock_stay_ms, 120000);
    EXPECT_EQ(o.mission_parameter_word, 7u);

    // Both on the surface: straight in. A wait below one minute is taken as ms; no supply keeps the word.
    a.region = &planet;
    o.mission_parameter_word = 0x10001;
    order_dock(&o, &a, -5, 0);
    EXPECT_EQ(o.action, ACTION_COLLIDE);
    EXPECT_EQ(o.dock_stay_ms, -5);
    EXPECT_EQ(o.mission_parameter_word, 0x10001u);

    // The capital ship neither waits nor runs supplies.
    b.fleet_slot = 0;
    order_dock(&b, &a, 3, 9);
    EXPECT_EQ(b.dock_stay_ms, 0);
    EXPECT_EQ(b.mission_parameter_word, 0u);
    // b is in space and a on the planet, yet b flies straight in: the climb depends on where the
    // ordered object itself is.
    EXPECT_EQ(b.action, ACTION_COLLIDE);

    o.mission = MISSION_HOLD;
    order_dock(&o, nullptr, 1, 1);
    order_dock(&o, &o, 1, 1);
    EXPECT_EQ(o.mission, MISSION_HOLD);
}

TEST_F(Objects, RegionMissions)
{
    // The count is a global shared with other tests. The EXPECT checks do not leave the function
    // on failure, so the restore at the end is reached.
    const int saved_count = region_count;
    // With a count of 3 the valid regions are 0 to 2, so both 3 and -1 leave the destination as it
    // was.
    region_count = 3;
    o.destination_region = 1;
    o.tow_order = 4;
    EXPECT_EQ(order_sad(&o, 3, 22), &o); // region = count: destination kept
    EXPECT_EQ(o.destination_region, 1);
    EXPECT_EQ(o.mission, MISSION_SAD);
    EXPECT_EQ(o.mission_parameter, 22);
    EXPECT_EQ(o.tow_order, 0);
    order_sead(&o, 2, -1);
    EXPECT_EQ(o.destination_region, 2);
    EXPECT_EQ(o.mission, MISSION_SEAD);
    EXPECT_EQ(o.mission_parameter, -1);
    order_cap(&o, -1, 5);
    EXPECT_EQ(o.destination_region, 2);
    EXPECT_EQ(o.mission, MISSION_CAP);
    order_patrol(&o, 0);
    EXPECT_EQ(o.destination_region, 0);
    EXPECT_EQ(o.mission, MISSION_PATROL);
    o.tow_order = 4;
    order_lay(&o, 1, 9);
    EXPECT_EQ(o.mission, MISSION_LAY);
    EXPECT_EQ(o.tow_order, 4); // the mine layer keeps its tow order
    // Seeded so that the sweep can be seen to clear it. The sweep returns its parameter, whereas
    // order_sad returns the object.
    o.goal = &a;
    EXPECT_EQ(order_sweep(&o, 2, 11), 11);
    EXPECT_EQ(o.mission, MISSION_SWEEP);
    EXPECT_EQ(o.sweep_timer_ms, 7500);
    EXPECT_EQ(o.goal, nullptr);
    region_count = saved_count;
}

TEST_F(Objects, RecoverADynamicOrAStaticObject)
{
    EXPECT_FALSE(order_recover(&o, nullptr, 1));
    EXPECT_FALSE(order_recover(&o, &o, 1));
    EXPECT_TRUE(order_recover(&o, &a, 0x20003));
    EXPECT_EQ(o.mission, MISSION_RECOVER);
    EXPECT_EQ(o.action, ACTION_COLLIDE);
    EXPECT_EQ(o.goal, &a);
    EXPECT_EQ(o.mission_parameter_word, 0x20003u);

    // A plain WorldObject is accepted as the goal, but mission and parameter word stay as they
    // were, the word still holding 0x20003 from the order before.
    WorldObject statue;
    o.mission = MISSION_HOLD;
    EXPECT_TRUE(order_recover(&o, &statue, 5));
    EXPECT_EQ(o.goal, &statue);
    EXPECT_EQ(o.mission, MISSION_HOLD);
    EXPECT_EQ(o.mission_parameter_word, 0x20003u);
}

} // namespace
