/*
 * Checks what init_dynamic makes of an object from its definition, the variables of its class and
 * an optional launcher, and what init_dynamic_stores reads from a model tree. ObjectWorld fills
 * the global definition and class tables; a test hangs variables on the classes, builds objects
 * and compares their fields. Made pairs init_dynamic with release_dynamic, so its objects are
 * released before the world they refer to. Initialising an object can also write into the shared
 * definition, so the order in which objects are made matters. The death tests at the end cover the
 * paths that end the process.
 */
#include <gtest/gtest.h>

#include "core/game_random.h"
#include "data/alliance.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/object_init.h"
#include "dynamics/object_release.h"
#include "object_fixture.h"
#include "support/allocation_failure.h"
#include "support/temp_dir.h"

#include <cmath>

namespace {

// An object that releases what it owns when the test ends.
struct Made {
    DynamicObject o;
    Made() = default;
    // Declare a launched object after its launcher. Locals are destroyed in reverse order, so it
    // is then released while the launcher it points to still exists.
    Made(int definition, DynamicObject* launcher = nullptr, bool keep = false)
    {
        init_dynamic(&o, nullptr, definition, launcher, keep);
    }
    ~Made() { release_dynamic(&o, false); }
};

class ObjectInit : public ::testing::Test {
  protected:
    // Must stay the first member: members are built in the order of declaration, and the ones
    // below call into the world, each class also needing the index set just before it. The world
    // takes index 0 for itself, so the round gets 1 and the missile 2.
    ObjectWorld world;
    int round = world.add_definition("ROUND.3D", 1);
    ClassEntry* round_class = world.add_class("ROUND", round);
    int missile = world.add_definition("MISSILE.3D", 3);
    ClassEntry* missile_class = world.add_class("MISSILE", missile);

    // A class of a new definition of that kind.
    ClassEntry* craft(const char* name, int kind = 22)
    {
        return world.add_class(name, world.add_definition(name, kind));
    }
    // Returns a raw pointer that the caller must hand to an owner, as set_variable is. The items
    // are added after list_of has set the count to 0, so the count has to be written again.
    ClassValue* rounds(int n)
    {
        ClassValue* list = list_of({});
        for (int i = 0; i < n; ++i) list->items.push_back(class_value(round_class));
        list->count = n;
        return list;
    }
};

} // namespace

// The base is 6. A missile load, bay contents and guns add 2 each, the guns as a group, while
// turrets add 2 apiece. Six turrets with everything else make 6 + 6 + 12 = 24, exactly the limit;
// nine would make 30 and are held to 24.
TEST_F(ObjectInit, MaxTrackedGrowsByTwoPerWeaponKindAndStopsAt24)
{
    struct Case {
        const char* name;
        bool missiles, bays;
        int turrets, guns;
        int expected;
    };
    const Case cases[] = {
        {"nothing", false, false, 0, 0, 6},
        {"missile load", true, false, 0, 0, 8},
        {"bay contents", false, true, 0, 0, 8},
        {"guns", false, false, 0, 3, 8},
        {"two turrets", false, false, 2, 0, 10},
        {"everything, 6 turrets", true, true, 6, 2, 24},
        {"everything, 9 turrets", true, true, 9, 2, 24},
    };
    for (const Case& c : cases) {
        ClassEntry* cls = craft(c.name);
        // This refers into the table that add_definition appends to, so it is fetched anew after
        // each new class.
        ObjectDefinition& def = world.def(cls->definition_index);
        def.turret_count = static_cast<std::int16_t>(c.turrets);
        def.gun_count = static_cast<std::int16_t>(c.guns);
        // Variable 3 is the missile load, 4 the bay contents, 2 the rounds of the turrets and 1
        // those of the guns. The last two lists are made as long as the counts in the definition,
        // since a list of another length is dropped. Tube and bay counts stay 0: a load counts
        // towards tracking without them.
        if (c.missiles) ObjectWorld::set_variable(cls, 3, list_of({count_and_class(2, missile_class)}));
        if (c.bays) ObjectWorld::set_variable(cls, 4, list_of({count_and_class(1, cls)}));
        if (c.turrets) ObjectWorld::set_variable(cls, 2, rounds(c.turrets));
        if (c.guns) ObjectWorld::set_variable(cls, 1, rounds(c.guns));

        Made m(cls->definition_index);
        EXPECT_EQ(m.o.max_tracked, c.expected) << c.name;
        ASSERT_NE(m.o.tracked, nullptr) << c.name;
        for (int i = 0; i < m.o.max_tracked; ++i) EXPECT_EQ(m.o.tracked[i], nullptr);
        EXPECT_EQ(m.o.turrets != nullptr, c.turrets > 0) << c.name;
        EXPECT_EQ(m.o.gun_points != nullptr, c.guns > 0) << c.name;
        for (int i = 0; i < c.turrets; ++i) EXPECT_EQ(m.o.turrets[i].round_definition, round);
        for (int i = 0; i < c.guns; ++i) EXPECT_EQ(m.o.gun_points[i].definition_index, round);
    }
}

