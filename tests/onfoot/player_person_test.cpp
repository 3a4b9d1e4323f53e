// The commander on foot under the player's keys and mouse: the key table, speeds and moves with their
// captions, turning and mouse look, footsteps, fatigue, the jetpack and the air.
#include "audio/sound.h"
#include "commands/menus.h"
#include "core/angles.h"
#include "core/game_config.h"
#include "core/input_queues.h"
#include "crew/crew_classes.h"
#include "crew/gamer.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "flight/player_controls.h"
#include "hud/camera.h"
#include "hud/view_state.h"
#include "onfoot/person_actions.h"
#include "onfoot/player_person.h"
#include "onfoot/stances.h"
#include "terrain/planet_defs.h"
#include "terrain/terrain_engine.h"
#include "world/fleet_records.h"
#include "support/fp_gear_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Reaches the running fixture's list of sounds. The observer that SetUp installs captures nothing,
// so it can find the list only through this pointer. SetUp aims it at the fixture and TearDown
// clears it.
std::vector<std::string>* heard = nullptr;

// Indexes into player_input.keys, equal to the PC keyboard's scan codes. Use these names and not
// characters when a test presses a key.
enum : int { W = 17, S = 31, A = 30, D = 32, Q = 16, E = 18, F = 33, Z = 44, CTRL = 29, SHIFT = 42, ALT = 56 };
enum : int { PAD7 = 71, PAD8 = 72, PAD9 = 73, PAD4 = 75, PAD6 = 77, PAD2 = 80, PAD0 = 82, PADDOT = 83 };

// The commander (fleet slot 66) as the player's object, standing on a planet's ground in view 24, with
// his crew member (roster 0) carrying a jetpack; the frame's input is empty.
class PlayerOnFoot : public ::testing::Test {
  protected:
    // Builds a commander, his crew records and one person, then points the globals the on-foot
    // code reads (gamer, player_object, player_input) at them. Both postures and inputs start
    // neutral, so a test sets only what it examines.
    void SetUp() override
    {
        // The turning tests depend on this table, so it is filled before any test rotates the
        // body.
        fill_sine_table();
        game_config.SetSettings(game_settings, game_setting_count);
        // TearDown puts this pointer back before the fixture's own Gamer is destroyed.
        saved_gamer = gamer;
        commander = std::make_unique<Gamer>();
        gamer = commander.get();
        gamer->officers[0] = std::make_unique<AlterEgo>();
        self()->reset(0, false);
        // Set after the reset, so that the reset cannot undo it.
        self()->kit[296] = 1;
        gamer->marines[0] = std::make_unique<InfantryMarine>();
        gamer->marines[0]->reset(77, false);
        region.planet_surface = 1;
        person = std::make_unique<ShipRecord>();
        person->on_foot = 1;
        person->fleet_slot = FLEET_ON_FOOT;
        person->crew_index = 0;
        // The person only borrows the gear, which is a member of the fixture. TearDown clears this
        // pointer before the record is destroyed.
        person->fp_character = gear.get();
        person->region = &region;
        person->on_ground = 1;
        fp_set_posture(gear.get(), 0);
        fp_set_gait(gear.get(), 0);
        player_object = person.get();
        player_input = PlayerInput{};
        player_input.view_mode = VIEW_ON_FOOT;
        player_input.screen_width = 640;
        player_input.screen_height = 480;
        // The middle of the 640 x 480 screen. Mouse look measures from here, so a step without a
        // mouse setting of its own neither turns nor pitches the body.
        player_input.mouse_x = 320;
        player_input.mouse_y = 240;
        // Keeps only the names of sounds that are played; requests for other sound operations are
        // dropped.
        sound_request_observer = [](const SoundRequest& r) {
            if (heard && std::string(r.operation) == "sound_play") heard->push_back(r.name);
        };
        heard = &sounds;
    }
    // Undoes the globals that a step or a test may have changed. They outlive the fixture, so a
    // pitch, zoom or recentring request left behind would alter the next test's numbers.
    void TearDown() override
    {
        sound_request_observer = nullptr;
        heard = nullptr;
        player_object = nullptr;
        player_input = PlayerInput{};
        pitch_accumulator = 0;
        free_look_active = 0;
        recentre_mouse = 0;
        foot_turning = 0;
        wrist_aim.SetIdentity();
        weapon_zoom = 1.0f;
        external_view = 0;
        mouse_x = mouse_y = 0;
        current_planet = nullptr;
        game_config.SetSettings(nullptr, 0);
        // The caption buffer is an array, hence delete[]. The pointer is cleared as well, so
        // nothing can reach the freed text through the record.
        delete[] person->caption_text;
        person->caption_text = nullptr;
        person->fp_character = nullptr;
        gamer = saved_gamer;
    }
    CrewMember* self() { return gamer->officers[0].get(); }
    // Only adds keys: those pressed earlier stay down until release(). The jetpack test relies on
    // this when it holds F and then adds Z to get both at once.
    void hold(std::initializer_list<int> keys)
    {
        for (int k : keys) player_input.keys[k] = 1;
    }
    // Lifts the keys alone. Mouse buttons, pointer and view mode keep their values, so a test that
    // changed those must set them again itself.
    void release() { std::fill(std::begin(player_input.keys), std::end(player_input.keys), 0); }
    // One frame of the player's person. The default of 20 ms is built into many expected values,
    // such as 20 * 0.015 for the climb.
    void step(int ms = 20) { update_player_person(person.get(), ms); }
    // Returns a string so that tests compare the text and not the pointer; a missing caption reads
    // as empty.
    std::string caption() const { return person->caption ? person->caption : ""; }
    // Removes the planet and the weight but leaves on_ground as SetUp made it, so a test of free
    // flight has to clear that itself.
    void in_space()
    {
        region.planet_surface = 0;
        person->weightless = 1;
    }

