// The re-think of persons on foot, their posts at supply platforms and backing off after a bump.
#include "dynamics/combat_fixture.h"
#include "dynamics/object_fixture.h"

#include "commands/diagnostics.h"
#include "core/game_random.h"
#include "dynamics/object_init.h"
#include "flight/orders.h"
#include "flight/view_sequences.h"
#include "flight/person_ai.h"
#include "models/model_node.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

// Builds small scenes in region 0 from persons of caste 0 and of a hostile caste, runs the person
// AI one update at a time and checks the target, goal, mission and action it leaves. Choosing a
// post slot and backing off after a bump are called directly. SetUp opens the relation and
// engagement entries that let persons pick targets, and TearDown puts the changed engagement table
// and globals back. Supply platforms share one model owned by the fixture, which has to be
// detached from them before it is freed.
constexpr int HOSTILE = 7; // a caste the tests make hostile to caste 0 both ways

class PersonAi : public CombatTest {
  protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        // The table is indexed by an ordered pair of castes, so hostility both ways takes two
        // entries.
        caste_relations[0][HOSTILE] = caste_relations[HOSTILE][0] = 5;
        caste_relations[HOSTILE][HOSTILE] = 2;
        // Growing past the reserved capacity would move the entries and leave those pointers
        // dangling.
        object_definitions.table.reserve(256); // objects keep pointers to their definitions
        person = add_definition(5, 0, 0, "PERSON.3D");
        // The copy must be taken before the next line changes the table, since TearDown writes it
        // back whole. Kind 5 is the persons' own and 9 is the droid's in the wanted-kind test.
        std::memcpy(saved_kinds_, kind_engagement, sizeof saved_kinds_);
        kind_engagement[5][5] = kind_engagement[5][9] = 1;
        view_sequence_phase = 0;
        disable_object_tracking = 1; // the sensor sweep has its own tests
    }
    void TearDown() override
    {
        // The platforms outlive the model by a few lines: their pointers are cleared first so that
        // the base teardown does not meet a freed node. Walking region 0 is enough, because make()
        // puts every object there.
        for (DynamicObject* o = region(0).objects; o; o = next_dynamic(o))
            if (o->model == platform_model_.get()) o->model = nullptr;
        platform_model_.reset();
        disable_object_tracking = 0;
        std::memcpy(kind_engagement, saved_kinds_, sizeof saved_kinds_);
        // A negative index makes the next platform() call add the definition again instead of
        // using one from the previous scene.
        object_definitions.supply_platform_definition = -1;
        view_sequence_phase = 0;
        CombatTest::TearDown();
    }

    DynamicObject* make(int definition, const char* name, const Vector3d& at = Vector3d(), int caste = 0)
    {
        // Once added to region 0 the object is left to the region; no test deletes it. The
        // defaults describe a person outside the fleet (slot -1) on a SAD mission that accepts any
        // kind (parameter -1).
        auto* o = new DynamicObject;
        init_dynamic(o, &region(0), definition, nullptr, false);
        set_name(o, name);
        set_object_position(o, at);
        o->caste = static_cast<std::uint8_t>(caste);
        o->mission = MISSION_SAD;
        o->mission_parameter = -1;
        o->fleet_slot = -1;
        region_add_object(&region(0), o, nullptr);
        return o;
    }
    // A supply platform whose model marks `tags` post slots, slot k at (10 k + 10, 0, 0) facing (.., 1, 0).
    DynamicObject* platform(const char* name, const Vector3d& at, int tags = 6)
    {
        if (object_definitions.supply_platform_definition < 0)
            object_definitions.supply_platform_definition = add_definition(40, 0, 0, "SUPPLY_PLATFORM.3D");
        // Built on the first call and then shared, so the tag count of later calls has no effect
        // until TearDown drops the model.
        if (!platform_model_) {
            platform_model_.reset(named_node("platform"));
            // Tags are given in model axes: model z is read back as the platform's x, and model -x
            // as its y. For k = 2 the point (0, 0, 30) becomes the offset (30, 0, 0), and (-1, 0,
            // 30) gives a facing with y = 1.
            for (int k = 0; k < tags; ++k)
                add_tag(platform_model_.get(), 5, Vector(0, 0, 10.0f * k + 10), Vector(-1, 0, 10.0f * k + 10));
        }
        DynamicObject* r = make(object_definitions.supply_platform_definition, name, at);
        r->model = platform_model_.get();
        return r;
    }

    int person = 0;

  private:
    std::unique_ptr<ModelNode> platform_model_;
    std::uint8_t saved_kinds_[KIND_COUNT][KIND_COUNT] = {};
};

