// An object's jump through the hyperspace anomaly of its region.
#include "flight/sequence_fixture.h"

#include "core/game_config.h"
#include "data/anomalies.h"
#include "flight/hyperspace_transit.h"
#include "models/model_node.h"
#include "platform/clock.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// The model's timed effect has run that share of a one-second course (1: over).
inline void hold_effect_progress(ModelNode* m, float share)
{
    // The start is set back from the current clock, so no test has to wait: a share of 0.5 puts it
    // 500 ms in the past, and 1.0 a full 1000 ms, the whole duration.
    m->effect_duration = 1.0f;
    m->timed_start = std::int32_t(platform_clock_ms()) - std::int32_t(share * 1000.0f);
}

// The jump's state and timer live in the one anomaly, not in the objects that point at it. A step
// on one object therefore moves the jump on for the others too, and tests set anomaly.state by
// hand to enter the sequence where they need it.
struct Hyperspace : SequenceFixture {
    Anomaly anomaly;
    std::vector<ModelNode*> models;

    Hyperspace()
    {
        game_config.SetSettings(game_settings, game_setting_count);
        // Each test starts with the effects on, so a test that switches one off need not restore
        // it.
        Options(true, true);
        anomaly.entry_point = Vector3d(1000, 0, 0);
        anomaly.exit_point = Vector3d(1000, 400000, 0);
        anomaly.duration_ms = 10000;
    }
    ~Hyperspace() override
    {
        game_config.SetSettings(nullptr, 0);
        // The objects let go of their models before the nodes are deleted; the models list owns
        // them, and no object may keep a pointer to a freed node.
        for (auto& o : objects) o->model = nullptr;
        for (ModelNode* m : models) delete m;
    }
    static void Options(bool jump_fx, bool non_player_fx)
    {
        game_config.SetBool("HyperJumpFX", jump_fx);
        game_config.SetBool("NonPlayerFX", non_player_fx);
        game_config.SetBool("HyperspaceFX", true);
    }
    // An object of the player's region in the anomaly, with a model whose effects the test can hold.
    DynamicObject* Traveller(std::int32_t state)
    {
        Control(ship, Vector3d(0, 0, 0));
        DynamicObject* o = Make(&fighter);
        o->model = new ModelNode;
        models.push_back(o->model);
        o->anomaly = &anomaly;
        // This overwrites the state for every object sharing the anomaly, so a second call within
        // a test also restarts the jump.
        anomaly.state = state;
        return o;
    }
    DynamicObject* Tow(DynamicObject* tower)
    {
        DynamicObject* t = Make(&fighter);
        t->model = new ModelNode;
        models.push_back(t->model);
        // The chain is linked both ways. Calling this again with the returned object makes the
        // chain longer.
        tower->towed = t;
        t->towed_by = tower;
        return t;
    }
};

TEST_F(Hyperspace, AFastObjectBrakesForSeveralFramesASlowOnePassesOn)
{
    DynamicObject* o = Traveller(0);
    o->velocity = Vector3d(1000, 0, 0);
    hyperspace_transit(o, 20);
    EXPECT_EQ(anomaly.state, 0);
    // One 20 ms frame halves the speed, and the move already uses the lower one: 500 x 0.02 = 10
    // units.
    ExpectNear(o->velocity, Vector3d(500, 0, 0), 1e-9);
    ExpectNear(own_position, Vector3d(10, 0, 0), 1e-5);
    EXPECT_EQ(o->thrust, -500.0f) << "a braking value";
    int frames = 1;
    // The limit of 100 turns a brake that never ends into a failure instead of a hang. At the
    // first frame's rate of one half, ten frames would leave 1000 / 1024, just under 1.
    while (anomaly.state == 0 && frames < 100) {
        hyperspace_transit(o, 20);
        ++frames;
    }
    EXPECT_GT(frames, 10);
    EXPECT_NE(anomaly.state, 0);

    // The first object has already moved the shared state on, so it goes back to 0 for the slow
    // one.
    anomaly.state = 0;
    DynamicObject* slow = Make(&fighter);
    slow->anomaly = &anomaly;
    hyperspace_transit(slow, 20);
    EXPECT_NE(anomaly.state, 0) << "the end points are set and the turn starts in the same frame";
    EXPECT_EQ(slow->nav_mode, NAV_FOLLOW);
    EXPECT_TRUE(slow->status_flags & 0x10);
}