// The capacity of the first craft is (3 + 4) / 2 = 3. A single missile gives 1 / 2 = 0, so a
// capacity of 0 does not mean an empty load; n_missiles tells that.
TEST_F(ObjectInit, MissileLoadAndCapacityIsHalfTheCountsRoundedDown)
{
    ClassEntry* cls = craft("RAPTOR");
    ObjectWorld::set_variable(cls, 3, list_of({count_and_class(3, missile_class), count_and_class(4, round_class)}));
    world.def(cls->definition_index).tube_count = 2;

    Made m(cls->definition_index);
    ASSERT_EQ(m.o.n_missiles, 2);
    EXPECT_EQ(m.o.missiles[0].count, 3);
    EXPECT_EQ(m.o.missiles[0].definition_index, missile);
    EXPECT_EQ(m.o.missiles[1].count, 4);
    EXPECT_EQ(m.o.missiles[1].definition_index, round);
    EXPECT_EQ(m.o.missile_capacity, 3);
    ASSERT_NE(m.o.missile_tubes, nullptr);
    EXPECT_EQ(m.o.missile_tubes[1].target, nullptr);

    ClassEntry* single = craft("LANCE");
    ObjectWorld::set_variable(single, 3, list_of({count_and_class(1, missile_class)}));
    Made n(single->definition_index);
    EXPECT_EQ(n.o.missile_capacity, 0);
    EXPECT_EQ(n.o.missile_tubes, nullptr); // no tubes: the load is kept all the same
    EXPECT_EQ(n.o.n_missiles, 1);
}

// A list whose length differs from the definition's count gives no array and sets the count in the
// shared definition to 0. The first object still gets 6 + 2 = 8 tracked contacts for its guns. The
// later one finds a count of 0 and gets 6, although the class still has the variable.
TEST_F(ObjectInit, GunOrTurretListThatDoesNotMatchSwitchesThemOffForLaterObjects)
{
    ClassEntry* guns = craft("GUNS");
    world.def(guns->definition_index).gun_count = 2;
    ObjectWorld::set_variable(guns, 1, rounds(1));
    {
        // The inner scope releases this object before the later one is made, so the two share
        // nothing but the changed definition and class.
        Made first(guns->definition_index);
        EXPECT_EQ(first.o.gun_points, nullptr);
        EXPECT_EQ(first.o.max_tracked, 8); // the variable counts even when its length does not match
    }
    EXPECT_EQ(world.def(guns->definition_index).gun_count, 0);
    Made later(guns->definition_index);
    EXPECT_EQ(later.o.gun_points, nullptr);
    EXPECT_EQ(later.o.max_tracked, 6);

    // A class with no gun variable at all ends the same way as one with a list of the wrong
    // length.
    ClassEntry* bare = craft("BARE");
    world.def(bare->definition_index).gun_count = 1;
    Made no_variable(bare->definition_index);
    EXPECT_EQ(no_variable.o.gun_points, nullptr);
    EXPECT_EQ(world.def(bare->definition_index).gun_count, 0);

    ClassEntry* turrets = craft("TURRETS");
    world.def(turrets->definition_index).turret_count = 3;
    ObjectWorld::set_variable(turrets, 2, rounds(2));
    Made t(turrets->definition_index);
    EXPECT_EQ(t.o.turrets, nullptr);
    // Turrets differ from guns here: the mismatch already counts for the first object, which gets
    // 6 and not 6 + 3 * 2 = 12.
    EXPECT_EQ(t.o.max_tracked, 6);
    EXPECT_EQ(world.def(turrets->definition_index).turret_count, 0);
}