TEST_F(PersonAi, FixedStatesEndAndTheWalkingCycleTakesOneStep)
{
    DynamicObject* o = make(person, "Walker");
    DynamicObject* h = make(person, "Raider", Vector3d(500, 0, 0), HOSTILE);
    // A hostile stands 500 away, so a null target shows that these states return before the search
    // for one.
    for (int state : {0, 12, 13, 15, 16}) {
        o->action = static_cast<std::uint8_t>(state);
        ai_update_person(o);
        EXPECT_EQ(o->action, state);
        EXPECT_EQ(o->target, nullptr) << state;
    }
    o->action = ACTION_WALK_AHEAD;
    ai_update_person(o);
    EXPECT_EQ(o->action, ACTION_WALK_PAUSE);
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        o->action = ACTION_WALK_PAUSE;
        // The seed is set twice: the first draw is peeked at to predict the turn, then the update
        // draws the same number again. Bit 8 set means left.
        game_srand(seed);
        const bool left = (game_rand() & 8) != 0;
        game_srand(seed);
        ai_update_person(o);
        EXPECT_EQ(o->action, left ? ACTION_WALK_TURN_LEFT : ACTION_WALK_TURN_RIGHT) << seed;
    }
    // Whichever of these states the person is in, one update leads back to walking ahead, which
    // closes the cycle.
    for (int state : {20, 21, 22, 23, 24}) {
        o->action = static_cast<std::uint8_t>(state);
        ai_update_person(o);
        EXPECT_EQ(o->action, ACTION_WALK_AHEAD) << state;
    }
    EXPECT_EQ(o->target, nullptr);
    // Halting lies outside both the fixed states and the walking cycle, so the same raider is now
    // found.
    o->action = ACTION_HALT;
    ai_update_person(o);
    EXPECT_EQ(o->target, h);
}

TEST_F(PersonAi, MissionsNoneAndBailOutGoOnOnlyFromTargetSearch)
{
    DynamicObject* h = make(person, "Raider", Vector3d(500, 0, 0), HOSTILE);
    for (int mission : {MISSION_NONE, MISSION_BAIL_OUT}) {
        DynamicObject* o = make(person, "Idle");
        o->mission = static_cast<std::uint8_t>(mission);
        o->action = ACTION_HALT;
        ai_update_person(o);
        EXPECT_EQ(o->mission, mission);
        EXPECT_EQ(o->target, nullptr);
        // From this state the update first turns the mission into SAD and then searches, so both
        // changes appear after a single call. From the halted state neither happened.
        o->action = ACTION_TARGET_SEARCH;
        ai_update_person(o);
        EXPECT_EQ(o->mission, MISSION_SAD);
        EXPECT_EQ(o->target, h);
        EXPECT_EQ(o->action, ACTION_TARGET_SEARCH); // no AI state is set for the nearest hostile
    }
}

TEST_F(PersonAi, ATargetThatDiesIsDroppedAndTheNearestHostileReplacesItEveryTime)
{
    DynamicObject* o = make(person, "Marine");
    o->action = ACTION_PURSUE;
    DynamicObject* far = make(person, "Far", Vector3d(3000, 0, 0), HOSTILE);
    object_set_target(o, far);
    DynamicObject* near = make(person, "Near", Vector3d(500, 0, 0), HOSTILE);
    // The current target is still alive here, and the nearer hostile replaces it all the same.
    ai_update_person(o);
    EXPECT_EQ(o->target, near);
    // The dead object stays in the region, so the search itself has to pass over it.
    near->life_state = 0; // dead
    ai_update_person(o);
    EXPECT_EQ(o->target, far);
    far->life_state = 0;
    ai_update_person(o);
    EXPECT_EQ(o->target, nullptr);
    EXPECT_EQ(o->mission, MISSION_SAD);
    // Losing the last target ends neither mission nor pursuit state; the person just has nobody to
    // chase.
    EXPECT_EQ(o->action, ACTION_PURSUE);
}