TEST_F(Hyperspace, TheObjectTurnsUntilAlignedThenShimmersWithItsTow)
{
    DynamicObject* o = Traveller(1);
    anomaly.entry_point = Vector3d(0, 1000, 0); // off to the left: the turn takes frames
    hyperspace_transit(o, 20);
    EXPECT_EQ(anomaly.state, 1);

    anomaly.entry_point = Vector3d(1000, 0, 0);
    o->orientation.SetIdentity(); // back facing the entry point
    DynamicObject* towed = Tow(o);
    hyperspace_transit(o, 20);
    EXPECT_EQ(anomaly.state, 2);
    EXPECT_TRUE(o->status_flags & 0x20);
    EXPECT_TRUE(towed->status_flags & 0x20);

    // The shimmer must finish on the whole chain first.
    for (ModelNode* m : models) hold_effect_progress(m, 0.5f);
    hyperspace_transit(o, 20);
    EXPECT_EQ(anomaly.state, 2);
    // Both models have to be over, the towed one's as well, before the state moves on and both
    // objects get their beam timer.
    for (ModelNode* m : models) hold_effect_progress(m, 1.0f);
    hyperspace_transit(o, 20);
    EXPECT_EQ(anomaly.state, 3);
    EXPECT_EQ(o->beam_timer_ms, 5000);
    EXPECT_EQ(towed->beam_timer_ms, 5000);
}

TEST_F(Hyperspace, WithoutTheShimmerTheTransitStartsFiveSecondsLaterAndArrivesPlainly)
{
    Options(false, true);
    DynamicObject* o = Traveller(1);
    // The value -200 means that no delay is running. The aligned frame replaces it with 5,
    // anything still above zero holds state 1, and a value just below zero starts the transit and
    // puts -200 back.
    o->hyperspace_timer_s = -200.0f; // as a new jump leaves it
    hyperspace_transit(o, 20);       // aligned: the delay starts
    EXPECT_EQ(anomaly.state, 1);
    EXPECT_EQ(o->hyperspace_timer_s, 5.0f);
    o->hyperspace_timer_s = 0.01f;
    hyperspace_transit(o, 20);
    EXPECT_EQ(anomaly.state, 1);
    o->hyperspace_timer_s = -0.01f; // as the per-object update counts it down
    hyperspace_transit(o, 20);
    EXPECT_EQ(anomaly.state, 3);
    EXPECT_EQ(o->hyperspace_timer_s, -200.0f);
    EXPECT_FALSE(o->status_flags & 0x20);

    anomaly.state = 4;
    hyperspace_transit(o, 20);
    EXPECT_EQ(anomaly.state, 6) << "no reverse shimmer";
}

TEST_F(Hyperspace, ACloakThatIsChangingHoldsTheAlignedAndTheOpenStates)
{
    for (const int cloak : {1, 3}) {
        DynamicObject* o = Traveller(1);
        o->cloak_state = cloak;
        hyperspace_transit(o, 20);
        EXPECT_EQ(anomaly.state, 1) << cloak;
        // The same object is put straight into the open state, with its cloak still changing, to
        // show that this state waits as well.
        anomaly.state = 4;
        hyperspace_transit(o, 20);
        EXPECT_EQ(anomaly.state, 4) << cloak;
    }
    DynamicObject* o = Traveller(4);
    // The test enters at state 4, so it sets by hand the flag that the shimmer at the entry would
    // have left.
    o->status_flags |= 0x20;
    hyperspace_transit(o, 20);
    EXPECT_EQ(anomaly.state, 5) << "the reverse shimmer";
    hold_effect_progress(o->model, 1.0f);
    hyperspace_transit(o, 20);
    EXPECT_EQ(anomaly.state, 6);
    EXPECT_FALSE(o->status_flags & 0x20);
}

TEST_F(Hyperspace, PathFractionEasesInAndOut)
{
    struct Case {
        int timer, duration;
        double f;
    };
    // The values fit 4t³ in the first half and its mirror image in the second: a quarter of the
    // time gives 4 x 0.25³ = 0.0625, three quarters 1 - 0.0625 = 0.9375. A duration of zero or
    // less counts as the end of the path.
    for (const Case c : {Case{0, 10000, 0.0}, Case{2500, 10000, 0.0625}, Case{5000, 10000, 0.5},
                         Case{7500, 10000, 0.9375}, Case{10000, 10000, 1.0}, Case{0, 0, 1.0}, Case{30, -5, 1.0}})
        EXPECT_DOUBLE_EQ(hyperspace_path_fraction(c.timer, c.duration), c.f) << c.timer << "/" << c.duration;
}