    // Declared before the person, and so destroyed after it. The same holds for the region and the
    // commander.
    FpTestGear gear;
    Region region;
    std::unique_ptr<Gamer> commander;
    Gamer* saved_gamer = nullptr;
    std::unique_ptr<ShipRecord> person;
    std::vector<std::string> sounds;
};

} // namespace

// The key functions take no arguments and read the global input, zoom and player object. Each row
// therefore sets all of that state anew, and the rows do not depend on their order.
TEST_F(PlayerOnFoot, KeyTableReadsKeysAndTheirKeypadFormsOnlyInTheFirstPersonView)
{
    using Test = bool (*)();
    struct Case {
        const char* name;
        Test test;
        std::vector<int> keys;
        // A bit mask as the rows use it: 2 is the right button and 4 the middle one.
        int buttons;
        bool view24, zoomed, weightless, dying;
        bool expected;
    };
    // Read the rows in pairs that differ in one condition. Pad 8 moves ahead in view 24, but not
    // outside it and not when weightless, while W still works in both of those. Pad 6 changes its
    // job: weightless, it rolls to the right. Ctrl takes the right button away from walking and
    // gives it to free look.
    const Case cases[] = {
        {"W", key_forward, {W}, 0, false, false, true, false, true},
        {"pad 8", key_forward, {PAD8}, 0, true, false, false, false, true},
        {"pad 8 outside view 24", key_forward, {PAD8}, 0, false, false, false, false, false},
        {"pad 8 weightless", key_forward, {PAD8}, 0, true, false, true, false, false},
        {"right button", key_forward, {}, 2, true, false, false, false, true},
        {"right button with Ctrl", key_forward, {CTRL}, 2, true, false, false, false, false},
        {"S", key_back, {S}, 0, false, false, false, false, true},
        {"S with Alt", key_back, {S, ALT}, 0, true, false, false, false, false},
        {"pad 2", key_back, {PAD2}, 0, true, false, false, false, true},
        {"A", key_strafe_left, {A}, 0, false, false, false, false, true},
        {"pad 7", key_strafe_left, {PAD7}, 0, true, false, false, false, true},
        {"pad 7 zoomed", key_strafe_left, {PAD7}, 0, true, true, false, false, false},
        {"pad 9", key_strafe_right, {PAD9}, 0, true, false, false, false, true},
        {"pad 9 zoomed", key_strafe_right, {PAD9}, 0, true, true, false, false, false},
        {"Q with Alt", key_turn_left, {Q, ALT}, 0, true, false, false, false, false},
        {"pad 4", key_turn_left, {PAD4}, 0, true, false, false, false, true},
        {"pad 6 outside", key_turn_right, {PAD6}, 0, false, false, false, false, false},
        {"E", key_turn_right, {E}, 0, false, false, false, false, true},
        {"F", key_move_up, {F}, 0, false, false, false, false, true},
        {"pad 0", key_move_up, {PAD0}, 0, true, false, false, false, true},
        {"Z", key_move_down, {Z}, 0, false, false, false, false, true},
        {"Z dying", key_move_down, {Z}, 0, false, false, false, true, false},
        {"pad .", key_move_down, {PADDOT}, 0, true, false, false, true, true},
        {"Shift W", key_pitch_down, {SHIFT, W}, 0, false, false, false, false, true},
        {"Shift pad 2", key_pitch_up, {SHIFT, PAD2}, 0, true, false, false, false, true},
        {"Shift A on a planet", key_roll_left, {SHIFT, A}, 0, true, false, false, false, false},
        {"Shift A weightless", key_roll_left, {SHIFT, A}, 0, true, false, true, false, true},
        {"pad 6 weightless", key_roll_right, {PAD6}, 0, true, false, true, false, true},
        {"Ctrl right button", key_free_look, {CTRL}, 2, true, false, false, false, true},
        {"middle button", key_free_look, {}, 4, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        release();
        hold({});
        // Written out because hold() takes an initializer list, while a row keeps its keys in a
        // vector.
        for (int k : c.keys) player_input.keys[k] = 1;
        player_input.mouse_buttons = c.buttons;
        player_input.view_mode = c.view24 ? VIEW_ON_FOOT : VIEW_EXTERNAL;
        weapon_zoom = c.zoomed ? 2.0f : 1.0f;
        person->weightless = c.weightless ? 1 : 0;
        person->die_active = c.dying ? 1 : 0;
        EXPECT_EQ(c.test(), c.expected) << c.name;
    }
}

// Shift and the toggle cancel each other: either one alone runs, both together walk. Running also
// needs fatigue of at most 85 and fairly level footing. The limit for the up axis lies between
// 0.80 (about 37 degrees of tilt) and 0.82 (about 35 degrees).
TEST_F(PlayerOnFoot, RunKeyFollowsTheToggleExhaustionAndTheSlope)
{
    struct Case {
        bool shift, toggle;
        int fatigue;
        double up_z;
        bool expected;
    } cases[] = {
        {true, false, 0, 1.0, true},   {false, true, 0, 1.0, true},  {true, true, 0, 1.0, false},
        {true, false, 85, 1.0, true},  {true, false, 86, 1.0, false}, {true, false, 0, 0.82, true},
        {true, false, 0, 0.80, false},
    };
    for (const Case& c : cases) {
        release();
        if (c.shift) hold({SHIFT});
        person->run_toggle = c.toggle ? 1 : 0;
        self()->set_fatigue(static_cast<std::int8_t>(c.fatigue));
        // Completes the up axis to unit length. For up_z 0.80 the side part is 0.6, so column 0
        // becomes (0.8, 0, -0.6) and column 2 (0.6, 0, 0.8), which are still at right angles.
        const double side = std::sqrt(1.0 - c.up_z * c.up_z);
        // Tipped about the side axis: the up axis leans toward x.
        person->orientation.SetIdentity();
        float (&m)[3][3] = person->orientation.rotation;
        m[0][0] = static_cast<float>(c.up_z);
        m[2][0] = static_cast<float>(-side);
        m[0][2] = static_cast<float>(side);
        m[2][2] = static_cast<float>(c.up_z);
        EXPECT_EQ(key_run(), c.expected) << c.fatigue << " " << c.up_z;
    }
}

// Walking ahead shows in walk_speed and leaves the velocity at zero, while side and back steps on
// the ground write the velocity and leave walk_speed at zero. The rows hold both, so a move that
// used the wrong one would fail.
TEST_F(PlayerOnFoot, SpeedsAndMovesByPlaceWithTheirCaptions)
{
    struct Case {
        const char* place; // ground, air, water
        std::vector<int> keys;
        float speed;
        Vector3d velocity; // after the step, identity orientation (column 1 the right axis); the body
                           // without animations swims or stands, whose speed the water step sets
        int direction;
        // Compared exactly, spaces included: "RUN " ends in one and "RUN  BACKWARDS" has two
        // inside. The rows in the air leave it blank because it is not compared there.
        const char* caption;
    };
    const Case cases[] = {
        {"ground", {W}, 2.5f, {}, 0, "WALK"},
        {"ground", {W, SHIFT}, 9.0f, {}, 4, "RUN "},
        {"air", {W}, 0.2f, {}, 255, ""},
        {"air", {W, SHIFT}, 0.25f, {}, 255, ""},
        {"water", {W, SHIFT}, 5.0f, {}, 255, "SWIM DOWN"}, // wading ahead, then swimming
        {"ground", {A}, 0.0f, {0.0, -1.5, 0.0}, 1, "WALK LEFT"},
        {"ground", {A, SHIFT}, 0.0f, {0.0, -3.0, 0.0}, 1, "WALK LEFT"},
        {"ground", {D}, 0.0f, {0.0, 1.5, 0.0}, 3, "WALK RIGHT"},
        {"ground", {S}, 0.0f, {-1.2, 0.0, 0.0}, 2, "WALK BACKWARDS"},
        {"ground", {S, SHIFT}, 0.0f, {-2.25, 0.0, 0.0}, 6, "RUN  BACKWARDS"},
        {"ground", {S, A}, 0.0f, {}, 255, "STAND"}, // two moves at once: none
        {"ground", {W, CTRL}, 0.0f, {}, 255, "STAND"}, // Ctrl keeps the feet still
        {"water", {S}, 0.0f, {}, 255, "WADE BACK"},
        {"water", {A}, 0.0f, {}, 255, "WADE LEFT"},
        {"water", {}, 0.0f, {}, 255, "TREAD WATER"},
    };
    for (const Case& c : cases) {
        const std::string place = c.place;
        // Ground and water each have their own mark, on_ground and NAV_FLOATING. Air is the
        // absence of both.
        person->on_ground = place == "ground" ? 1 : 0;
        person->nav_mode = place == "water" ? NAV_FLOATING : 0;
        person->position = Vector3d(0.0, 0.0, place == "water" ? -0.5 : 0.0);
        // A step builds on the velocity the previous one left, so each row starts from rest.
        person->velocity = Vector3d();
        // With the identity, ahead is world x and right is world y, which lets the table give
        // plain numbers: a step to the left is -1.5 in y.
        person->orientation.SetIdentity();
        // Without charge the jetpack cannot start, so the velocity comes from the feet alone.
        person->jetpack_fuel_ms = 0;
        fp_set_posture(gear.get(), 0);
        release();
        hold({});
        for (int k : c.keys) player_input.keys[k] = 1;
        step();
        const std::string label = place + " " + c.caption;
        EXPECT_FLOAT_EQ(person->walk_speed, c.speed) << label;
        EXPECT_NEAR(person->velocity.x, c.velocity.x, 1e-9) << label;
        EXPECT_NEAR(person->velocity.y, c.velocity.y, 1e-9) << label;
        EXPECT_EQ(person->move_direction, c.direction) << label;
        if (place != "air") {
            EXPECT_EQ(caption(), c.caption) << label;
        }
    }
}

// Covers the angle of a single frame, the caption, and the smoothed rate that carries over between
// frames.
TEST_F(PlayerOnFoot, TurnsByTheYawInputAndNamesTheTurn)
{
    person->yaw_input = 250;
    hold({Q});
    step(20);
    // 250 x 524288 units a second over 20 ms: 2621440 of 2^32, toward the left (minus column 1).
    const Vector3d ahead = matrix_column(person->orientation.rotation, 0);
    EXPECT_NEAR(std::atan2(ahead.y, ahead.x), -2621440.0 / 4294967296.0 * 2.0 * M_PI, 1e-3); // sine table
    EXPECT_EQ(caption(), "STAND TURN LEFT");
    // There is no previous rate in the first frame, so the value is the plain 131072000. The
    // second frame adds half of that, 65536000, and gives 196608000.
    EXPECT_DOUBLE_EQ(person->yaw_rate_smooth, 250.0 * 524288.0);
    step(20);
    EXPECT_DOUBLE_EQ(person->yaw_rate_smooth, 1.5 * 250.0 * 524288.0) << "rate + half the previous";
}

// The parts build on one another: the pitch reached in one is the starting point of the next, so
// their order matters.
TEST_F(PlayerOnFoot, MouseLookTurnsPitchesAndRecentres)
{
    // 10 pixels right and 10 down: dx = -511, dy = -455; heading +681, pitch -606.
    player_input.mouse_x = 330;
    player_input.mouse_y = 250;
    step();
    Vector3d ahead = matrix_column(person->orientation.rotation, 0);
    // Headings count 65536 to the full circle, so 681 is about 3.7 degrees. Heading and pitch are
    // both four thirds of the pointer's offset, cut to whole steps: 511 gives 681 and 455 gives
    // 606.
    EXPECT_NEAR(std::atan2(ahead.y, ahead.x), 681.0 / 65536.0 * 2.0 * M_PI, 1e-4);
    EXPECT_EQ(pitch_accumulator, -606);
    EXPECT_LT(ahead.z, 0.0);
    EXPECT_TRUE(player_turns_by_mouse());
    EXPECT_EQ(person->view_pitched, 1);
    // These globals are the pointer's new position, apart from the position in player_input.
    // Ordinary mouse look puts them back to the middle after each use, so the next frame measures
    // only new movement.
    EXPECT_EQ(mouse_x, 320);
    EXPECT_EQ(mouse_y, 240);

    // Inverted, and clamped at 7936 steps (about 62.7 degrees).
    player_input.mouse_x = 320;
    player_input.mouse_y = 480;
    player_input.mouse_invert = true;
    // The pointer stays at the bottom edge for several frames, enough to carry the pitch from -606
    // up to its limit.
    for (int i = 0; i < 4; ++i) step();
    EXPECT_EQ(pitch_accumulator, 7936);
    ahead = matrix_column(person->orientation.rotation, 0);
    // The accumulator is a slope and not an angle: 4096 steps rise as much as they go ahead, or 45
    // degrees. Hence the arc tangent of 7936 / 4096.
    EXPECT_NEAR(std::atan2(ahead.z, std::hypot(ahead.x, ahead.y)), std::atan(7936.0 / 4096.0), 1e-4);
    // The pointer is centred from left to right, so pitching alone does not count as turning.
    EXPECT_FALSE(player_turns_by_mouse());

    // A recentring request only puts the pointer back.
    recentre_mouse = 1;
    // At the top edge this would move the pitch if the frame read it. An unchanged accumulator
    // shows that the request uses up the frame's mouse movement.
    player_input.mouse_y = 0;
    step();
    EXPECT_EQ(recentre_mouse, 0);
    EXPECT_EQ(pitch_accumulator, 7936);

    // Free look turns the aim, levels the body and leaves the pointer where it is.
    mouse_x = 330;
    player_input.mouse_x = 330;
    player_input.mouse_y = 240;
    player_input.mouse_buttons = 4;
    step();
    EXPECT_EQ(free_look_active, 1);
    EXPECT_EQ(mouse_x, 330);
    // The body is level although the earlier part ended at the steepest pitch; the pointer's
    // offset goes to aim_rotation instead.
    EXPECT_NEAR(matrix_column(person->orientation.rotation, 0).z, 0.0, 1e-6);
    EXPECT_GT(std::fabs(matrix_column(person->aim_rotation.rotation, 0).y), 0.0);
}

// Stance, movement and weapon add up to a rate per ms, which is then scaled by role and life. In
// these rows the scale multiplies a negative rate and divides a positive one, so a low scale both
// slows rest and speeds tiring: the officer's 7000 turns -100 into -70, but 540 into 771.
TEST_F(PlayerOnFoot, FatigueByStanceMovementWeaponAndRole)
{
    // Takes the person out of the commander's slot, since the rows choose the crew member by
    // crew_index.
    person->fleet_slot = -1;
    struct Case {
        int roster, stance, direction, weapon, life;
        int ms;
        std::int32_t work; // the fatigue work after one step from 0
    } cases[] = {
        {0, 0, 255, -1, 100, 20, -70},    // officer standing idle: (10 - 15) x 20 x 7000 / 10000
        {77, 0, 4, 20, 100, 20, 1360},    // marine running with a heavy gun: 68 x 20 x 10000 / 10000
        {77, 1, 1, 0, 100, 20, 520},      // crouched, to the side, wrist weapon: 26 x 20
        {77, 2, 255, 10, 50, 100, -1000}, // prone idle at half life: -20 x 100 x 5000 / 10000
        {0, 7, 2, 21, 100, 10, 771},      // flying back with item 21: 54 x 10 x 10000 / 7000
        {77, 0, 0, -1, 0, 20, 0},         // no life: no change
    };
    for (const Case& c : cases) {
        CrewMember* crew = c.roster == 0 ? self() : gamer->marines[0].get();
        crew->life = static_cast<std::int8_t>(c.life);
        person->crew_index = static_cast<std::int16_t>(c.roster);
        fp_set_posture(gear.get(), c.stance);
        gear->weapon = c.weapon;
        person->move_direction = static_cast<std::uint8_t>(c.direction);
        // Cleared for each row, so that the result is the work of this one step.
        person->fatigue_work = 0;
        update_fatigue(person.get(), c.ms);
        EXPECT_EQ(person->fatigue_work, c.work) << c.roster << " " << c.stance;
    }

    // The thresholds: one point up past 1058823 (not above 100), one down past -2117646 (not to the floor).
    person->crew_index = 77;
    CrewMember* marine = gamer->marines[0].get();
    // The last row left this marine without life, which stops the count altogether.
    marine->life = 100;
    fp_set_posture(gear.get(), 0);
    gear->weapon = 20;
    person->move_direction = 4;
    // One step of 1360 takes 1057823 to 1059183. That is past the threshold by 360, and this
    // remainder is kept rather than thrown away.
    person->fatigue_work = 1058823 - 1000;
    marine->set_fatigue(40);
    update_fatigue(person.get(), 20);
    EXPECT_EQ(person->fatigue_work, 360);
    EXPECT_EQ(crew_fatigue_factor(marine), 41);
    person->fatigue_work = 1058823 - 1000;
    marine->set_fatigue(100);
    update_fatigue(person.get(), 20);
    EXPECT_EQ(crew_fatigue_factor(marine), 100);

    gear->weapon = -1;
    person->move_direction = 255;
    person->fatigue_work = -2117646;
    // Fatigue may fall from 41 to 40, but the second crossing would bring it to 39, the floor
    // itself, and so changes nothing.
    person->fatigue_floor = 39;
    marine->set_fatigue(41);
    update_fatigue(person.get(), 20); // -5 x 20 x 10000 / 10000 = -100
    EXPECT_EQ(person->fatigue_work, -100);
    EXPECT_EQ(crew_fatigue_factor(marine), 40);
    person->fatigue_work = -2117646;
    update_fatigue(person.get(), 20);
    EXPECT_EQ(crew_fatigue_factor(marine), 40) << "held above the floor";
}

// A step is due when the time left runs out. The foot whose turn it is chooses the sound and the
// next interval, then the turn passes to the other. Gaits 2 and 3 limp in opposite ways: 500 and
// 250 ms against 250 and 500.
TEST_F(PlayerOnFoot, FootstepsAlternateByStanceAndGait)
{
    struct Case {
        int stance, gait, foot;
        int interval;
    } cases[] = {
        {0, 1, 1, 575}, {1, 4, 0, 575}, {0, 2, 1, 500}, {0, 2, 0, 250}, {0, 3, 1, 250}, {0, 3, 0, 500},
        {0, 5, 1, 250}, {0, 6, 0, 400}, {2, 5, 1, 250}, {2, 6, 1, 400}, {2, 1, 1, 0},   {7, 5, 1, 0},
    };
    for (const Case& c : cases) {
        sounds.clear();
        gear->posture = c.stance;
        gear->gait = c.gait;
        person->footstep_foot = static_cast<std::uint8_t>(c.foot);
        // Less than the 20 ms frame, so the step falls due in it. The new interval is set whole:
        // the 10 ms of overrun are not taken off, which is why 575 is expected and not 565.
        person->footstep_ms = 10;
        play_footsteps(person.get(), 20);
        EXPECT_EQ(person->footstep_ms, c.interval) << c.stance << " " << c.gait;
        // An interval of 0 marks a stance and gait without footsteps, which make no sound.
        if (c.interval == 0) {
            EXPECT_TRUE(sounds.empty());
            continue;
        }
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0], c.foot ? "PLAYER_STEP5.WAV" : "PLAYER_STEP6.WAV");
        EXPECT_EQ(person->footstep_foot, c.foot ? 0 : 1);
    }
    // Only the player's person steps aloud.
    player_object = nullptr;
    sounds.clear();
    person->footstep_ms = 0;
    play_footsteps(person.get(), 20);
    EXPECT_TRUE(sounds.empty());
}