// FIGHTER has definition index 0, so a concrete subclass must be drawn in its place. There is one
// draw for the bay entry, not one per slot: slots 0 to 2 share its result, and the two shuttles
// follow in slots 3 and 4.
TEST_F(ObjectInit, AbstractBayClassPicksOneConcreteSubclassForAllItsSlots)
{
    ClassEntry* fighter = world.add_class("FIGHTER", 0);
    ClassEntry* raptor = world.add_class("RAPTOR", world.add_definition("RAPTOR.3D", 22), fighter);
    ClassEntry* lance = world.add_class("LANCE", world.add_definition("LANCE.3D", 22), fighter);
    ClassEntry* shuttle = craft("SHUTTLE", 20);
    ClassEntry* carrier = craft("CARRIER", 24);
    world.def(carrier->definition_index).bay_count = 2;
    ObjectWorld::set_variable(carrier, 4, list_of({count_and_class(3, fighter), count_and_class(2, shuttle)}));

    for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        game_srand(seed);
        game_rand(); // the AI think interval draws first
        // Replays the numbers that init_dynamic is expected to draw, after which the seed is set
        // again so that the object sees the same sequence. Another draw placed before the subclass
        // pick in init_dynamic would shift the sequence and break this expectation.
        const int expected = fighter->subclasses[game_rand() % 2]->definition_index;
        game_srand(seed);
        Made m(carrier->definition_index);
        ASSERT_EQ(m.o.n_launch_slots, 5);
        // Despite its name, class_id holds the index of a definition, not the class_id of a
        // ClassEntry.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(m.o.launch_slots[i].class_id, expected) << seed;
        for (int i = 3; i < 5; ++i) EXPECT_EQ(m.o.launch_slots[i].class_id, shuttle->definition_index);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(m.o.launch_slots[i].state, 0);
            EXPECT_EQ(m.o.launch_slots[i].object, nullptr);
        }
        EXPECT_TRUE(expected == raptor->definition_index || expected == lance->definition_index);
        ASSERT_NE(m.o.fighter_slots, nullptr);
        EXPECT_EQ(m.o.fighter_slots[0], -1);
        EXPECT_EQ(m.o.fighter_slots[1], -1);
        EXPECT_EQ(m.o.max_tracked, 8);
    }
}

TEST_F(ObjectInit, LaunchedObjectTakesSideSpeedAndStandingGrudgesOfItsLauncher)
{
    ClassEntry* ship = craft("SHIP");
    ClassEntry* rocket = craft("ROCKET", 0);
    // The launch speed is scaled by a thousandth: 2000 adds 2 to the launcher's 100 and makes 102,
    // or gives 2 without a launcher. The top speed is taken over unscaled.
    world.def(rocket->definition_index).launch_speed = 2000;
    world.def(rocket->definition_index).top_speed = 900;
    world.def(rocket->definition_index).lifetime_ms = 12000;
    world.def(rocket->definition_index).damage = 55;

    Made launcher(ship->definition_index), enemy(ship->definition_index), friendly(ship->definition_index);
    launcher.o.race = 5;
    launcher.o.caste = 3;
    launcher.o.speed = 100.0f;
    launcher.o.script_id = 77;
    launcher.o.spawn_flags = 3;
    launcher.o.spawn_value = 1234;
    // The last argument marks a standing grudge. One entry of each sort is added, so a launched
    // object that ends up with a single relation shows that the plain one was filtered out.
    relation_memory_add(&launcher.o, &enemy.o, true);
    relation_memory_add(&launcher.o, &friendly.o, false);

    Made m(rocket->definition_index, &launcher.o);
    EXPECT_EQ(m.o.race, 5);
    EXPECT_EQ(m.o.caste, 3);
    EXPECT_FLOAT_EQ(m.o.speed, 102.0f);
    EXPECT_EQ(m.o.max_speed, 900.0f);
    EXPECT_EQ(m.o.lifetime_ms, 12000);
    EXPECT_EQ(m.o.damage, 55);
    EXPECT_EQ(m.o.home, &launcher.o);
    EXPECT_EQ(m.o.launcher, &launcher.o);
    EXPECT_EQ(m.o.launcher_hold_ms, 3000);
    EXPECT_EQ(m.o.launcher_script_id, 77);
    EXPECT_EQ(m.o.spawn_flags, 3);
    EXPECT_EQ(m.o.spawn_value, 1234);
    ASSERT_NE(m.o.relations, nullptr);
    EXPECT_EQ(m.o.relations->object, &enemy.o);
    EXPECT_EQ(m.o.relations->grudge, 1);
    EXPECT_EQ(m.o.relations->next, nullptr); // the launcher's plain acquaintance is not inherited

    // The same definition without a launcher: race, caste, home and relations come out empty, so
    // the values checked above did come from the launcher.
    Made alone(rocket->definition_index);
    EXPECT_EQ(alone.o.race, 0);
    EXPECT_EQ(alone.o.caste, 0);
    EXPECT_FLOAT_EQ(alone.o.speed, 2.0f);
    EXPECT_EQ(alone.o.home, nullptr);
    EXPECT_EQ(alone.o.relations, nullptr);
}