TEST_F(PersonAi, ALiveEscortedObjectBlocksTheAttackerAndTheThreatAloneAllowsIt)
{
    DynamicObject* o = make(person, "Guard");
    DynamicObject* leader = make(person, "Leader", Vector3d(0, 100, 0));
    o->mission = MISSION_ESCORT;
    o->escorted = leader;
    o->goal = leader;
    o->action = ACTION_ESCORT;
    // At 200000 it is outside the 80000 range, so later it can be found just by the search without
    // a limit.
    DynamicObject* attacker = make(person, "Attacker", Vector3d(200000, 0, 0), HOSTILE);
    attacker->target = leader;
    ai_update_person(o);
    EXPECT_EQ(o->goal, leader);
    EXPECT_EQ(o->action, ACTION_ESCORT);

    // Only a threat to defend: attackers of it within 80000, then anywhere, then those after the guard
    // within 48000.
    o->escorted = nullptr;
    o->goal = nullptr;
    o->mission = MISSION_SAD;
    o->escort_threat = leader;
    ai_update_person(o);
    EXPECT_EQ(o->goal, attacker);
    EXPECT_EQ(o->action, ACTION_PURSUE);
    // It is about 79000.06 from the leader, just inside 80000, and so replaces the goal chosen a
    // moment ago.
    DynamicObject* near = make(person, "Near", Vector3d(79000, 0, 0), HOSTILE);
    near->target = leader;
    ai_update_person(o);
    EXPECT_EQ(o->goal, near);
    // With nobody after the leader, the two earlier searches find nothing and the one for
    // attackers of the guard gets its turn; 40000 is inside its 48000.
    near->target = attacker->target = nullptr;
    DynamicObject* after_me = make(person, "AfterMe", Vector3d(0, 40000, 0), HOSTILE);
    after_me->target = o;
    o->action = ACTION_HALT;
    ai_update_person(o);
    EXPECT_EQ(o->goal, after_me);
    EXPECT_EQ(o->action, ACTION_HALT); // a halted guard stays halted
}

TEST_F(PersonAi, TheWantedKindMarkIsSetWhenFoundAndClearedOnceIdle)
{
    const int droid = add_definition(9, 0, 0, "DROID.3D");
    object_definitions.table[static_cast<std::size_t>(person)].flags |= 0x20; // breaks off for home
    DynamicObject* o = make(person, "Hunter");
    // The parameter names the wanted kind: 9 matches the droid's definition. tow_order serves as
    // the found mark on this mission.
    o->mission_parameter = 9;
    o->home = make(person, "Home", Vector3d(0, 90000, 0));
    DynamicObject* prey = make(droid, "Prey", Vector3d(800, 0, 0), HOSTILE);
    ai_update_person(o);
    EXPECT_EQ(o->target, prey);
    EXPECT_EQ(o->tow_order, 1);
    prey->life_state = 0;
    // This update is spent on clearing the mark and widening the wanted kind from 9 to -1. The way
    // home is taken one update later, so dock_target is still null here.
    ai_update_person(o);
    EXPECT_EQ(o->target, nullptr);
    EXPECT_EQ(o->tow_order, 0);
    EXPECT_EQ(o->mission_parameter, -1);
    EXPECT_EQ(o->dock_target, nullptr);
    ai_update_person(o); // any kind now: nothing left, so back home
    EXPECT_EQ(o->dock_target, o->home);
}

TEST_F(PersonAi, TheWarningSoundsOnceWhenAHostileTurnsOnThePlayer)
{
    ShipRecord& player = fleet_craft(1, person, "Player");
    set_object_position(&player, Vector3d(3000, 0, 0));
    player_object = &player;
    player.caste = HOSTILE;
    DynamicObject* o = make(person, "Raider");
    ai_update_person(o);
    EXPECT_EQ(o->target, &player);
    // The target is unchanged on the second update, so the log over both must hold exactly one
    // entry.
    ai_update_person(o);
    EXPECT_EQ(calls("sound_queue_delayed"), std::vector<std::string>{"sound_queue_delayed - - 4000 JXV3.WAV"});
}

TEST_F(PersonAi, APersonWithAPostOutsideTheFleetOnlyReacts)
{
    DynamicObject* r = platform("Depot", Vector3d(100, 0, 0));
    DynamicObject* o = make(person, "Clerk");
    make(person, "Raider", Vector3d(500, 0, 0), HOSTILE);
    // The post link together with fleet slot -1 from make() holds the person back. Without it,
    // this walking state would step to a pause.
    o->route_step = r;
    o->action = ACTION_WALK_AHEAD;
    ai_update_person(o);
    EXPECT_EQ(o->action, ACTION_WALK_AHEAD);
    EXPECT_EQ(o->target, nullptr);
}