// The charge limits imply a full charge of 60000 ms: 2 % of it is 1200, the least that starts the
// jetpack on a planet. The later parts keep the flight state and change only the keys, charge and
// velocity they name.
TEST_F(PlayerOnFoot, JetpackStartsOnItsChargeAndLiftsOnAPlanet)
{
    hold({F});
    person->jetpack_fuel_ms = 1000;
    step();
    EXPECT_EQ(person->jetpack_thrust, 0) << "below 2 % of the charge";
    person->jetpack_fuel_ms = 1200;
    step();
    EXPECT_EQ(person->jetpack_thrust, 1);
    EXPECT_EQ(person->on_ground, 0);
    EXPECT_EQ(caption(), "FLY ASCEND");
    // One frame from rest at 0.015 per ms gives 0.3. The boosted climb below gains 0.6 in the same
    // time.
    EXPECT_NEAR(person->velocity.z, 20 * 0.015, 1e-9);
    EXPECT_EQ(person->jetpack_emitters, 1);

    // Up and down together only brake.
    hold({Z});
    const double before = person->velocity.z;
    step();
    EXPECT_EQ(caption(), "FLY HOVER");
    EXPECT_LT(person->velocity.z, before);
    EXPECT_GT(person->velocity.z, 0.0);

    // With the run toggle the boost doubles the limit; an empty charge cuts the climb.
    release();
    hold({F});
    person->run_toggle = 1;
    // Back to rest, so that the speed after the next step is the gain of one boosted frame.
    person->velocity = Vector3d();
    step();
    EXPECT_EQ(person->jetpack_thrust, 3);
    EXPECT_NEAR(person->velocity.z, 20 * 0.030, 1e-9);
    person->jetpack_fuel_ms = 0;
    step();
    EXPECT_EQ(person->jetpack_thrust, 0);
    EXPECT_EQ(person->velocity.z, 0.0);

    // Left Shift with W pitches the body down instead of thrusting ahead.
    person->jetpack_fuel_ms = 5000;
    person->run_toggle = 0;
    person->velocity = Vector3d();
    // F stays down here too. The check on x shows that W adds no push ahead while Shift is held.
    hold({SHIFT, W});
    step();
    EXPECT_EQ(caption(), "FLY PITCH DOWN");
    EXPECT_EQ(person->pitch_input, -250);
    EXPECT_NEAR(person->velocity.x, 0.0, 1e-9);
}

