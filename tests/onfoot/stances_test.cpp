// Stances, the jump take-off, gaits with their captions, the eye height and stopping a person.
#include "audio/sound.h"
#include "core/game_random.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "models/mesh.h"
#include "models/model_node.h"
#include "onfoot/person_actions.h"
#include "onfoot/stances.h"
#include "core/vector3d.h"
#include "onfoot/fp_character.h"
#include "support/fp_gear_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The sound observer is a plain function pointer, so its lambda can't capture anything; it reaches
// the list of the living Sounds object through this global. It is null while no Sounds object
// exists.
std::vector<std::string>* heard = nullptr;

// Collects the names of the sounds asked for while alive.
class Sounds {
  public:
    // Takes the previous observer before replacing it, so that the destructor can put it back. Use
    // one object at a time: destroying a nested one sets heard to null, and the outer one would
    // then collect nothing.
    Sounds() : saved_(sound_request_observer)
    {
        heard = &list;
        sound_request_observer = [](const SoundRequest& r) {
            if (heard && std::string(r.operation) == "sound_play") heard->push_back(r.name);
        };
    }
    ~Sounds()
    {
        sound_request_observer = saved_;
        heard = nullptr;
    }
    std::vector<std::string> list;

  private:
    void (*saved_)(const SoundRequest&);
};

// A person with a gear record over a stock of its own, standing on the ground in space, with a body
// model that has the sequences given (none: no body).
struct Person {
    FpTestGear gear;
    DynamicObject object;
    std::unique_ptr<ModelNode> body;
    // Starts with text that no function should leave behind, so a case that expects an empty
    // caption proves that the buffer was written.
    char caption[40] = "old";

    // The gear record only borrows the body; the unique_ptr owns it. With no names given the model
    // stays null, which is the bodiless person several tests use. Posture 0 and gait 0 make it
    // stand still.
    explicit Person(const std::vector<std::string>& sequences = {})
    {
        if (!sequences.empty()) body.reset(sequenced_body(sequences));
        gear->model = body.get();
        object.fp_character = gear.get();
        object.on_ground = 1;
        fp_set_posture(gear.get(), 0);
        fp_set_gait(gear.get(), 0);
    }
    // Members are destroyed in reverse order, so body goes before object and gear. The borrowed
    // pointers are cleared first, or those two would be torn down while still pointing at a freed
    // model.
    ~Person()
    {
        gear->model = nullptr;
        object.fp_character = nullptr;
        object.caption = nullptr;
    }
    int stance() const { return object.fp_character->Stance(); }
    int gait() const { return object.fp_character->Gait(); }
    // Holds a weapon drawn.
    void hold(int item)
    {
        gear.own(item);
        gear->weapon = item;
        gear->weapon_drawn = 1;
    }
};

} // namespace

TEST(Stances, RequestsGiveTheStanceTheirSituationAllows)
{
    struct Case {
        int current, requested;
        bool ground, weightless, disabled;
        int weapon;
        int expected;
    };
    const Case cases[] = {
        {0, 1, true, false, false, -1, 1},  // crouch on the ground
        {0, 3, true, false, false, -1, 3},  // jump from stand, crouch and prone
        {1, 3, true, false, false, -1, 3},
        {2, 3, true, false, false, -1, 3},
        {3, 3, true, false, false, -1, 3},  // not from a jump, float, swim or fly
        {4, 3, true, false, false, -1, 4},
        {7, 3, true, false, false, -1, 7},
        {0, 3, false, false, false, -1, 0}, // nor in the air
        {3, 1, false, false, false, -1, 3}, // crouch and prone are ignored in the air
        {3, 2, false, false, false, -1, 3},
        {3, 0, false, true, false, -1, 7},  // weightless in the air gives fly
        {0, 2, true, false, false, 19, 1},  // a heavy weapon turns prone into crouch
        {0, 2, true, false, false, 17, 2},
        {0, 0, true, false, true, -1, 2},   // disabled on the ground lies down
        {6, 0, true, false, false, -1, 6},  // dead is final
        {5, 5, false, false, false, -1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.requested << " ground " << c.ground
                                        << " weightless " << c.weightless << " disabled " << c.disabled);
        // The body has both sequences so that the fallback for a missing fly animation can't
        // disturb the result: with posture 3, in the air and weightless, a request for 0 has to
        // end at 7.
        Person p({"StandIdle", "FlyIdle"});
        // The starting stance is written straight into the record. Going through set_stance would
        // apply the rules under test, and final states such as 6 need to be in place from the
        // start.
        p.gear->posture = c.current;
        if (c.weapon >= 0) p.hold(c.weapon);
        p.object.on_ground = c.ground ? 1 : 0;
        p.object.weightless = c.weightless ? 1 : 0;
        p.object.disabled = c.disabled ? 1 : 0;
        set_stance(&p.object, c.requested);
        EXPECT_EQ(p.stance(), c.expected);
    }
}

