// The resupply steps: rearming from the class, freeing the launch slots that wait, full repair.
#include "flight/resupply.h"

#include "../dynamics/object_fixture.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/object_release.h"
#include "support/call_log.h"
#include "world/region_lists.h"

#include <gtest/gtest.h>

namespace {

// Checks rearming, the freeing of launch slots and full repair on one craft with two missile
// tubes. The steps are called directly on o, while ObjectWorld supplies the definitions and the
// class entries from which rearm_object takes the missiles. The tests first fill o with values
// that differ from the expected result, so a step that does nothing shows up.
struct Resupply : ::testing::Test {
    ObjectWorld world;
    DynamicObject o;
    // Members are initialised in order of declaration: world has to exist before this call, and
    // the class entry below needs this index.
    int missile = world.add_definition("MISSILE.3D", 3);
    ClassEntry* missile_class = world.add_class("MISSILE", missile);

    Resupply()
    {
        o.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        o.definition = &world.def(world.add_definition("CRAFT.3D", 22));
        o.definition->tube_count = 2;
        o.missile_tubes = new MissileTube[2];
        call_logging = true;
    }
    // The arrays hung on o are left to release_dynamic, which runs while world still exists.
    ~Resupply() override
    {
        call_logging = false;
        logged_calls().clear();
        release_dynamic(&o, false);
    }
};

TEST_F(Resupply, RearmFromTheClassList)
{
    WorldObject target;
    for (int i = 0; i < 2; ++i) o.missile_tubes[i] = MissileTube{500, 40, &target};
    o.missiles = new MissileStore[1]{{7, 99}};
    o.n_missiles = 1;

    // Without variable 3 the tubes empty and the list stays.
    o.class_entry = world.add_class("PLAIN", 0);
    rearm_object(&o);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(o.missile_tubes[i].reload_ms, 0);
        EXPECT_EQ(o.missile_tubes[i].lock_ms, 0);
        EXPECT_EQ(o.missile_tubes[i].target, nullptr);
    }
    ASSERT_EQ(o.n_missiles, 1);
    EXPECT_EQ(o.missiles[0].count, 7);

    // A longer list, found through a parent class, gets an array of its own length.
    ClassEntry* parent = world.add_class("ARMED", 0);
    // Each pair gives a count and a class; the store keeps the count and the definition index of
    // that class, so the last pair becomes 9 of missile.
    ObjectWorld::set_variable(parent, 3,
                              list_of({count_and_class(4, missile_class), count_and_class(2, missile_class),
                                       count_and_class(9, missile_class)}));
    o.class_entry = world.add_class("ARMED_CRAFT", 0, parent);
    rearm_object(&o);
    ASSERT_EQ(o.n_missiles, 3);
    EXPECT_EQ(o.missiles[0].count, 4);
    EXPECT_EQ(o.missiles[1].count, 2);
    EXPECT_EQ(o.missiles[2].count, 9);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(o.missiles[i].definition_index, missile);

    // Rearming again keeps the array and rewrites the pairs.
    MissileStore* array = o.missiles;
    // The used-up count comes back as 2 from the class, while the unchanged length of 3 lets the
    // array stay.
    o.missiles[1].count = 0;
    rearm_object(&o);
    EXPECT_EQ(o.missiles, array);
    EXPECT_EQ(o.missiles[1].count, 2);
}

TEST_F(Resupply, OnlyTheSlotsWaitingForResupplyAreFreed)
{
    o.n_launch_slots = 3;
    o.launch_slots = new LaunchSlot[3];
    // State 4 is the one that waits for resupply: its slot goes back to 0 together with its timer,
    // while states 3 and 1 stay as they are.
    const std::int16_t states[] = {3, 4, 1};
    for (int i = 0; i < 3; ++i) {
        o.launch_slots[i].state = states[i];
        o.launch_slots[i].timer = 1000 + i;
    }
    clear_pending_launch_slots(&o);
    EXPECT_EQ(o.launch_slots[0].state, 3);
    EXPECT_EQ(o.launch_slots[0].timer, 1000);
    EXPECT_EQ(o.launch_slots[1].state, 0);
    EXPECT_EQ(o.launch_slots[1].timer, 0);
    EXPECT_EQ(o.launch_slots[2].state, 1);
}

TEST_F(Resupply, FullRepair)
{
    SurfaceTag structure;
    // Repair clears bit 0x2 and keeps the other two: 0x7 becomes 0x5.
    structure.flags = 0x7;
    o.surface_tag = &structure;
    o.disabled = 1;
    o.shield_max = 300;
    o.armor_max = 900;
    o.shield = o.armor = 1;
    o.condition = o.condition_mark = 10;
    o.disabled_state = 3;
    for (std::uint8_t& r : o.ratings) r = 5;
    o.n_missiles = 0;
    o.wreck_ms = 777;
    repair_object_full(&o);
    EXPECT_EQ(o.disabled, 0);
    EXPECT_EQ(o.shield, 300);
    EXPECT_EQ(o.armor, 900);
    EXPECT_EQ(o.condition, 100);
    EXPECT_EQ(o.condition_mark, 100);
    EXPECT_EQ(o.disabled_state, 0);
    for (std::uint8_t r : o.ratings) EXPECT_EQ(r, 100);
    EXPECT_EQ(structure.flags, 0x5u);
    EXPECT_EQ(o.wreck_ms, 777); // timers, missiles and tubes are not its business
    // structure is a local and already gone when the fixture's destructor releases o.
    o.surface_tag = nullptr;
}

} // namespace
