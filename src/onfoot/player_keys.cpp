// The key tests of the player on foot and the two questions built on them: exhaustion and whether the
// keys held need the jetpack.
#include "onfoot/player_person.h"

#include "crew/crew_member.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "flight/player_controls.h"
#include "hud/camera.h"
#include "hud/view_state.h"
#include "world/fleet_records.h"

namespace {

// Keypad keys by set-1 scan code (they share their codes with the arrows and the editing keys); the
// jetpack's down key, Z, is flight/player_controls.h's SCAN_Z.
enum : int {
    PAD_7 = 71,
    PAD_8 = 72,
    PAD_9 = 73,
    PAD_4 = 75,
    PAD_6 = 77,
    PAD_2 = 80,
    PAD_0 = 82,
    PAD_DOT = 83,
};
constexpr int MOUSE_RIGHT = 2, MOUSE_MIDDLE = 4; // bit 1 is the left button
// About 36 degrees of tilt, since the cosine of 36 degrees is roughly 0.81.
constexpr double STEEPEST_RUN = 0.81; // up-axis z of the ground below which nobody runs

bool held(int scan)
{
    return player_input.Held(scan);
}

bool ctrl()
{
    return held(SCAN_LEFT_CTRL);
}
bool alt()
{
    return held(SCAN_LEFT_ALT);
}
bool shift()
{
    return held(SCAN_LEFT_SHIFT);
}
bool button(int bit)
{
    return (player_input.mouse_buttons & bit) != 0;
}

const DynamicObject* me()
{
    return player_object;
}

// False as well when there is no player object, so the keypad's walking keys stay usable by the
// tests.
bool weightless()
{
    return me() && me()->weightless;
}

// The gate for the keypad keys: they count as movement only in the on-foot view seen from the
// inside, while the letter keys work in any view.
bool view24()
{
    return player_input.view_mode == VIEW_ON_FOOT && !external_view;
}

bool unzoomed()
{
    return weapon_zoom == 1.0f;
}

bool planet(const DynamicObject* p)
{
    return p->region && p->region->planet_surface != 0;
}

} // namespace

bool key_forward()
{
    // The right button walks ahead only without Ctrl, because Ctrl with that button is free look.
    return held(SCAN_W) || (!weightless() && view24() && (held(PAD_8) || (button(MOUSE_RIGHT) && !ctrl())));
}
bool key_back()
{
    return (held(SCAN_S) && !alt()) || (!weightless() && view24() && held(PAD_2));
}
bool key_strafe_left()
{
    // The keypad key is given up while the weapon is zoomed; A still strafes.
    return held(SCAN_A) || (held(PAD_7) && view24() && unzoomed());
}
bool key_strafe_right()
{
    return held(SCAN_D) || (held(PAD_9) && view24() && unzoomed());
}
bool key_turn_left()
{
    return (held(SCAN_Q) && !alt()) || (held(PAD_4) && view24());
}
bool key_turn_right()
{
    return held(SCAN_E) || (held(PAD_6) && view24());
}
bool key_move_up()
{
    return held(SCAN_F) || (held(PAD_0) && view24());
}
bool key_move_down()
{
    // A dying player's Z is ignored, but the keypad's key is not subject to that test.
    return (held(SCAN_Z) && !(me() && me()->die_active)) || (held(PAD_DOT) && view24());
}
bool key_run()
{
    const DynamicObject* p = me();
    if (!p) return false;
    if (p->on_ground && matrix_column(p->orientation.rotation, 2).z < STEEPEST_RUN) return false;
    // Shift reverses the run toggle: with the toggle on, holding Shift walks. Exhaustion overrules
    // both.
    return shift() != (p->run_toggle != 0) && !player_exhausted(player_object);
}
bool key_pitch_down()
{
    // W with Shift also satisfies key_forward, so a caller has to decide which of the two meanings
    // applies.
    return shift() && (held(SCAN_W) || (held(PAD_8) && view24()));
}
bool key_pitch_up()
{
    return shift() && (held(SCAN_S) || (held(PAD_2) && view24()));
}
bool key_roll_left()
{
    // Needs weightlessness, as the same keys strafe or turn a person who has weight.
    return weightless() && ((shift() && held(SCAN_A)) || (held(PAD_4) && view24()));
}
bool key_roll_right()
{
    return weightless() && ((shift() && held(SCAN_D)) || (held(PAD_6) && view24()));
}
bool key_free_look()
{
    return (button(MOUSE_RIGHT) && ctrl()) || button(MOUSE_MIDDLE);
}

bool player_exhausted(DynamicObject* person)
{
    if (!person) return false;
    CrewMember* crew = crew_member_by_index(person->crew_index);
    if (!crew && person->fleet_slot == FLEET_ON_FOOT) crew = crew_member_by_index(0);
    // A crew member who is absent or not found never counts as exhausted. The limit is strict: a
    // factor of 85 can still run, 86 cannot.
    return crew && crew->is_present() && crew_fatigue_factor(crew) > 85;
}

// On a planet only up counts, or down once off the ground. Elsewhere a standing person needs up to
// leave the floor, and one already in the air needs the jetpack for any move or turn.
bool jetpack_keys_held(DynamicObject* person)
{
    if (!person) return false;
    if (planet(person)) return key_move_up() || (!person->on_ground && key_move_down());
    if (person->on_ground) return key_move_up();
    return key_forward() || key_turn_left() || key_turn_right() || key_move_up() || key_move_down() ||
           key_back() || key_roll_left() || key_roll_right() || key_pitch_up() || key_pitch_down() ||
           key_strafe_left() || key_strafe_right();
}
