// The tactical step of persons on foot: transport pads, holding, arriving, leaving a craft, beaming in,
// the walking states and a follower's posture.
#include "dynamics/combat_fixture.h"
#include "dynamics/object_fixture.h"

#include "core/matrix.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/object_init.h"
#include "flight/tactical_walk.h"
#include "onfoot/person_combat.h"

#include "commands/diagnostics.h"
#include "flight/view_sequences.h"
#include "models/model_node.h"
#include "platform/clock.h"
#include "support/fp_gear_fixture.h"
#include "tools/onfoot/plain_walker.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The model's timed effect has run that share of a one-second course (1: over).
inline void hold_effect_progress(ModelNode* m, float share)
{
    // The start time is put back by the share of one second, so a share of 0.5 means started 500
    // ms ago. At 1.0 the whole second has already elapsed, and the clock moving on between this
    // call and the step cannot undo that. The subtraction is signed because it may go below zero
    // while the clock still reads under a second.
    m->effect_duration = 1.0f;
    m->timed_start = std::int32_t(platform_clock_ms()) - std::int32_t(share * 1000.0f);
}

// Caste of the opponents. SetUp gives it a relation of 5 with caste 0, the default in make(), and
// sets both directions of the table so that either side's lookup agrees.
constexpr int HOSTILE = 7;

// Runs the tactical step on objects placed in region 0, with the global services and the pad
// definition replaced for the length of a test. A test builds its objects with make or
// follower_of, overrides the fields it cares about, usually calls step, then reads the result from
// the object and from shared globals such as own_position and engage_request.
class TacticalWalk : public CombatTest {
  protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        caste_relations[0][HOSTILE] = caste_relations[HOSTILE][0] = 5;
        // Tests add definitions while objects already exist, as the posture test does with its
        // craft, so growth of the table must not move its entries. The reservation holds for up to
        // 256 of them.
        object_definitions.table.reserve(256); // objects keep pointers to their definitions
        person = add_definition(5, 0, 0, "PERSON.3D");
        object_definitions.table[static_cast<std::size_t>(person)].arrival_distance = 2.0f;
        object_definitions.djp_definition = pad_definition = add_definition(14, 0, 0, "DJP.3D");
        saved_services_ = walk_services;
        walk_services = plain_walk_services();
        view_sequence_phase = 0;
    }
    void TearDown() override
    {
        // The objects share one model node owned by model_, and fp_character points at gear local
        // to a test body. Both links are cut before the node is freed and before the base teardown
        // runs, so nothing left in the region refers to memory that is gone. When no model was
        // made, the comparison matches only null pointers and changes nothing.
        for (DynamicObject* o = region(0).objects; o; o = next_dynamic(o)) {
            if (o->model == model_.get()) o->model = nullptr;
            if (o->fp_character) o->fp_character = nullptr;
        }
        model_.reset();
        walk_services = saved_services_;
        object_definitions.djp_definition = -1;
        CombatTest::TearDown();
    }

    // Creates an object and hands it to region 0; the tests do not delete it. The mission, the two
    // -1 indices and the radius of 1 are only starting values, which callers overwrite before the
    // first step.
    DynamicObject* make(int definition, const char* name, const Vector3d& at = Vector3d(), int caste = 0)
    {
        auto* o = new DynamicObject;
        init_dynamic(o, &region(0), definition, nullptr, false);
        set_name(o, name);
        set_object_position(o, at);
        o->caste = static_cast<std::uint8_t>(caste);
        o->mission = MISSION_SAD;
        o->mission_parameter = -1;
        o->fleet_slot = -1;
        o->radius = 1.0f;
        region_add_object(&region(0), o, nullptr);
        return o;
    }
    // Links can be chained: a follower may itself be passed as the leader of the next one, which
    // is how the pad test checks that the move is handed down the line.
    DynamicObject* follower_of(DynamicObject* leader, const char* name, const Vector3d& at)
    {
        DynamicObject* f = make(person, name, at);
        f->escorted = leader;
        f->action = ACTION_HALT;
        return f;
    }
    // One frame of the tactical step, with the work values the movement step leaves.
    void step(DynamicObject* o, int ms = 20)
    {
        // own_position is a global work copy, so it has to be reloaded for each object and after
        // each set_object_position. Clearing steer_point_valid keeps a steer point chosen in an
        // earlier step from leaking into this one.
        own_position = o->position;
        steer_point_valid = 0;
        tactical_walk(o, ms);
    }
    // Created on first use and then shared, so changing the effect's progress affects each object
    // that holds the node.
    ModelNode* model()
    {
        if (!model_) model_.reset(named_node("body"));
        return model_.get();
    }
    // Column 0 is the forward axis, so an object with an untouched orientation faces +x. The tests
    // put their goals along y to make a turn visible.
    static Vector3d forward(const DynamicObject* o) { return matrix_column(o->orientation.rotation, 0); }

    int person = 0;
    int pad_definition = 0;

  private:
    std::unique_ptr<ModelNode> model_;
    WalkServices saved_services_{};
};