// Without a weapon a disabled person on the ground goes straight to stance 2. With weapon 20 in
// hand the same request only starts the holstering, and the stance stays 0 in this call.
TEST(Stances, ADisabledPersonWithAHeavyWeaponHolstersItAndKeepsItsStance)
{
    Person p;
    p.hold(20);
    p.object.disabled = 1;
    set_stance(&p.object, 2);
    EXPECT_EQ(p.stance(), 0);
    EXPECT_EQ(p.gear->handling_state, 1); // holstering
    EXPECT_EQ(p.gear->pending_weapon, -1);
}

TEST(Stances, AJumpReplacesTheVelocityByTheGaitsImpulseInWorldAxes)
{
    // The body faces +y: its ahead axis is world y, its right axis (column 1) world -x.
    struct Case {
        int gait, direction;
        double x, y, z;
    };
    const Case cases[] = {
        {0, 255, 0.0, 0.0, 6.0}, {1, 0, 0.0, 4.0, 6.0},  {2, 1, 2.0, 0.0, 6.0}, {3, 3, -2.0, 0.0, 6.0},
        {4, 2, 0.0, -4.0, 6.0},  {5, 4, 0.0, 6.0, 6.0},  {6, 6, 0.0, -5.0, 6.0},
        {5, 6, 0.0, -5.0, 6.0}, // run back by direction, whatever the gait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gait " << c.gait << " direction " << c.direction);
        // A new collector for each case starts with an empty list. The comparison below covers the
        // whole list, so a second sound in the same jump would fail as well.
        Sounds sounds;
        Person p;
        p.gear->gait = c.gait;
        p.object.move_direction = static_cast<std::uint8_t>(c.direction);
        // Columns: ahead (0, 1, 0), right (-1, 0, 0), up (0, 0, 1).
        const float turned[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) p.object.orientation.rotation[r][k] = turned[r][k];
        p.object.velocity = Vector3d(7.0, -3.0, 1.0); // sliding: all of it is lost
        p.object.throttle = 2.0f;
        set_stance(&p.object, 3);
        EXPECT_EQ(p.stance(), 3);
        EXPECT_NEAR(p.object.velocity.x, c.x, 1e-5);
        EXPECT_NEAR(p.object.velocity.y, c.y, 1e-5);
        EXPECT_NEAR(p.object.velocity.z, c.z, 1e-5);
        EXPECT_EQ(p.object.on_ground, 0);
        EXPECT_EQ(p.object.throttle, 0.0f);
        EXPECT_EQ(sounds.list, std::vector<std::string>{"PLAYER_JUMP.WAV"});
    }
}

// In the air and not weightless, a jump request leaves stance 0 alone. The velocity must survive
// too, since an accepted jump overwrites it.
TEST(Stances, ARefusedJumpKeepsVelocityAndMakesNoSound)
{
    Sounds sounds;
    Person p;
    p.object.on_ground = 0;
    p.object.velocity = Vector3d(1.0, 2.0, 3.0);
    set_stance(&p.object, 3);
    EXPECT_EQ(p.stance(), 0);
    EXPECT_EQ(p.object.velocity.y, 2.0);
    EXPECT_TRUE(sounds.list.empty());
}

TEST(Stances, FlyOrFloatWithoutTheirAnimationFallBackToStand)
{
    // In the air and weightless, a request for 0 would normally give 7. This body has no FlyIdle,
    // so the stance must end at 0 instead of one that can't be shown.
    Person without({"StandIdle"});
    without.object.on_ground = 0;
    without.object.weightless = 1;
    set_stance(&without.object, 0);
    EXPECT_EQ(without.stance(), 0);
    set_stance(&without.object, 4);
    EXPECT_EQ(without.stance(), 0);

    Person with({"StandIdle", "FlyIdle"});
    with.object.on_ground = 0;
    with.object.weightless = 1;
    EXPECT_EQ(set_stance(&with.object, 0), 1);
    EXPECT_EQ(with.stance(), 7);
    // FlyIdle is at position 1 in the list of sequences given to the body.
    EXPECT_EQ(with.object.person_animation, 1);
}