TEST_F(PersonAi, PostSlots)
{
    // One scene for each row. A wanted platform of 0 goes with slot -1, meaning that no post was
    // chosen.
    struct Row {
        const char* what;
        double second_at;     // distance of the second platform (the first stands at 6000)
        int first_taken;      // slots 0..n-1 of the first platform taken
        bool hostile_at_first;
        int tags;
        int slot_taken_2;     // a slot of the first also taken (-1 none)
        int want_platform;    // 0 none, 1 first, 2 second
        int want_slot;
    };
    // The person stands at the origin, so coordinates are distances. With the first platform at
    // 6000, a second at 4000 takes over and one at 7000 does not, yet one at 9000 serves when the
    // first is full or has a hostile. In the last row slots 0 to 2 are taken and there are 3 tags:
    // slot 3 is free but has no vectors, and the person gets no post although the second platform
    // is empty.
    const Row rows[] = {
        {"first found, lowest free slot", 9000, 0, false, 6, -1, 1, 0},
        {"all six of the first taken", 9000, 6, false, 6, -1, 2, 0},
        {"nearer second within 5000 wins", 4000, 0, false, 6, -1, 2, 0},
        {"farther second beyond 5000 loses", 7000, 0, false, 6, -1, 1, 0},
        {"hostile at the first", 9000, 0, true, 6, -1, 2, 0},
        {"lowest free after a gap", 9000, 2, false, 6, 3, 1, 2},
        {"slot beyond the tags", 9000, 3, false, 3, -1, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The framework has already run SetUp and will run the final TearDown, so this pair stays
        // balanced. It also drops the shared model, without which a new tag count would be
        // ignored.
        TearDown();
        SetUp();
        DynamicObject* first = platform("First", Vector3d(6000, 0, 0), row.tags);
        DynamicObject* second = platform("Second", Vector3d(0, row.second_at, 0), row.tags);
        for (int k = 0; k < 6; ++k) {
            // Skips slots that nobody holds. For the gap row (2 taken, plus slot 3) holders stand
            // in 0, 1 and 3, so 2 is the lowest free. The hostile row gets a single holder at k =
            // 0, linked to the platform but without a slot.
            if (k >= row.first_taken && k != row.slot_taken_2 && !(row.hostile_at_first && k == 0)) continue;
            DynamicObject* s = make(person, "Holder", Vector3d(6000, 0, 0), row.hostile_at_first ? HOSTILE : 0);
            s->route_step = first;
            s->post_slot = row.hostile_at_first ? -1 : k;
        }
        DynamicObject* o = make(person, "Sent");
        ai_choose_post_slot(o);
        DynamicObject* want = row.want_platform == 1 ? first : row.want_platform == 2 ? second : nullptr;
        EXPECT_EQ(o->route_step, want);
        EXPECT_EQ(o->post_slot, row.want_slot);
        if (want) {
            // The chosen slot's own vectors, in the platform's frame.
            EXPECT_EQ(o->aim_offset.x, 10.0 * row.want_slot + 10);
            EXPECT_EQ(o->post_facing.y, 1.0);
        }
    }
}

TEST_F(PersonAi, OnlyPersonsTakePosts)
{
    platform("Depot", Vector3d(100, 0, 0));
    // A free platform is just 100 away, so kind 22 is what keeps the craft from getting a post.
    DynamicObject* craft = make(add_definition(22, 0, 0, "FIGHTER.3D"), "Craft");
    ai_choose_post_slot(craft);
    EXPECT_EQ(craft->route_step, nullptr);
    EXPECT_EQ(craft->post_slot, -1);
}

TEST_F(PersonAi, BackingOffAfterABump)
{
    DynamicObject* o = make(person, "Walker");
    for (int state = 0; state <= 25; ++state) {
        SCOPED_TRACE(state);
        o->action = static_cast<std::uint8_t>(state);
        o->drive_speed = 300.0f;
        o->ai_think_ms = o->ai_think_interval = 700;
        game_srand(static_cast<std::uint32_t>(state) + 11);
        // Draws the number ahead of the call and then seeds again, so the expected one of three
        // reverse states is known: a remainder of 2 means ACTION_WALK_REV_BACK + 2.
        const int reverse = ACTION_WALK_REV_BACK + game_rand() % 3;
        game_srand(static_cast<std::uint32_t>(state) + 11);
        ai_walk_back_off(o);
        if (state >= 18 && state <= 21) {
            EXPECT_EQ(o->action, reverse);
            EXPECT_EQ(o->drive_speed, 0.0f);
            // Reversing also replaces both think times, 700 becoming 2500.
            EXPECT_EQ(o->ai_think_ms, 2500);
            EXPECT_EQ(o->ai_think_interval, 2500);
        } else if (state >= 22 && state <= 24) {
            EXPECT_EQ(o->action, ACTION_WALK_PAUSE);
            EXPECT_EQ(o->drive_speed, 0.0f);
            // Here the person stops as well, but the think time runs on unchanged.
            EXPECT_EQ(o->ai_think_ms, 700);
        } else {
            EXPECT_EQ(o->action, state);
            EXPECT_EQ(o->drive_speed, 300.0f);
            EXPECT_EQ(o->ai_think_ms, 700);
        }
    }
}

} // namespace