// With the keep flag the fleet slot, crew index and both script ids survive, and the launcher's
// fleet slot 3 does not replace the object's 5. The launcher's script id is the exception: the old
// 9 gives way to 42. Without the flag the same fields fall back to -1 or 0.
TEST_F(ObjectInit, KeepIdentityKeepsSlotsAndScriptIdsButTakesTheLaunchersId)
{
    ClassEntry* ship = craft("SHIP");
    Made launcher(ship->definition_index);
    launcher.o.script_id = 42;
    launcher.o.fleet_slot = 3;

    Made m;
    m.o.fleet_slot = 5;
    m.o.crew_index = 17;
    m.o.script_id = 2100;
    m.o.script_id2 = 4100;
    m.o.launcher_script_id = 9;
    init_dynamic(&m.o, nullptr, ship->definition_index, &launcher.o, true);
    EXPECT_EQ(m.o.fleet_slot, 5);
    EXPECT_EQ(m.o.crew_index, 17);
    EXPECT_EQ(m.o.script_id, 2100);
    EXPECT_EQ(m.o.script_id2, 4100);
    EXPECT_EQ(m.o.launcher_script_id, 42);
    EXPECT_EQ(m.o.progress_ms, 0x7fffffff);
    // Gives back what the first call allocated before the object is filled again. The fields keep
    // their old values until then, so the second call has real leftovers to reset.
    release_dynamic(&m.o, false);

    init_dynamic(&m.o, nullptr, ship->definition_index, nullptr, false);
    EXPECT_EQ(m.o.fleet_slot, -1);
    EXPECT_EQ(m.o.crew_index, -1);
    EXPECT_EQ(m.o.script_id, 0);
    EXPECT_EQ(m.o.script_id2, 0);
    EXPECT_EQ(m.o.launcher_script_id, 0);
}