TEST(Gaits, GaitAndCaptionFollowTheStanceAndTheDirection)
{
    enum Op { name, run, stop };
    struct Case {
        Op op;
        int stance, direction;
        bool airborne_weightless;
        int gait;
        const char* caption;
    };
    // While standing or crouched, directions 0, 1, 2 and 3 give gaits 1, 2, 4 and 3. When prone,
    // sideways movement has no gait of its own: 1 and 3 give gait 1, and only 2 gives 4. Running
    // turns direction 4 into gait 5, and 2 or 6 into gait 6. Trailing spaces are part of the
    // captions: naming a gait with direction 255 writes "STAND ", while stopping writes "STAND".
    const Case cases[] = {
        {name, 0, 0, false, 1, "WALK"},    {name, 0, 1, false, 2, "WALK"},   {name, 0, 2, false, 4, "WALK"},
        {name, 0, 3, false, 3, "WALK"},    {name, 0, 255, false, 0, "STAND "}, // the gait is kept
        {name, 1, 0, false, 1, "CROUCH"},  {name, 1, 1, false, 2, "CROUCH"}, {name, 1, 2, false, 4, "CROUCH"},
        {name, 1, 3, false, 3, "CROUCH"},  {name, 2, 1, false, 1, "CRAWL"},  {name, 2, 3, false, 1, "CRAWL"},
        {name, 2, 2, false, 4, "CRAWL"},   {name, 3, 0, false, 0, "JUMP"},   {name, 7, 0, false, 0, "FLY"},
        {name, 5, 0, false, 0, "SWIM"},    {name, 0, 0, true, 0, "FLY"},     // stops instead
        {run, 0, 4, false, 5, "RUN "},     {run, 1, 2, false, 6, "RUN "},    {run, 0, 6, false, 6, "RUN "},
        {run, 4, 4, false, 0, "WADE"},     {run, 0, 4, true, 0, "FLY"},
        {stop, 0, 0, false, 0, "STAND"},   {stop, 1, 0, false, 0, "CROUCH"}, {stop, 2, 0, false, 0, "PRONE"},
        {stop, 3, 0, false, 0, "JUMP"},    {stop, 4, 0, false, 0, "WADE"},   {stop, 5, 0, false, 0, "SWIM"},
        {stop, 7, 0, false, 0, "FLY"},     {stop, 6, 0, false, 7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.op << " stance " << c.stance << " direction " << c.direction);
        Person p;
        p.gear->posture = c.stance;
        // Stance 6 goes with gait 7, and stopping must leave it there and not reset it to 0 as it
        // does for the other stances. Its caption becomes empty.
        p.gear->gait = c.stance == 6 ? 7 : 0;
        p.object.move_direction = static_cast<std::uint8_t>(c.direction);
        if (c.airborne_weightless) {
            p.object.on_ground = 0;
            p.object.weightless = 1;
        }
        if (c.op == name) stance_gait_name(&p.object, p.caption);
        if (c.op == run) stance_run(&p.object, p.caption);
        if (c.op == stop) stance_stop(&p.object, p.caption);
        EXPECT_EQ(p.gait(), c.gait);
        EXPECT_STREQ(p.caption, c.caption);
        // Stopping also clears the direction to 255, the value that names a person as standing in
        // the table above.
        if (c.op == stop) {
            EXPECT_EQ(p.object.move_direction, 255);
        }
        // Naming a gait or running while weightless in the air also changes the stance to 7,
        // besides setting gait 0 and the caption "FLY".
        if (c.airborne_weightless) {
            EXPECT_EQ(p.stance(), 7);
        }
    }
    // Without a caption buffer the gait still changes.
    Person p;
    p.object.move_direction = 2;
    stance_gait_name(&p.object, nullptr);
    EXPECT_EQ(p.gait(), 4);
}