TEST_F(Hyperspace, TheTravellerRidesThePathFastestAtHalfTime)
{
    DynamicObject* o = Traveller(3);
    float fastest = 0.0f;
    int fastest_at = -1;
    for (int t = 1000; t <= 9000; t += 1000) {
        // The position follows from the timer as it stands, without the frame's 20 ms added, which
        // is why 5000 of 10000 gives y = 200000 to within 1e-6.
        anomaly.timer_ms = t;
        hyperspace_transit(o, 20);
        if (o->thrust > fastest) {
            fastest = o->thrust;
            fastest_at = t;
        }
        if (t == 5000) ExpectNear(own_position, Vector3d(1000, 200000, 0), 1e-6, "half the path at half the time");
    }
    EXPECT_EQ(fastest_at, 5000);
    // Half of the 400000 unit path in the first 5 seconds: 40000 units per second.
    EXPECT_FLOAT_EQ(fastest, 400000.0f * 0.5f / 5.0f);

    // A duration of 0 arrives at the exit instead of dividing by it.
    anomaly.duration_ms = 0;
    anomaly.timer_ms = 0;
    hyperspace_transit(o, 20);
    ExpectNear(own_position, anomaly.exit_point, 1e-9);
}

TEST_F(Hyperspace, ThePlayerHearsTheArrivalOnceAndAnInactiveObjectOnlySlows)
{
    DynamicObject* o = Traveller(3);
    player_object = &ship.record;
    ShipRecord& p = ship.record;
    p.anomaly = &anomaly;
    p.definition = &fighter;
    fighter.jump_recharge_ms = 30000;
    p.jump_recharge_ms = 0;
    struct Case {
        int timer;
        bool heard;
    };
    // The limit itself is still silent: 8500 leaves 1500 ms of the 10000, and only 8501 sounds.
    // The recharge set at that moment is the definition's 30000 plus those 1500, so 31500.
    for (const Case c : {Case{8500, false}, Case{8501, true}}) {
        logged_calls().clear();
        p.jump_recharge_ms = 0;
        anomaly.timer_ms = c.timer;
        // The step works on the shared own_position, so the player's position is loaded before its
        // turn.
        own_position = p.position;
        hyperspace_transit(&p, 20);
        EXPECT_EQ(Calls("sound_queue_delayed").size(), c.heard ? 1u : 0u) << c.timer;
        EXPECT_EQ(p.jump_recharge_ms, c.heard ? 31500 : 0) << c.timer;
    }
    p.anomaly = nullptr;

    // The state is still 3 and the timer is set to half time, which would carry an active object
    // to the middle of the path. This one stays where it is, and its speed halves from 100 to 50.
    o->life_state = 0;
    o->velocity = Vector3d(100, 0, 0);
    own_position = Vector3d(5, 5, 5);
    anomaly.timer_ms = 5000;
    hyperspace_transit(o, 20);
    ExpectNear(own_position, Vector3d(5, 5, 5), 0);
    EXPECT_NEAR(o->velocity.Length(), 50.0, 1e-9);
}

// A tow chain that loops back on itself (a loaded world can hold one) ends at the first object seen
// again, so the shimmer states finish.
TEST_F(Hyperspace, ALoopedTowChainDoesNotHoldTheStep)
{
    // The chain runs o, b, c, b and so on. The object that comes round again is b, not the head,
    // so a walk that compared only with o would never end.
    DynamicObject* o = Traveller(1);
    DynamicObject* b = Tow(o);
    DynamicObject* c = Tow(b);
    c->towed = b; // c points back at b, which o still tows
    hyperspace_transit(o, 20);
    EXPECT_EQ(anomaly.state, 2);
    for (ModelNode* m : models) hold_effect_progress(m, 1.0f);
    hyperspace_transit(o, 20);
    EXPECT_EQ(anomaly.state, 3);
    // The path is skipped, because the reverse shimmer has to get through the same loop, both when
    // it starts and when it checks that the effects are over.
    anomaly.state = 4;
    hyperspace_transit(o, 20);
    EXPECT_EQ(anomaly.state, 5);
    for (ModelNode* m : models) hold_effect_progress(m, 1.0f);
    hyperspace_transit(o, 20);
    EXPECT_EQ(anomaly.state, 6);
}

} // namespace