TEST_F(ObjectInit, StartsActiveWithTheDefinitionsDefencesAndFreshOrders)
{
    ClassEntry* station = craft("STATION", 26);
    ObjectDefinition& def = world.def(station->definition_index);
    def.shield_max = 500;
    def.armor_max = 700;
    def.gun_reload_ms = 250;
    def.pod_count = 3;

    Made m;
    // Every bit starts set, so the checks below can tell the bits that the initialisation clears
    // from those it leaves alone.
    m.o.effect_flags = 0xff;
    m.o.state_flags = 0xff;
    init_dynamic(&m.o, nullptr, station->definition_index, nullptr, false);
    EXPECT_EQ(m.o.flags, OBJECT_WORLD | OBJECT_DYNAMIC);
    EXPECT_EQ(m.o.class_entry, station);
    EXPECT_EQ(m.o.definition, &def);
    EXPECT_EQ(m.o.head_definition, &def);
    EXPECT_EQ(m.o.life_state, LIFE_ACTIVE);
    EXPECT_EQ(m.o.mission, MISSION_STRIKE);
    EXPECT_EQ(m.o.action, ACTION_PURSUE);
    EXPECT_EQ(m.o.nav_mode, NAV_FOLLOW);
    // The interval is drawn at random, so a range is checked: 4000 up to but not including 10000
    // for the station, 15000 up to 30000 for kind 14 further down. The time left starts at the
    // full interval.
    EXPECT_GE(m.o.ai_think_ms, 4000);
    EXPECT_LT(m.o.ai_think_ms, 10000);
    EXPECT_EQ(m.o.ai_think_left_ms, m.o.ai_think_ms);
    EXPECT_EQ(m.o.shield, 500);
    EXPECT_EQ(m.o.shield_max, 500);
    EXPECT_EQ(m.o.armor, 700);
    EXPECT_EQ(m.o.armor_max, 700);
    EXPECT_EQ(m.o.gun_ready_ms, 250);
    EXPECT_EQ(m.o.escape_pods, 3);
    EXPECT_EQ(m.o.condition, 100);
    EXPECT_EQ(m.o.engine_rating, 100);
    EXPECT_EQ(m.o.systems_rating, 100);
    EXPECT_EQ(m.o.slaved, 1);
    EXPECT_EQ(m.o.ground_clearance, 76.2f);
    EXPECT_EQ(m.o.climb_limit, -200.0f);
    EXPECT_EQ(m.o.oxygen_ms, 1800000);
    EXPECT_EQ(m.o.stance, 255);
    EXPECT_EQ(m.o.stance_target, -1);
    EXPECT_EQ(m.o.person_timer_ms, 60000);
    EXPECT_EQ(m.o.post_direction.x, 1.0);
    EXPECT_EQ(m.o.state_flags, 0x13); // bits 0, 1 and 4 are not the initialisation's
    // Bits 2..5 cleared, trails allowed; a station has no trails, so the search is marked done; bit 7
    // is not the initialisation's.
    EXPECT_EQ(m.o.effect_flags, 0x80 | 0x40 | 0x02 | 0x01);

    ClassEntry* installation = craft("MINEFIELD", 14);
    Made slow(installation->definition_index);
    EXPECT_GE(slow.o.ai_think_ms, 15000);
    EXPECT_LT(slow.o.ai_think_ms, 30000);
    EXPECT_EQ(slow.o.slaved, 0);
}

TEST_F(ObjectInit, TagCountsAndPointsComeFromTheTreeOnceAndStayWithTheDefinition)
{
    ClassEntry* cls = craft("GUNSHIP");
    ObjectDefinition& def = world.def(cls->definition_index);
    // A count of -1 means not counted yet and lets the tags of the tree supply it. A count of 0 or
    // more is taken as known.
    def.gun_count = def.tube_count = def.pod_count = def.bay_count = def.turret_count = -1;
    ObjectWorld::set_variable(cls, 1, rounds(2));

    // Root moved 10 along model x; the wing 2 along model y below it.
    std::unique_ptr<ModelNode> tree(named_node("hull"));
    Matrix root;
    root.SetTranslation(Vector(10.0f, 0.0f, 0.0f));
    tree->SetPivotTM(root);
    add_tag(tree.get(), TAG_COCKPIT, Vector(0, 1, 3), Vector(0, 1, 4));
    add_tag(tree.get(), TAG_POD, Vector(0, 0, 0), Vector(0, 0, 1));
    ModelNode* wing = add_child(tree.get(), named_node("wing"));
    Matrix up;
    up.SetTranslation(Vector(0.0f, 2.0f, 0.0f));
    wing->SetPivotTM(up);
    // Positions add up through the parents: (1, 0, 0) in the wing, plus its (0, 2, 0) and the
    // root's (10, 0, 0), is (11, 2, 0) in model axes, which is x 0, y -11, z 2 in the world.
    add_tag(wing, TAG_GUN, Vector(1, 0, 0), Vector(1, 0, 5));
    add_tag(wing, TAG_GUN, Vector(-1, 0, 0), Vector(-1, 0, 5));

    DynamicObject o;
    init_dynamic(&o, nullptr, cls->definition_index, nullptr, false);
    // The call above sets up the object for its class, but the counts are to come from the tree
    // built here. So the stores are released and the counts put back to -1 before
    // init_dynamic_stores gets the tree.
    release_dynamic(&o, false);
    def.gun_count = def.tube_count = def.pod_count = def.bay_count = def.turret_count = -1;
    init_dynamic_stores(&o, tree.get());

    // World axes: x = model z, y = -model x, z = model y.
    EXPECT_EQ(def.cockpit_position.x, 3.0);
    EXPECT_EQ(def.cockpit_position.y, -10.0);
    EXPECT_EQ(def.cockpit_position.z, 1.0);
    EXPECT_EQ(def.gun_count, 2);
    ASSERT_EQ(def.gun_points.size(), 2u);
    EXPECT_EQ(def.gun_points[0].position.y, -11.0);
    EXPECT_EQ(def.gun_points[0].position.z, 2.0);
    EXPECT_EQ(def.gun_points[1].position.y, -9.0);
    // The length of 5 shows that the direction is not scaled to a unit vector.
    EXPECT_EQ(def.gun_points[1].direction.x, 5.0);
    EXPECT_EQ(def.pod_count, 1);
    EXPECT_EQ(o.escape_pods, 1);
    EXPECT_EQ(def.tube_count, 0);
    EXPECT_EQ(def.bay_count, 0);
    EXPECT_EQ(def.turret_count, 0);
    ASSERT_NE(o.gun_points, nullptr);
    // The two gun tags match the two rounds of the class variable, so the guns are kept and add 2
    // to the base of 6.
    EXPECT_EQ(o.max_tracked, 8);
    release_dynamic(&o, false);

    // A later object of the definition keeps the counts whatever its tree holds.
    std::unique_ptr<ModelNode> bare(named_node("hull"));
    // This tree has no tags, so a fresh count would give 0 guns and 0 pods. The counts are no
    // longer -1, so the tree is not asked.
    init_dynamic_stores(&o, bare.get());
    EXPECT_EQ(def.gun_count, 2);
    EXPECT_NE(o.gun_points, nullptr);
    EXPECT_EQ(o.escape_pods, 1);
    release_dynamic(&o, false);
}