TEST_F(TacticalWalk, FollowerWaitsFacingThePadThenWalksToItAndIsBeamedBesideItsLeaderOnce)
{
    DynamicObject* leader = make(person, "Leader", Vector3d(5000, 0, 0));
    DynamicObject* near_leader = make(pad_definition, "PadB", Vector3d(5010, 0, 0));
    DynamicObject* own_pad = make(pad_definition, "PadA", Vector3d(0, 100, 0));
    DynamicObject* f = follower_of(leader, "Follower", Vector3d(0, 0, 0));
    DynamicObject* behind = follower_of(f, "Behind", Vector3d(-20, 0, 0));
    f->pad_timer_ms = 2000;
    f->break_point = own_pad->position;

    step(f);
    EXPECT_EQ(f->action, ACTION_HALT);
    EXPECT_EQ(f->thrust, 0.0f) << "holds";
    EXPECT_NEAR(forward(f).y, 1.0, 1e-6) << "faces the pad";

    // A timer of 2000 made the follower hold, while 1 lets it walk. The 20 ms step must leave that
    // 1 standing, since it marks the walk to the pad as still under way.
    f->pad_timer_ms = 1;
    // Back to facing +x, so the next facing check proves a fresh turn and not the one left by the
    // first step.
    f->orientation = Transform();
    step(f);
    EXPECT_EQ(f->thrust, plain_walk_speed);
    EXPECT_NEAR(forward(f).y, 1.0, 1e-6);
    EXPECT_EQ(f->pad_timer_ms, 1);
    EXPECT_TRUE(calls("sound_play").empty());

    // The flat distance to the pad at (0, 100) is about 2.24, but with the height of 2.5 it
    // becomes about 3.35. Arrival would therefore fail if height were counted.
    set_object_position(f, Vector3d(1, 98, 0)); // within 3 units, height aside
    f->position.z = 2.5;
    step(f);
    EXPECT_NEAR(f->position.Minus(near_leader->position).Length(), 3.0, 1e-6) << "3 short of the leader's pad";
    EXPECT_EQ(own_position.Minus(f->position).Length(), 0.0) << "the end of the update keeps the move";
    EXPECT_EQ(f->pad_timer_ms, 0) << "does not walk back to the old pad";
    EXPECT_EQ(behind->pad_timer_ms, 2000) << "its own follower comes after it";
    EXPECT_EQ(calls("sound_play").size(), 1u);

    // Further steps would play the sound again if the pad timer had stayed set after the beaming.
    step(f);
    step(f);
    EXPECT_EQ(calls("sound_play").size(), 1u) << "beamed once";
}

TEST_F(TacticalWalk, WithoutAPadBesideTheLeaderTheFollowerWaitsByItsOwn)
{
    DynamicObject* leader = make(person, "Leader", Vector3d(0, 300000, 0));
    make(pad_definition, "PadFar", Vector3d(500010, 0, 0)); // beyond the search around the leader
    DynamicObject* own_pad = make(pad_definition, "PadA", Vector3d(0, 1, 0));
    DynamicObject* f = follower_of(leader, "Follower", Vector3d(0, 0, 0));
    // Already 1 unit from its own pad and past the holding time, the follower lacks only a
    // destination: the far pad is about 583,000 units from the leader.
    f->pad_timer_ms = 1;
    f->break_point = own_pad->position;
    step(f);
    EXPECT_EQ(f->position.Length(), 0.0);
    EXPECT_EQ(f->pad_timer_ms, 1);
    EXPECT_TRUE(calls("sound_play").empty());
}