TEST(Gaits, EyeHeightFollowsStanceUnlessRunning)
{
    struct Case {
        int stance, gait;
        float factor;
    };
    // A running gait overrides a low stance: stance 1 gives 0.6 with gait 1 but 1.2 with gait 5.
    // The factors are compared exactly, so they must be these float constants and not computed
    // approximations.
    const Case cases[] = {{0, 0, 1.2f}, {1, 1, 0.6f}, {2, 1, 0.3f}, {5, 0, 0.3f}, {3, 0, 1.2f},
                          {7, 0, 1.2f}, {1, 5, 1.2f}, {2, 6, 1.2f}, {4, 0, 1.2f}};
    for (const Case& c : cases) {
        Person p;
        p.gear->posture = c.stance;
        p.gear->gait = c.gait;
        EXPECT_EQ(stance_height_factor(&p.object), c.factor) << c.stance << " " << c.gait;
    }
}

TEST(StopPerson, AMovingPersonStopsWithARandomPauseAndKeepsFallingOnAPlanet)
{
    Region planet;
    planet.planet_surface = 1;
    Person p({"Stand", "StandIdle"});
    p.gear->gait = 1;
    // stop_person takes no caption argument; it writes to the buffer that the object points at.
    p.object.caption = p.caption;
    p.object.region = &planet;
    p.object.on_ground = 0;
    p.object.walk_speed = 2.5f;
    p.object.throttle = 1.0f;
    p.object.velocity = Vector3d(1.0, 2.0, -3.0);
    // Draws the expected pause first, then seeds again so that stop_person gets the same number.
    // The pause lies between 1000 and 1999 ms, and it must come from the first draw the function
    // makes.
    game_srand(41);
    const int expected = 1000 + game_rand() % 1000;
    game_srand(41);
    stop_person(&p.object, nullptr, 20);
    EXPECT_EQ(p.object.gait_pause_ms, expected);
    EXPECT_EQ(p.gait(), 0);
    EXPECT_STREQ(p.caption, "STAND");
    EXPECT_EQ(p.object.walk_speed, 0.0f);
    EXPECT_EQ(p.object.throttle, 0.0f);
    EXPECT_EQ(p.object.velocity.x, 0.0);
    EXPECT_EQ(p.object.velocity.y, 0.0);
    EXPECT_EQ(p.object.velocity.z, -3.0);

    // In space, or on the ground, the vertical speed goes too.
    p.object.region = nullptr;
    p.object.velocity = Vector3d(0.0, 0.0, -3.0);
    stop_person(&p.object, nullptr, 20);
    EXPECT_EQ(p.object.velocity.z, 0.0);
    p.object.region = nullptr;
}

// With gait 0 there is nothing to stop, so the old pause of 17 ms stays, although walk speed and
// velocity are still cleared.
TEST(StopPerson, AnIdlePersonOnlyLosesItsSpeed)
{
    Person p;
    p.object.gait_pause_ms = 17;
    p.object.walk_speed = 2.0f;
    p.object.velocity = Vector3d(1.0, 1.0, 1.0);
    game_srand(5);
    stop_person(&p.object, nullptr, 20);
    EXPECT_EQ(p.object.gait_pause_ms, 17);
    EXPECT_EQ(p.object.walk_speed, 0.0f);
    EXPECT_EQ(p.object.velocity.x, 0.0);
    EXPECT_EQ(p.object.velocity.z, 0.0);
    // If stop_person had drawn a number, this would be the second value after seed 5 and would not
    // match the first one drawn after seeding again.
    const int next = game_rand();
    game_srand(5);
    EXPECT_EQ(next, game_rand()); // nothing drawn
}

TEST(Stances, ReloadPlaysTheCurrentAnimationAgainFromItsStart)
{
    Person p({"StandIdle", "Walk"});
    p.body->PlaySequence(1, 1);
    p.body->SetSequenceFrame(3);
    // Makes sure the animation really is past its start; otherwise reading 0 after the restart
    // would prove nothing.
    ASSERT_EQ(p.body->GetFrame(1), 3);
    restart_person_animation(&p.object);
    EXPECT_EQ(p.body->GetFrame(1), 0);
    EXPECT_EQ(p.body->GetFrame(0), 4) << "the same sequence, at its first frame";

    // A person without a body and a null object have no animation to restart. The test passes here
    // if both calls simply return.
    Person bodiless;
    restart_person_animation(&bodiless.object);
    restart_person_animation(nullptr);
}