// Starting in space takes 15 % of the 60000 ms charge, which is 9000, so the test tries 8999 and
// then 9000.
TEST_F(PlayerOnFoot, JetpackInSpaceNeedsMoreChargeAndThrustsAlongTheBody)
{
    in_space();
    player_input.view_mode = VIEW_EXTERNAL; // no mouse look to level the body
    person->on_ground = 0;
    person->jetpack_fuel_ms = 8999;
    hold({A, SHIFT});
    step();
    EXPECT_EQ(person->jetpack_thrust, 0) << "below 15 % of the charge";
    EXPECT_EQ(caption(), "DRIFT");
    person->jetpack_fuel_ms = 9000;
    step();
    EXPECT_EQ(person->jetpack_thrust, 1);
    EXPECT_EQ(caption(), "FLY ROLL LEFT");
    EXPECT_EQ(person->roll_input, -250);

    // Up alone: along the body's up axis (here the world's -y).
    release();
    hold({F});
    person->orientation.SetIdentity();
    // A quarter turn, as 2^32 makes the full circle. It parts the body's up axis from the world's,
    // which tells the two possible directions of thrust apart.
    person->orientation.RotateX(0x40000000u);
    person->velocity = Vector3d();
    step();
    const Vector3d up = matrix_column(person->orientation.rotation, 2);
    EXPECT_NEAR(person->velocity.Length(), 20 * 0.1, 1e-6);
    // The length gives the amount of thrust and this product its direction: the two agree only if
    // the velocity runs along the body's up axis.
    EXPECT_NEAR(person->velocity.Dot(up), 20 * 0.1, 1e-2);

    // Without thrust a drifting body loses 0.1 % of its speed per ms and its turning halves.
    release();
    person->velocity = Vector3d(10.0, 0.0, 0.0);
    person->yaw_rate_smooth = 1000.0;
    step();
    EXPECT_EQ(person->jetpack_thrust, 0);
    // 20 ms at 0.1 % per ms take off 2 %, so 10 becomes 9.8.
    EXPECT_NEAR(person->velocity.x, 9.8, 1e-9);
    EXPECT_DOUBLE_EQ(person->yaw_rate_smooth, 500.0);
}