TEST_F(TacticalWalk, PadTimeNeedsALeaderAndAGestureHolds)
{
    DynamicObject* hostile = make(person, "Raider", Vector3d(300, 0, 0), HOSTILE);
    // Both phases are covered, holding (2000) and walking (1). Without an escorted leader either
    // value must be dropped to 0.
    for (int timer : {2000, 1}) {
        DynamicObject* o = make(person, "Loner");
        o->pad_timer_ms = timer;
        step(o);
        EXPECT_EQ(o->pad_timer_ms, 0) << timer;
    }
    DynamicObject* o = make(person, "Waver");
    o->target = hostile;
    o->action = ACTION_PURSUE;
    // The gesture stops thrust and the remaining velocity but leaves the pursuit itself in place,
    // so the action has to read the same afterwards.
    o->gesture = 3;
    o->velocity = Vector3d(4, 0, 0);
    step(o);
    EXPECT_EQ(o->action, ACTION_PURSUE);
    EXPECT_EQ(o->thrust, 0.0f);
    EXPECT_EQ(o->velocity.Length(), 0.0);
}

TEST_F(TacticalWalk, PursuitWalksThenBreaksBesideItsGoalOnArrival)
{
    DynamicObject* hostile = make(person, "Raider", Vector3d(300, 0, 0), HOSTILE);
    DynamicObject* o = make(person, "Marine");
    o->target = o->goal = hostile;
    o->action = ACTION_PURSUE;
    step(o);
    EXPECT_EQ(o->action, ACTION_PURSUE);
    EXPECT_EQ(o->thrust, plain_walk_speed);
    EXPECT_EQ(engage_request, 1);
    // Gun tracking switched off in the diagnostics: the walk goes on, the guns are asked for nothing.
    engage_request = 0;
    disable_gun_tracking = 1;
    step(o);
    // The switch is global, so it is put back before the checks and cannot carry over to later
    // steps or tests.
    disable_gun_tracking = 0;
    EXPECT_EQ(engage_request, 0);
    EXPECT_EQ(o->action, ACTION_PURSUE);

    // With both radii at 1 the limit is 65. The first steps started 300 away and kept walking;
    // here the gap is 50, so the pursuit ends.
    set_object_position(o, Vector3d(250, 0, 0)); // within radius + 3 + 60 + its radius
    step(o);
    EXPECT_EQ(o->action, ACTION_BREAK);
    EXPECT_EQ(o->break_timer_ms, 750);
    EXPECT_EQ(o->break_point.x, 250.0);
}

TEST_F(TacticalWalk, LeavingACraftEndsInSearchAndDestroyForMarinesAndAHaltForOthers)
{
    const int craft = add_definition(3, 0, 0, "SHUTTLE.3D");
    DynamicObject* home = make(craft, "Shuttle");
    // While the craft is in landing operations or deploying its team, the person keeps walking
    // out. After that the crew index decides: 80 and 116 count as marines, 5 and 117 do not, with
    // 116 and 117 on either side of the upper edge. A hold mission outweighs this, so even crew 80
    // then halts.
    struct Case {
        int crew;
        int mission;
        int home_state;
        int mission_after;
        int action_after;
    } cases[] = {
        {80, MISSION_SAD, ACTION_LANDING_OPS, MISSION_SAD, ACTION_DEPLOYING},
        {80, MISSION_SAD, ACTION_DEPLOY_TEAM, MISSION_SAD, ACTION_DEPLOYING},
        {80, MISSION_STRIKE, ACTION_HALT, MISSION_SAD, ACTION_TARGET_SEARCH},
        {116, MISSION_STRIKE, ACTION_HALT, MISSION_SAD, ACTION_TARGET_SEARCH},
        {80, MISSION_HOLD, ACTION_HALT, MISSION_HOLD, ACTION_HALT},
        {5, MISSION_STRIKE, ACTION_HALT, MISSION_HOLD, ACTION_HALT},
        {117, MISSION_STRIKE, ACTION_HALT, MISSION_HOLD, ACTION_HALT},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.crew) + "/" + std::to_string(c.mission) + "/" +
                                  std::to_string(c.home_state);
        DynamicObject* o = make(person, "Trooper");
        o->crew_index = static_cast<std::int16_t>(c.crew);
        o->mission = static_cast<std::uint8_t>(c.mission);
        o->action = ACTION_DEPLOYING;
        o->home = home;
        home->action = static_cast<std::uint8_t>(c.home_state);
        step(o);
        EXPECT_EQ(o->mission, c.mission_after) << label;
        EXPECT_EQ(o->action, c.action_after) << label;
        if (c.action_after == ACTION_DEPLOYING) {
            EXPECT_EQ(o->thrust, plain_walk_speed) << label;
        }
    }
}

