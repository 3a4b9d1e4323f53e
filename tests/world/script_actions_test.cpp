// The script actions on objects, orders and flags: orders and their region operands, navigation
// points, switches, damage, mission flags, signals and re-arming, launches, relocation, and the helpers
// order_sar and order_capture.
#include "support/test_planet.h"
#include "script_fixture.h"

#include "core/frame_state.h"
#include "core/game_random.h"
#include "data/alliance.h"
#include "world/probes.h"
#include "world/script_actions.h"

#include <climits>
#include <functional>
#include <utility>

namespace {

// Adds one look into an object's relation list to ScriptTest. The tests mostly pass script lines
// to run_lines together with the object that runs them, then read the fields those lines changed.
// Ids such as 2050 in a line name objects made by add_object.
class Actions : public ScriptTest {
  protected:
    // Walks the linked relation list. A node for the other object without a grudge does not end
    // the search, and an empty list gives false.
    static bool holds_grudge(const DynamicObject* o, const WorldObject* other)
    {
        for (const RelationNode* n = o->relations; n; n = n->next)
            if (n->object == other && n->grudge) return true;
        return false;
    }
};

TEST_F(Actions, EscortWithAndWithoutFlag)
{
    DynamicObject* o = add_object(0, 2049);
    DynamicObject* leader = add_object(0, 2050);
    // All four pointers are filled first, so the nulls expected below show that the order cleared
    // them and are not just their starting values.
    o->target = o->leader = o->escorted = o->goal = leader;
    run_lines(o, "escort 2050 0");
    EXPECT_EQ(o->mission, MISSION_SAD);
    EXPECT_EQ(o->target, nullptr);
    EXPECT_EQ(o->leader, nullptr);
    EXPECT_EQ(o->escorted, nullptr);
    EXPECT_EQ(o->goal, nullptr);
    run_lines(o, "escort 999 1"); // not found: nothing
    EXPECT_EQ(o->mission, MISSION_SAD);
    run_lines(o, "escort 2050 1");
    EXPECT_EQ(o->mission, MISSION_ESCORT);
    EXPECT_EQ(o->escorted, leader);
    EXPECT_EQ(o->goal, leader);
}

TEST_F(Actions, NavigationPointsAreClearedByTheFirstOfARun)
{
    // The running object and the craft that gets the points are different: the first operand names
    // the craft, so the results are read from 2050.
    DynamicObject* o = add_object(0, 2049);
    DynamicObject* craft = add_object(0, 2050);
    DynamicObject* b = add_object(1, 2051);
    DynamicObject* c = add_object(1, 2052);
    b->position = Vector3d(1, 2, 3);
    c->position = Vector3d(4, 5, 6);
    // Gives the craft one leftover point to be cleared. The craft owns its array, so the old one
    // is deleted before the pointer is replaced.
    const auto seed_point = [&] {
        delete[] craft->pp;
        craft->pp = new PathPoint[1];
        craft->pp_count = 1;
    };
    seed_point();
    craft->target = craft->goal = b;
    // The first line names the missing 999 and adds nothing. The second clears the leftover point
    // and adds 2051, and the third appends 2052, so the count is 2. Without clearing it would be
    // 3, and with clearing on each line it would be 1.
    run_lines(o, "navigate_near 2050 999 0\nnavigate_near 2050 2051 0\nnavigate_near 2050 2052 1");
    // Cleared once, by the first that found its point; the two found points follow.
    const auto at = [](const PathPoint& p) { return std::vector<double>{p.position.x, p.position.y, p.position.z}; };
    ASSERT_EQ(craft->pp_count, 2);
    EXPECT_EQ(craft->pp[0].value, 2051);
    EXPECT_EQ(at(craft->pp[0]), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(craft->pp[0].flag, 2); // mode 0 gives flag 2
    EXPECT_EQ(craft->pp[1].value, 2052);
    EXPECT_EQ(at(craft->pp[1]), (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(craft->pp[1].flag, 1);
    EXPECT_EQ(craft->target, nullptr);
    EXPECT_EQ(craft->goal, nullptr);
    EXPECT_EQ(craft->action, ACTION_TARGET_SEARCH);
    EXPECT_EQ(craft->mission, MISSION_NAVIGATE);

    // Points added after the clearing stay; a second run clears again.
    seed_point();
    run_lines(o, "navigate_near 2050 2051 0");
    // The three points present before this run (two found earlier, then replaced by one seeded)
    // must be gone. Appending without clearing would give 2.
    ASSERT_EQ(craft->pp_count, 1);
    EXPECT_EQ(craft->pp[0].value, 2051);
    EXPECT_EQ(at(craft->pp[0]), (std::vector<double>{1, 2, 3}));
}

TEST_F(Actions, DamageObjectByTheConditionMask)
{
    const int hulk = add_definition(2, 0);
    DynamicObject* o = add_object(0, 2049);
    DynamicObject* a = add_object(0, 2050); // a fighter: weapons, engines and systems
    // Shield and armor start below their maxima to show which value the percentages apply to: 50
    // percent of 80 gives armor 40, where 50 percent of the current 60 would give 30.
    a->shield_max = 200;
    a->armor_max = 80;
    a->shield = 150;
    a->armor = 60;
    for (std::uint8_t& r : a->ratings) r = 90;
    // A value of -1 leaves its field alone, so the shield stays at 150. The last operand, 50, wins
    // over the 10, 20, 30 and 40 before it in each rating that the mask admits.
    run_lines(o, "damage_object 2050 -1 50 10 20 30 40 50");
    EXPECT_EQ(a->shield, 150);
    EXPECT_EQ(a->armor, 40);
    EXPECT_EQ(a->engine_rating, 50);
    EXPECT_EQ(a->weapons_rating, 50);
    EXPECT_EQ(a->systems_rating, 50);
    EXPECT_EQ(a->structure_rating, 90); // not in its mask
    // With -1 as the last operand the single values count: 10 for the engines and 30 for the
    // weapons. The systems value is -1 and keeps the 50 from the previous line. The shield becomes
    // 120 percent of 200, which is 240.
    run_lines(o, "damage_object 2050 120 -1 10 20 30 -1 -1");
    EXPECT_EQ(a->shield, 240); // percentages are not held to 100
    EXPECT_EQ(a->armor, 40);
    EXPECT_EQ(a->engine_rating, 10);
    EXPECT_EQ(a->weapons_rating, 30);
    EXPECT_EQ(a->systems_rating, 50);

    // A definition whose mask has 16 takes the systems rating as 8.
    a->definition = &object_definitions.table[hulk];
    run_lines(o, "damage_object 2050 -1 -1 -1 -1 -1 7 -1");
    EXPECT_EQ(a->systems_rating, 7);
    EXPECT_EQ(a->weapons_rating, 30);
}

TEST_F(Actions, SignalRunsAtOnceOrQueuesOnce)
{
    DynamicObject* o = add_object(0, 2049);
    // Event 9 is signalled with no delay, so its handler sets flag 1 before the next line tests
    // it, and flag 2 follows. Event 8 is signalled three times, but the first leaves it queued and
    // the other two add nothing. Even the one with delay 0 does not run the handler, as flag 3
    // stays clear. Id 4096 means the running object.
    set_script(o, assemble_script(R"(section 0
on_user 1
  signal 9 0
  if 10 4096 0
    flag2 1 4096
  end
  signal 8 3
  signal 8 5
  signal 8 0
on_user 9
  flag1 1 4096
on_user 8
  flag3 1 4096
end_section)"));
    // A known start for the due time: 100 plus the 3 minutes of the first signal gives 103, while
    // the later 5 would give 105.
    game_clock_minutes = 100;
    script_signal_user_event(1);
    EXPECT_EQ(flags_of(2049), 0x40u | 0x80u); // the user event ran before the condition
    int queued = 0;
    for (const Event* e = minute_events; e; e = e->next) {
        ++queued;
        EXPECT_EQ(e->kind, EVENT_ONE_OFF);
        EXPECT_EQ(e->due, 103);
        EXPECT_EQ(e->number, 8);
    }
    EXPECT_EQ(queued, 1);

    // Minutes that would pass the end of the clock are held there.
    run_lines(o, "signal 7 2147483647");
    // The clock stands at 100, so adding 2147483647 would overflow an int. The new event is second
    // in the list, behind the one due at 103.
    EXPECT_EQ(minute_events->next->due, INT_MAX);
}

TEST_F(Actions, ReenableOnlyInsideASensorRun)
{
    DynamicObject* o = add_object(0, 2049);
    // The line is run directly, not from a sensor, so there is nothing to arm again and no event
    // may be queued.
    run_lines(o, "reenable 5");
    EXPECT_EQ(minute_events, nullptr);
}

TEST_F(Actions, NestedRunsEndAtTheLimit)
{
    DynamicObject* o = add_object(0, 2049);
    // The handler of event 1 signals event 1 with no delay, so each run starts another inside
    // itself and only the depth limit ends the chain.
    set_script(o, assemble_script("section 0\non_user 1\nsignal 1 0\nend_section"));
    script_signal_user_event(1);
    EXPECT_EQ(actions().size(), static_cast<std::size_t>(SCRIPT_RUN_DEPTH_LIMIT));
    // If the first chain left the depth at its limit, this signal would be refused at once. The
    // depth must therefore be unwound as the nested runs return.
    script_signal_user_event(1); // the count starts again
    EXPECT_EQ(actions().size(), static_cast<std::size_t>(SCRIPT_RUN_DEPTH_LIMIT));
}

TEST_F(Actions, RegionOrdersTakeAnIndexOrTheRegionCount)
{
    // The object stands in region 1, not 0, so "its own region" can be told apart from a
    // destination that is merely zero.
    DynamicObject* o = add_object(1, 2049);
    struct Case {
        const char* line;
        int mission;     // -1: unchanged
        int destination; // -1: unchanged
        int parameter;
    };
    // Indices 0 to 3 are taken as they are and 4 becomes region 1, where the object is. For 9999
    // and -1 the whole order is dropped: mission, destination and parameter all stay as they were.
    const Case cases[] = {
        {"patrol_ 4", MISSION_PATROL, 1, 0}, // the region count: its own region
        {"sad 2 5", MISSION_SAD, 2, 5},
        {"sead 0 -1", MISSION_SEAD, 0, -1},
        {"cap 9999 1", -1, -1, 0},
        {"lay -1 1", -1, -1, 0},
        {"sar 3 2", MISSION_SAR, 3, 2},
        {"minesweep 4 4", MISSION_SWEEP, 1, 4},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a refused order shows these values and not the results of
        // the case before it.
        o->mission = MISSION_NONE;
        o->destination_region = -1;
        o->mission_parameter = 0;
        run_lines(o, c.line);
        EXPECT_EQ(o->mission, c.mission < 0 ? MISSION_NONE : c.mission) << c.line;
        EXPECT_EQ(o->destination_region, c.destination) << c.line;
        EXPECT_EQ(o->mission_parameter, c.parameter) << c.line;
    }
    // Leaving: for a region of the table (the count is the object's own region, which it is in), by
    // the gate to region 2.
    RegionContent gate;
    // The gate and the link array, which is just the one pointer "beyond", live on this test's
    // stack. The region only points at them.
    gate.type = content_jump_gate;
    Region* beyond = &region(2);
    gate.links = &beyond;
    gate.link_count = 1;
    region(1).contents = &gate;
    region(1).content_count = 1;
    // Region 2 can be reached through the gate. Region 5 is outside the table, and 4 means the
    // region the object is already in, so neither gives a leave order.
    for (const auto& [line, destination] : {std::pair{"hyperjump 2", 2}, {"hyperjump 5", -1}, {"hyperjump 4", -1}}) {
        o->destination_region = -1;
        o->mission = MISSION_NONE;
        run_lines(o, line);
        EXPECT_EQ(o->destination_region, destination) << line;
        EXPECT_EQ(o->mission, destination < 0 ? MISSION_NONE : MISSION_LEAVE) << line;
    }
    // Unhooks the gate before it goes out of scope, or the region would keep a dangling pointer.
    region(1).contents = nullptr;
    region(1).content_count = 0;
}

TEST_F(Actions, OrdersToPlaceholdersAndSetters)
{
    DynamicObject* o = add_object(0, 2049);
    DynamicObject* other = add_object(0, 2050);
    DynamicObject* third = add_object(0, 2051);
    // Fighter-like craft break off and flee; the third was launched with id 33.
    object_definitions.table[static_cast<std::size_t>(fighter_)].flags |= 0x20;
    // "fleetrtb 33" selects craft by this launcher id, not by script id, so 2051 must be the one
    // that leaves.
    third->launcher_id = 33;
    struct Case {
        const char* line;
        const DynamicObject* leaves; // the one sent out of the region, or null
        const WorldObject* pursued;  // what the running object pursues then
    };
    const Case cases[] = {
        {"jump 2050", nullptr, other},   {"jump 999", nullptr, nullptr},       {"flee", o, nullptr},
        {"rtb -1", o, nullptr},          {"fleetrtb 33", third, nullptr},      {"deactivate 999", nullptr, nullptr},
        {"destroy 2050 0 2", other, nullptr},
    };
    for (const Case& c : cases) {
        // All three objects start each case with the same mission and no goal, so a leave order or
        // a goal seen afterwards comes from this line alone.
        for (DynamicObject* x : {o, other, third}) {
            x->mission = MISSION_SAD;
            x->goal = nullptr;
        }
        run_lines(o, c.line);
        for (DynamicObject* x : {o, other, third})
            EXPECT_EQ(x->mission == MISSION_LEAVE, x == c.leaves) << c.line << ": " << x->script_id;
        // When the runner itself leaves, its goal is not checked, and the null in the table says
        // nothing about it.
        if (c.leaves != o) {
            EXPECT_EQ(o->goal, c.pursued) << c.line;
        }
    }
    third->launcher_id = 0;
    // "takeover": the second object is captured by the first.
    third->caste = 3;
    other->caste = 5;
    // The captor 2050 exists but 999 does not, so nobody is captured and the capture time stays 0.
    run_lines(o, "takeover 2050 999");
    EXPECT_EQ(third->capture_ms, 0);
    run_lines(o, "takeover 2050 2051");
    // The captured object takes the caste of its captor, 5 in place of 3.
    EXPECT_EQ(third->caste, 5);
    EXPECT_EQ(third->capture_ms, 600000);

    // "rtb" gives a home only to an object without one.
    run_lines(o, "rtb 2050");
    EXPECT_EQ(o->home, other);
    run_lines(o, "rtb 2051");
    EXPECT_EQ(o->home, other);

    // Order setters.
    run_lines(o, "dock 2050 2");
    EXPECT_EQ(o->dock_target, other);
    EXPECT_EQ(o->dock_stay_ms, 120000);
    // 40000 minutes are 2400000000 ms, more than a 32-bit signed field holds, so the stay is held
    // at the maximum.
    run_lines(o, "dock 2050 40000"); // minutes past the millisecond field's end
    EXPECT_EQ(o->dock_stay_ms, INT32_MAX);
    run_lines(o, "dockwith 2051 2");
    EXPECT_EQ(o->dock_target, third);
    // The 2 in this order does not become a stay of two minutes as it does for "dock"; the stay is
    // set to -1.
    EXPECT_EQ(o->dock_stay_ms, -1);
    run_lines(o, "attack 2050");
    EXPECT_EQ(o->mission, MISSION_STRIKE);
    EXPECT_EQ(o->goal, other);
    run_lines(o, "defend 2051");
    EXPECT_EQ(o->mission, MISSION_ESCORT);
    EXPECT_EQ(o->goal, third);
    run_lines(o, "recover 2050 3");
    EXPECT_EQ(o->mission, MISSION_RECOVER);
    EXPECT_EQ(o->mission_parameter_word, 3u);
    // This order goes to 2050 and not to the runner: 2050 is to dock at 2051 for 7 minutes.
    run_lines(o, "resupply 7 2050 2051 0");
    EXPECT_EQ(other->dock_target, third);
    EXPECT_EQ(other->dock_stay_ms, 7 * 60000);

    // Hiding and revealing: an object that is not hidden is left alone by "activate".
    run_lines(o, "activate 2050");
    EXPECT_EQ(other->wreck_ms, 0);
    // Hiding an object must also remove it from the aims of others, so the runner targets it
    // first.
    o->target = other;
    run_lines(o, "deactivate 2050");
    EXPECT_EQ(other->life_state, 127);
    EXPECT_EQ(other->wreck_ms, 0x7fffffff);
    EXPECT_EQ(o->target, nullptr);
    run_lines(o, "activate 2050");
    EXPECT_EQ(other->wreck_ms, 1);
}

TEST_F(Actions, TowCutsTheOldLinkFirst)
{
    DynamicObject* o = add_object(0, 2049);
    DynamicObject* towed = add_object(0, 2050);
    DynamicObject* next = add_object(0, 2051);
    // A tow is linked from both ends. Starting the new one must also clear the back pointer of
    // 2050, which would otherwise still name this object as its tower.
    o->towed = towed;
    towed->towed_by = o;
    run_lines(o, "tow 2051 0 2050 17");
    EXPECT_EQ(towed->towed_by, nullptr);
    // The new tow: the tower goes after the object, to take it to 2050.
    EXPECT_EQ(o->towed, next);
    EXPECT_EQ(o->goal, next);
    EXPECT_EQ(o->tow_target, towed);
    EXPECT_EQ(o->tow_order, 2); // kind 17 is tow kind 2
}

TEST_F(Actions, SwitchesOnObjects)
{
    DynamicObject* o = add_object(0, 2049);
    DynamicObject* a = add_object(0, 2050);
    struct Case {
        const char* line;
        std::function<bool()> holds;
    };
    // The cases share one object and run in order, so some rely on the one before. "destroy 2050 5
    // 7" has a last operand that is refused, so the lifetime stays at the maximum set just above
    // it. A delay of 100 is stored as 101, and adding one to the largest delay would overflow, so
    // that is held.
    const Case cases[] = {
        {"invincible 1 2050", [&] { return a->invulnerable == 1; }},
        {"ignore 1 2050", [&] { return a->hostility_override == 1; }},
        {"halt 3 2050", [&] { return a->halted == 3; }},
        {"cloaking 1 2050", [&] { return a->cloak_held == 0; }},
        {"cloaking 0 2050", [&] { return a->cloak_held == 1; }},
        {"weapons 0 2050", [&] { return a->weapons_off == 1; }},
        {"launches 1 2050", [&] { return a->launches_off == 0; }},
        {"slave 1 2050", [&] { return a->slaved == 1; }},
        {"reset_under_attack 2050", [&] { return a->attack_count == 0; }},
        {"mod_racecaste 2050 0x105 -2", [&] { return a->race == 5 && a->caste == 0xfe; }},
        {"destroy 2050 100 1", [&] { return a->lifetime_ms == 101 && a->escape_pods == 4; }},
        {"destroy 2050 2147483647 0", [&] { return a->lifetime_ms == INT32_MAX && a->escape_pods == 0; }},
        {"destroy 2050 5 7", [&] { return a->lifetime_ms == INT32_MAX; }},
        {"sleep 2050", [&] { return a->wreck_ms == 500; }},
        {"wakeup 2050", [&] { return a->wreck_ms == 1; }},
        {"rebuild 2050", [&] { return a->life_state == LIFE_ACTIVE && a->wreck_ms == 1; }},
    };
    // Starting values that differ from the expected results: the attack count must drop to 0, the
    // pods survive the first "destroy" and are lost in the second, and "sleep" leaves 500
    // untouched.
    a->attack_count = 5;
    a->escape_pods = 4;
    a->wreck_ms = 500;
    for (const Case& c : cases) {
        // The object is made a wreck only here, because the cases before it need the wreck time
        // that they left behind.
        if (std::string(c.line) == "rebuild 2050") {
            a->life_state = LIFE_WRECK;
            a->wreck_ms = 0;
        }
        run_lines(o, c.line);
        EXPECT_TRUE(c.holds()) << c.line;
    }
}

TEST_F(Actions, FlagsAndDistress)
{
    DynamicObject* o = add_object(0, 2049);
    DynamicObject* a = add_object(0, 2050);
    // Flag 9 is set and cleared again, so 2050 keeps only the bit of flag 3, 0x100. Flag 1 goes to
    // the runner through id 4096.
    run_lines(o, "flag9 1 2050\nflag1 1 4096\nflag9 0 2050\nflag3 1 2050");
    EXPECT_EQ(flags_of(2050), 0x100u);
    EXPECT_EQ(flags_of(2049), 0x40u);
    run_lines(o, "emit_sos 1 2050");
    EXPECT_EQ(a->disabled_flags, 1);
    EXPECT_EQ(flags_of(2050), 0x100u | SCRIPT_FLAG_SOS);
    EXPECT_NE(std::strstr(probe_report_text, "is emitting an SOS signal"), nullptr) << probe_report_text;
    // Emptied so that any report made by the next line would show.
    probe_report_text[0] = '\0';
    run_lines(o, "emit_sos 2 2050");
    // The new value is stored although nothing is reported, and the SOS flag is dropped.
    EXPECT_EQ(a->disabled_flags, 2);
    EXPECT_EQ(flags_of(2050), 0x100u);
    EXPECT_STREQ(probe_report_text, "") << "a second signal is not reported again";
}

TEST_F(Actions, LaunchAndCreateHostileSpawnWings)
{
    // Class 4 is abstract with two concrete fighter subclasses.
    const int raptor = add_definition(22, 0);
    const int lance = add_definition(22, 0, 0, "LANCE.3D");
    // The family below uses index 4, which exists only with five classes, so the test stops here
    // if the fixture's class count changes.
    ASSERT_EQ(class_table.count, 5);
    ClassEntry& family = *class_table.classes[4];
    // With no definition of its own, the class can only be launched as one of its subclasses.
    family.definition_index = 0;
    family.subclasses = {class_table.classes[static_cast<std::size_t>(raptor)].get(), class_table.classes[1].get()};

    DynamicObject* carrier = add_object(0, 2049);
    DynamicObject* target = add_object(0, 2050);
    carrier->race = 3;
    carrier->caste = 2;
    carrier->radius = 100;
    // A fixed seed makes the random picks the same in each run.
    game_srand(11);
    run_lines(carrier, "Launch -1 -5 2 82 2050 0 0 0");
    std::vector<DynamicObject*> wing;
    for (DynamicObject* d = region(0).objects; d; d = next_dynamic(d))
        if (d->home == carrier) wing.push_back(d);
    ASSERT_EQ(wing.size(), 2u);
    for (const DynamicObject* d : wing) {
        EXPECT_TRUE(d->definition_index == raptor || d->definition_index == 1) << d->definition_index;
        // The subclass is picked once for the whole wing, so all craft share one definition.
        EXPECT_EQ(d->definition_index, wing[0]->definition_index);
        EXPECT_EQ(d->race, 3);
        EXPECT_EQ(d->caste, 2);
    }
    const double distance = wing[0]->position.Minus(carrier->position).Length();
    // The carrier's radius is 100, so the craft appears between 2 and 5 radii away. The small
    // margin allows for rounding in the position.
    EXPECT_GE(distance, 200.0 - 1e-3);
    EXPECT_LE(distance, 500.0);
    EXPECT_EQ(wing[0]->mission, MISSION_STRIKE); // the follow-up: attack 2050
    EXPECT_EQ(wing[0]->goal, target);

    // Near the player's object, in the player's region, of a definition of the class, without a home.
    run_lines(carrier, "create_hostile 7 1 2 1 -1");
    EXPECT_EQ(region(1).objects, nullptr); // no player: nothing
    // A fleet record stands in for the player's craft; its region decides where the hostile
    // appears.
    ShipRecord& ship = fleet(1);
    ship.region = &region(1);
    ship.radius = 10;
    player_object = &ship;
    run_lines(carrier, "create_hostile 7 1 3 1 -1");
    const DynamicObject* hostile = region(1).objects;
    ASSERT_NE(hostile, nullptr);
    EXPECT_EQ(hostile->definition_index, raptor);
    EXPECT_EQ(hostile->race, 7);
    EXPECT_EQ(hostile->home, nullptr);
    (void)lance;
    // The fleet record outlives this test, so it is taken out of the region again.
    ship.region = nullptr;
}

TEST_F(Actions, RelocateBesideAnObjectFacingIt)
{
    DynamicObject* o = add_object(0, 2049);
    DynamicObject* a = add_object(1, 2050);
    DynamicObject* b = add_object(0, 2051);
    a->radius = 10;
    b->radius = 30;
    b->position = Vector3d(1000, 0, 0);
    // Two bits are set to show that a successful move clears the captured bit and keeps the other.
    script_id_flags_set(SCRIPT_FLAG_CAPTURED | 0x40, 2050);
    run_lines(o, "relocate 2050 0 2051 0 0 0 0 0");
    EXPECT_EQ(a->region, &region(0));
    EXPECT_EQ(region(1).objects, nullptr);
    const Vector3d offset = a->position.Minus(b->position);
    EXPECT_NEAR(offset.Length(), 42.0, 0.01); // 1.05 x both radii
    // The offset runs from 2051 to the moved object, so facing 2051 means looking along its
    // opposite.
    const Vector3d facing = offset.Normalized().Negated();
    const Vector3d forward = matrix_column(a->orientation.rotation, 0);
    EXPECT_NEAR(forward.x, facing.x, 1e-5);
    EXPECT_NEAR(forward.y, facing.y, 1e-5);
    EXPECT_NEAR(forward.z, facing.z, 1e-5);
    EXPECT_EQ(flags_of(2050), 0x40u);

    // On a planet surface the offset is level.
    b->position = Vector3d(0, 0, 50);
    // Taken out of the old region before it enters the new one, so that it is never in two object
    // lists.
    region_remove_object(&region(0), b, 0);
    region_add_object(&region(2), b, nullptr);
    run_lines(o, "relocate 2050 0 2051 0 0 0 0 0");
    EXPECT_EQ(a->region, &region(2));
    EXPECT_EQ(a->position.z, 50.0);

    // Into a region's planet zone; a region outside the table moves nothing.
    script_id_flags_set(SCRIPT_FLAG_CAPTURED, 2050);
    // Region 7 does not exist. The object stays where it is, and the captured bit must survive
    // because no move took place.
    run_lines(o, "relocate 2050 1 7 0 1.5 2.5 100 0");
    EXPECT_EQ(a->region, &region(2));
    EXPECT_EQ(flags_of(2050), 0x40u | SCRIPT_FLAG_CAPTURED);
    TestPlanet planet(region(1).name, 4); // a map 819200 wide
    planet.AddZone(mission_text(0), 1, 2);
    run_lines(o, "relocate 2050 1 1 0 1.5 2.5 100 0");
    EXPECT_EQ(a->region, &region(1));
    // Half the map is 409600 and a zone cell is 204800, so x is -2.5 and y is -204798.5. The
    // operand 1.5 is added to y, while 2.5 is subtracted from x.
    EXPECT_EQ(a->position.x, 409600 - 2 * 204800 - 2.5);
    EXPECT_EQ(a->position.y, 1 * 204800 - 409600 + 1.5);
    // The factor is a float and the product is widened afterwards. With a double 0.3048 the exact
    // comparison would fail.
    EXPECT_EQ(a->position.z, static_cast<double>(100 * 0.3048f));
    EXPECT_EQ(flags_of(2050), 0x40u);
}

TEST_F(Actions, SarAndCaptureOrders)
{
    const int boarder = add_definition(23, 0);
    const int station = add_definition(26, 0);
    DynamicObject* o = add_object(0, 2049);
    order_sar(o, 2, 6);
    EXPECT_EQ(o->destination_region, 2);
    EXPECT_EQ(o->mission_parameter, 6);
    EXPECT_EQ(o->mission, MISSION_SAR);
    order_sar(o, 4, 1); // outside the table: the destination stays
    EXPECT_EQ(o->destination_region, 2);

    DynamicObject* base = add_object(0, 2050);
    base->definition = &object_definitions.table[station];
    DynamicObject* fighter = add_object(0, 2051);
    // The target is a station, but the runner still has its fighter definition, so the order
    // becomes a strike and leaves a grudge.
    order_capture(o, base);
    EXPECT_EQ(o->mission, MISSION_STRIKE); // a fighter strikes
    EXPECT_EQ(o->action, ACTION_PURSUE);
    EXPECT_EQ(o->goal, base);
    EXPECT_TRUE(holds_grudge(o, base));
    // Only the runner's definition changes. The same station target now gives a capture, while
    // 2051, which is no station, still gives a strike.
    o->definition = &object_definitions.table[boarder];
    run_lines(o, "capture 2050");
    EXPECT_EQ(o->mission, MISSION_CAPTURE); // a boarding craft at a station captures
    run_lines(o, "capture 2051");
    EXPECT_EQ(o->mission, MISSION_STRIKE);
    EXPECT_EQ(o->target, fighter);
    // An object cannot capture itself, and a null target is ignored: the earlier target stays.
    order_capture(o, o);
    order_capture(o, nullptr);
    EXPECT_EQ(o->target, fighter);
    // The grudges added relation nodes to this object, and they are freed here.
    relation_memory_free(o);
}

} // namespace
