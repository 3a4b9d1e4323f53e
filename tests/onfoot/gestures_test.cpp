// Gestures of persons on foot: the three steps and their timers, refusals, salutes spreading to the
// followers, and the stay-there and follow-me signals reaching the person the commander addresses.
#include "core/game_random.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "models/mesh.h"
#include "models/model_node.h"
#include "onfoot/person_actions.h"
#include "world/fleet_records.h"
#include "support/fp_gear_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

ObjectDefinition& person_definition()
{
    static ObjectDefinition d = [] {
        ObjectDefinition x;
        x.kind = 5;
        return x;
    }();
    return d;
}

// A person standing idle in a region, with gear over its own stock and a body with the gesture
// animations given.
struct Person {
    FpTestGear gear;
    DynamicObject object;
    std::unique_ptr<ModelNode> body;

    explicit Person(Region* region, const std::vector<std::string>& sequences = {"SaluteAT", "WaveAT", "StayThere",
                                                                                  "FollowMe"})
    {
        body.reset(sequenced_body(sequences));
        gear->model = body.get();
        object.flags |= OBJECT_WORLD | OBJECT_DYNAMIC;
        object.definition = &person_definition();
        object.fp_character = gear.get();
        object.region = region;
        object.on_ground = 1;
        object.next = region->objects;
        region->objects = &object;
    }
    ~Person()
    {
        gear->model = nullptr;
        object.fp_character = nullptr;
    }
    DynamicObject* operator->() { return &object; }
    DynamicObject* get() { return &object; }
    int animation() const { return gear.record.animation; }
    const char* playing() const { return animation() >= 0 ? body->GetSequenceName(animation()) : ""; }
};

class Gestures : public ::testing::Test {
  protected:
    void TearDown() override
    {
        region.objects = nullptr;
        fleet_records[FLEET_ON_FOOT].looked_at = nullptr;
        player_object = nullptr;
    }
    Region region;
};

} // namespace

TEST_F(Gestures, EachStepTakesItsTimeAndItsPose)
{
    Person p(&region);
    game_srand(7);
    // Step 1 without a weapon drawn: 750 + rand() % 500 from the game's generator.
    const std::uint64_t draws = game_rand_draws();
    ASSERT_TRUE(person_gesture(p.get(), 1, 0));
    EXPECT_EQ(game_rand_draws(), draws + 1);
    EXPECT_GE(p->gesture_ms, 750);
    EXPECT_LT(p->gesture_ms, 1250);
    EXPECT_EQ(p->saved_weapon, -1);
    // With a weapon drawn it is put away, and the step takes 1000 ms.
    p.gear.hold(3);
    ASSERT_TRUE(person_gesture(p.get(), 4, 0));
    EXPECT_EQ(p->saved_weapon, 3);
    EXPECT_EQ(fp_current_weapon(p.gear.get()), -1);
    EXPECT_EQ(p->gesture_ms, 1000);
    EXPECT_EQ(p->gesture_step, 4);

    struct Case {
        int step;
        int posture, gait; // before
        int wanted_posture;
        int ms;
    };
    const Case cases[] = {
        {2, 0, 0, 0, 100}, {5, 1, 0, 0, 1000}, {8, 0, 1, 0, 1000}, {14, 0, 0, 1, 1000}, {14, 1, 0, 1, 100},
    };
    for (const Case& c : cases) {
        fp_set_posture(p.gear.get(), c.posture);
        fp_set_gait(p.gear.get(), c.gait);
        ASSERT_TRUE(person_gesture(p.get(), c.step, 0));
        EXPECT_EQ(p->saved_stance, c.posture) << c.step;
        EXPECT_EQ(p->saved_gait, c.gait) << c.step;
        EXPECT_EQ(p.gear->posture, c.wanted_posture) << c.step;
        EXPECT_EQ(p.gear->gait, 0) << c.step;
        EXPECT_EQ(p->gesture_ms, c.ms) << c.step;
    }
    for (int hold : {15, 18}) {
        ASSERT_TRUE(person_gesture(p.get(), hold, 0));
        EXPECT_EQ(p->gesture_ms, 10000);
        EXPECT_EQ(p->gesture_step, hold);
    }
    struct Play {
        int step;
        const char* animation;
    };
    for (const Play& g : {Play{3, "SaluteAT"}, Play{6, "WaveAT"}, Play{9, "StayThere"}, Play{12, "FollowMe"}}) {
        ASSERT_TRUE(person_gesture(p.get(), g.step, 0));
        EXPECT_STREQ(p.playing(), g.animation);
        EXPECT_EQ(p->gesture_ms, 1200);
    }
    for (int bad : {0, 19, -1}) EXPECT_FALSE(person_gesture(p.get(), bad, 0)) << bad;
    EXPECT_EQ(p->gesture_step, 12);
}