TEST_F(TacticalWalk, BeamingInEndsWhenTheTransporterEffectIsDone)
{
    for (int mission : {MISSION_HOLD, MISSION_BAIL_OUT, MISSION_SAD}) {
        DynamicObject* o = make(person, "Arrival");
        o->model = model();
        o->mission = static_cast<std::uint8_t>(mission);
        o->action = ACTION_BEAM_DOWN;
        // Bit 0x20 must be cleared when the effect ends while bit 0x01 survives, hence 0x21 here
        // and 0x01 at the end.
        o->status_flags = 0x21;
        hold_effect_progress(o->model, 0.5f);
        step(o);
        EXPECT_EQ(o->action, ACTION_BEAM_DOWN) << mission;
        EXPECT_EQ(o->beam_timer_ms, 0);
        hold_effect_progress(o->model, 1.0f);
        step(o);
        EXPECT_EQ(o->action, mission == MISSION_SAD ? ACTION_WAYFOLLOW : ACTION_HALT) << mission;
        EXPECT_EQ(o->beam_timer_ms, 5000);
        EXPECT_EQ(o->status_flags, 0x01);
    }
}

TEST_F(TacticalWalk, TurningWalksTurnAFixedAnglePerFrameAndReverseWalksBackUp)
{
    // One frame's turn, whatever the frame time: +13107200 to the left, the opposite to the right.
    const auto turned = [](std::uint32_t angle) {
        Transform t;
        t.RotateZ(angle);
        return matrix_column(t.rotation, 0);
    };
    // The unsigned subtraction wraps to 4281860096, which serves as the opposite turn. The two
    // assertions below check these expected directions themselves before any walker is compared
    // with them.
    const Vector3d left = turned(13107200u), right = turned(0u - 13107200u), ahead(1, 0, 0);
    ASSERT_GT(left.y * right.y, -1.0);
    ASSERT_LT(left.y * right.y, 0.0) << "the two turns go opposite ways";
    struct Case {
        int state;
        Vector3d facing;
        bool reverses;
    } cases[] = {
        {ACTION_WALK_TURN_LEFT, left, false}, {ACTION_WALK_TURN_RIGHT, right, false},
        {ACTION_WALK_REV_BACK, ahead, true},  {ACTION_WALK_REV_LEFT, left, true},
        {ACTION_WALK_REV_RIGHT, right, true},
    };
    for (const Case& c : cases) {
        // Two frame times with the same expected facing show that the turn does not scale with
        // time, whereas the reverse speed below does.
        for (int ms : {10, 50}) {
            DynamicObject* o = make(person, "Walker");
            o->radius = 2.0f;
            o->action = static_cast<std::uint8_t>(c.state);
            o->drive_speed = 0.0f;
            step(o, ms);
            EXPECT_NEAR(forward(o).Minus(c.facing).Length(), 0.0, 1e-9) << c.state << " " << ms;
            if (!c.reverses) {
                EXPECT_EQ(o->velocity.Length(), 0.0) << c.state;
                continue;
            }
            // From rest, a 10 ms frame gives -8 and a 50 ms frame -40. With the radius of 2 set
            // above, the first yields a velocity of -0.016 along x.
            EXPECT_FLOAT_EQ(o->drive_speed, -0.8f * static_cast<float>(ms)) << c.state;
            EXPECT_NEAR(o->velocity.x, 2.0 * o->drive_speed * 0.001, 1e-6) << "along the axis before the turn";
            EXPECT_EQ(o->thrust, 0.0f);
            // At -8 per step the limit of -6400 takes about 800 steps, at -40 only 160, so 1000
            // more steps reach it in both cases and show that the speed stops there.
            for (int k = 0; k < 1000; ++k) step(o, ms);
            EXPECT_EQ(o->drive_speed, -6400.0f) << c.state;
        }
    }
}