// EXPECT_EXIT runs its statement in a child process, so the fatal exit does not end the test run
// and the objects here stay untouched. The orphan has a definition but no class naming its index,
// and 99 lies far past the two definitions in the table.
TEST(ObjectInitDeathTest, DefinitionWithoutClassOrOutsideTheTableIsFatal)
{
    TempDir dir;
    // Anything written to a relative path while the test runs lands in the temporary directory.
    ScopedCwd cwd(dir.path());
    ObjectWorld world;
    const int orphan = world.add_definition("ORPHAN.3D", 22);
    DynamicObject o;
    EXPECT_EXIT(init_dynamic(&o, nullptr, orphan, nullptr, false), ::testing::ExitedWithCode(1), "No class found");
    MovingObject shot;
    EXPECT_EXIT(init_moving_head(&shot, nullptr, 99, nullptr), ::testing::ExitedWithCode(1),
                "Out of range class index 99");
}

TEST(ObjectInitDeathTest, AllocationFailuresEndThroughOutOfMemory)
{
    // In this style the child starts the test program afresh and runs this test again up to the
    // statement, so the setup below is repeated there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    ScopedCwd cwd(dir.path());
    ObjectWorld world;
    const int ship = world.add_definition("SHIP.3D", 22);
    world.add_class("SHIP", ship);
    // Gives init_dynamic an array to allocate; with no tubes there would be no missile_tubes to
    // fail on.
    world.def(ship).tube_count = 2;
    {
        Made first(ship); // loads the model group, which later objects share
    }
    // The object's first array, its missile tubes; and a node of a relation, as a launcher's grudge
    // gives one.
    EXPECT_EXIT(
        {
            DynamicObject o;
            fail_nothrow_allocation();
            init_dynamic(&o, nullptr, ship, nullptr, false);
        },
        ::testing::ExitedWithCode(10), "Memory allocation failed at dyn_gen, line [0-9]+");
    // The failure is armed inside the child and after both objects exist, so it strikes the
    // relation's node and does not leak into the parent. The flags are set by hand to the values
    // init_dynamic gives, because that call is not made here.
    EXPECT_EXIT(
        {
            DynamicObject a;
            DynamicObject b;
            a.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
            b.flags = a.flags;
            fail_nothrow_allocation();
            relation_memory_add(&a, &b, true);
        },
        ::testing::ExitedWithCode(10), "Memory allocation failed at dyn_gen, line [0-9]+");
}