TEST_F(Gestures, RefusalsLeaveThePersonAsItWas)
{
    // Afloat, floating or sinking.
    for (int nav : {8, 9, 10, 11}) {
        Person p(&region);
        p->nav_mode = static_cast<std::uint8_t>(nav);
        EXPECT_FALSE(person_gesture(p.get(), 1, 0)) << nav;
        EXPECT_EQ(p->gesture_step, 0);
    }
    region.objects = nullptr;
    // With save: a weapon drawn, a stance other than standing or a gait other than idle.
    {
        Person p(&region);
        p.gear.hold(3);
        p->saved_weapon = -7;
        EXPECT_FALSE(person_gesture(p.get(), 1, 1));
        EXPECT_EQ(p->saved_weapon, -7) << "nothing is saved";
        EXPECT_EQ(fp_current_weapon(p.gear.get()), 3);
        p.gear->weapon_drawn = 0;
        fp_set_posture(p.gear.get(), 1);
        EXPECT_FALSE(person_gesture(p.get(), 1, 1));
        fp_set_posture(p.gear.get(), 0);
        fp_set_gait(p.gear.get(), 1);
        EXPECT_FALSE(person_gesture(p.get(), 1, 1));
        fp_set_gait(p.gear.get(), 0);
        EXPECT_TRUE(person_gesture(p.get(), 1, 1));
    }
    region.objects = nullptr;
    // A body without the wave: step 6 is refused and the person keeps the stance of step 5.
    Person p(&region, {"SaluteAT"});
    fp_set_posture(p.gear.get(), 1);
    ASSERT_TRUE(person_gesture(p.get(), 5, 0));
    EXPECT_FALSE(person_gesture(p.get(), 6, 0));
    EXPECT_EQ(p->gesture_step, 5);
    EXPECT_EQ(p.gear->posture, 0);
    region.objects = nullptr;
}

TEST_F(Gestures, SalutesSpreadToFollowersAndTheirFollowers)
{
    Person leader(&region), follower(&region), second(&region), disabled(&region), stranger(&region);
    follower->leader = leader.get();
    second->leader = follower.get();
    disabled->leader = leader.get();
    disabled->disabled = 1;
    ShipRecord player;
    player.flags |= OBJECT_WORLD | OBJECT_DYNAMIC;
    player.definition = &person_definition();
    player.region = &region;
    player.leader = leader.get();
    player.next = region.objects;
    region.objects = &player;
    player_object = &player;
    ASSERT_TRUE(person_gesture(leader.get(), 3, 0));
    EXPECT_EQ(follower->gesture_step, 1);
    EXPECT_EQ(second->gesture_step, 0) << "the followers' followers salute in their turn";
    EXPECT_EQ(disabled->gesture_step, 0);
    EXPECT_EQ(player.gesture_step, 0);
    EXPECT_EQ(stranger->gesture_step, 0);
    ASSERT_TRUE(person_gesture(follower.get(), 3, 0));
    EXPECT_EQ(second->gesture_step, 1);
    // A wave starts the followers' wave.
    follower->gesture_step = 0;
    ASSERT_TRUE(person_gesture(leader.get(), 6, 0));
    EXPECT_EQ(follower->gesture_step, 4);
    region.objects = nullptr;
}

TEST_F(Gestures, StayAndFollowReachTheAddressedPersonOnlyWithSave)
{
    Person p(&region), other(&region);
    fleet_records[FLEET_ON_FOOT].looked_at = other.get();
    // Without save nobody is addressed.
    ASSERT_TRUE(person_gesture(p.get(), 9, 0));
    EXPECT_EQ(other->gesture_step, 0);
    EXPECT_NE(other->action, ACTION_HALT);
    // Stay there, saved: the addressed person halts.
    ASSERT_TRUE(person_gesture(p.get(), 9, 1));
    EXPECT_EQ(other->gesture_step, 1);
    EXPECT_EQ(other->action, ACTION_HALT);
    // Follow me started with save reaches the addressed person at its third step.
    other->gesture_step = 0;
    p->gesture_step = 0;
    ASSERT_TRUE(person_gesture(p.get(), 10, 1));
    ASSERT_TRUE(person_gesture(p.get(), 11, 0));
    ASSERT_TRUE(person_gesture(p.get(), 12, 0));
    EXPECT_EQ(other->gesture_step, 1);
    EXPECT_EQ(other->escorted, p.get());
    // Started without save, the same chain reaches nobody.
    other->gesture_step = 0;
    other->escorted = nullptr;
    ASSERT_TRUE(person_gesture(p.get(), 10, 0));
    ASSERT_TRUE(person_gesture(p.get(), 11, 0));
    ASSERT_TRUE(person_gesture(p.get(), 12, 0));
    EXPECT_EQ(other->gesture_step, 0);
    EXPECT_EQ(other->escorted, nullptr);
    region.objects = nullptr;
}