// The setting is read without regard to case, as "OFF" and "off" must act alike. The emitter count
// follows the thrust whatever the setting is.
TEST_F(PlayerOnFoot, ExhaustHonoursTheContrailSetting)
{
    for (const char* setting : {"OFF", "off", "BITMAP"}) {
        game_config.SetString("ContrailFX", setting);
        // Cleared in each round, so the flags seen afterwards come from this call.
        person->effect_flags = 0;
        person->jetpack_emitters = 0;
        person->jetpack_thrust = 1;
        jetpack_exhaust(person.get());
        EXPECT_EQ(person->jetpack_emitters, 1);
        // A person without a body names no emitters; with the setting off none are looked for.
        EXPECT_EQ(person->effect_flags, std::string(setting) == "BITMAP" ? 3 : 1) << setting;
        person->jetpack_thrust = 0;
        jetpack_exhaust(person.get());
        EXPECT_EQ(person->jetpack_emitters, 0);
    }
}

// Landing ends the beam-down action and lets the mission choose the next one: a hold order halts
// the person, and mission 1 sends him along his waypoints.
TEST_F(PlayerOnFoot, AtmosphereKillsAndABeamDownArrivalHandsOver)
{
    person->action = ACTION_BEAM_DOWN;
    person->mission = MISSION_HOLD;
    person->transport_bits = 0x21;
    step();
    EXPECT_EQ(person->arrival_ms, 5000);
    // Only bit 0x20 is taken away; the other bit that was set must survive.
    EXPECT_EQ(person->transport_bits, 0x01);
    EXPECT_EQ(person->action, ACTION_HALT);
    // The first arrival replaced the action, so it is set again for the second one.
    person->action = ACTION_BEAM_DOWN;
    person->mission = 1;
    step();
    EXPECT_EQ(person->action, ACTION_WAYFOLLOW);

    // The gas flag may sit on the planet's type or on the planet itself, and either is enough.
    // Each round sets just one of them.
    for (int which = 0; which < 2; ++which) {
        PlanetType type;
        PlanetDef planet;
        planet.type = &type;
        if (which == 0) type.gaseous = 1;
        else planet.gaseous = 1;
        current_planet = &planet;
        // A starting mark: the check asks only that the step moves life_state away from it.
        person->life_state = -128;
        step();
        EXPECT_NE(person->life_state, -128) << which;
        // The planet is a local of this loop, so the global must let go of it before the round
        // ends.
        current_planet = nullptr;
    }
}

// Ctrl takes W away from the feet, yet the rest of the frame still runs: the pointer 10 pixels to
// the right turns the body, and the fatigue work moves off zero.
TEST_F(PlayerOnFoot, HeldCtrlStopsTheFeetButNotTheLookFootstepsOrFatigue)
{
    hold({CTRL, W});
    gear->gait = 1;
    person->footstep_ms = 0;
    player_input.mouse_x = 330;
    step();
    EXPECT_EQ(person->walk_speed, 0.0f);
    EXPECT_TRUE(player_turns_by_mouse());
    EXPECT_NE(person->fatigue_work, 0);
}