// A leader posted at a supply platform keeps its slot's place where others keep their aim point: a
// follower standing by looks where the leader's line of fire meets something, never at the slot's offset
// taken as a place in the world.
TEST_F(TacticalWalk, AFollowerOfAPostedLeaderDoesNotSteerByTheSlot)
{
    // The real trace replaces the plain one because the follower's aim spot comes from the
    // leader's line of fire. TearDown restores the whole set of services.
    walk_services.aim_trace = person_aim_trace;
    object_definitions.supply_platform_definition = add_definition(40, 0, 0, "SUPPLY_PLATFORM.3D");
    DynamicObject* platform = make(object_definitions.supply_platform_definition, "Platform", Vector3d(92, 0, 0));
    DynamicObject* leader = make(person, "Leader", Vector3d(100, 0, 0));
    leader->route_step = platform;
    leader->post_slot = 0;
    // Relative to the platform at x = 92 this offset gives 100, exactly where the leader stands.
    leader->aim_offset = Vector3d(8, 0, 0);
    // Standing at (100, -4), the follower looks straight along +y towards (100, 5). Steering by
    // the offset as a world point would turn it almost to -x, with a y component of only about
    // 0.04.
    DynamicObject* f = follower_of(leader, "Follower", Vector3d(100, -4, 0));
    f->target = leader;
    f->action = ACTION_BREAK;
    step(f);
    // Reset before the checks, as this global is not among those the fixture's own TearDown puts
    // back.
    object_definitions.supply_platform_definition = -1;
    EXPECT_EQ(f->action, ACTION_BREAK);
    EXPECT_EQ(leader->aim_offset.x, 8.0) << "the slot stays";
    // It faces the spot beside the leader (100, 5), not the slot's offset (8, 0) as a world point.
    EXPECT_NEAR(forward(f).y, 1.0, 1e-6);
}

TEST_F(TacticalWalk, FollowerTakesTheLeadersPostureAndReadiesWithHim)
{
    struct Case {
        int leader_stance;
        int own_stance;
        int in_hand;
        int stance_after;
        bool reanimated;
    } cases[] = {
        {2, 0, -1, 2, false}, // crouches with him
        {0, 0, -1, 0, false}, // the same posture: nothing to do
        {-1, 3, -1, 3, false}, // no posture of his to take
        {0, 0, 4, 0, true},   // a weapon ready: the stand animation again
    };
    DynamicObject* leader = make(person, "Leader", Vector3d(10, 0, 0));
    for (const Case& c : cases) {
        // The gear lives for one pass of the loop while the leader outlives it, so both
        // fp_character pointers are cleared at the end of each pass.
        FpTestGear his, own;
        his->posture = c.leader_stance;
        his.hold(c.in_hand);
        own->posture = c.own_stance;
        leader->fp_character = his.get();
        DynamicObject* f = follower_of(leader, "Follower", Vector3d());
        f->fp_character = own.get();
        f->on_ground = 1;
        own->gait = 3; // walking right until the idle animation is chosen again
        follow_leader_stance(f);
        EXPECT_EQ(own->posture, c.stance_after) << c.leader_stance;
        // The gait doubles as a marker: it was set to 3 beforehand, so 0 means the stand animation
        // was chosen again and 3 means it was left alone.
        EXPECT_EQ(own->gait, c.reanimated ? 0 : 3) << c.in_hand;
        f->fp_character = nullptr;
        leader->fp_character = nullptr;
    }
    // A craft escorted by a person is no leader to take a posture from.
    DynamicObject* craft = make(add_definition(3, 0, 0, "CRAFT.3D"), "Craft");
    FpTestGear own;
    DynamicObject* f = follower_of(craft, "Rider", Vector3d());
    f->fp_character = own.get();
    f->on_ground = 1;
    const int before = own->posture;
    follow_leader_stance(f);
    EXPECT_EQ(own->posture, before);
    f->fp_character = nullptr;
}

} // namespace
