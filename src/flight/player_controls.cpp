/*
 * Turns one frame of keys, stick and mouse into the player record's inputs and speed setting, then
 * hands the record to the routine that moves it. The step clears player_input, lets
 * player_input_source fill it, and works in a fixed order: hover state, fading of old inputs,
 * stick, turn keys, ground or foot steering, speed setting, view and aiming. Later stages
 * overwrite or add to what earlier ones stored, so their order decides which control wins. The
 * boost and look values are globals that last from frame to frame, and max_thrust reads
 * cheat_boost when it works out the top speed.
 */
#include "flight/player_controls.h"

#include "commands/controls.h"
#include "commands/craft_orders.h"
#include "commands/key_commands.h"
#include "commands/keyboard.h"
#include "commands/object_queries.h"
#include "core/display_state.h"
#include "core/input_queues.h"
#include "core/integer_math.h"
#include "core/start_switches.h"
#include "crew/gamer.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "dynamics/motion_helpers.h"
#include "flight/manoeuvres.h"
#include "flight/player_flight.h"
#include "flight/proximity.h"
#include "hud/flight_instruments.h"
#include "hud/view_state.h"
#include "onfoot/person_actions.h"
#include "core/transform.h"
#include "core/vector3d.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <algorithm>
#include <cmath>

PlayerInput player_input;
void (*player_input_source)(PlayerInput& input) = read_player_input;

std::int32_t cheat_boost = 0;
// Lets speed_setting_step recognise the one frame in which the thrust keys are let go.
std::uint8_t boost_active = 0;
float look_pitch = 0.0f;
float look_yaw = 0.0f;
std::uint8_t look_active = 0;

namespace {

constexpr std::uint32_t DEF_FLIES = 0x8;
constexpr std::uint32_t DEF_FIGHTER_LIKE = 0x20;
constexpr std::int16_t FULL = 500;
// 45 degrees in binary angle, where 2^32 is a full turn. A full input of 500 asks for 500 * 2^20 =
// 524288000, just inside this limit.
constexpr float LOOK_LIMIT = 536870912.0f; // 2^29
// About 3.5 degrees in binary angle, applied to the IOD transform before the look angles.
constexpr std::uint32_t IOD_TILT = 0x2800000;

// The keys the flight reads each frame.
constexpr int flight_keys[] = {
    SCAN_Q,          SCAN_W,     SCAN_E,        SCAN_LEFT_CTRL, SCAN_A,      SCAN_S,       SCAN_D,    SCAN_F,
    SCAN_LEFT_SHIFT, SCAN_Z, SCAN_LEFT_ALT, SCAN_HOME,      SCAN_UP,     SCAN_PAGE_UP, SCAN_LEFT, SCAN_KEYPAD_5,
    SCAN_RIGHT,      SCAN_END,   SCAN_DOWN,     SCAN_PAGE_DOWN, SCAN_INSERT, SCAN_DELETE,
};

Vector3d forward_axis(const DynamicObject* o)
{
    return matrix_column(o->orientation.rotation, 0);
}

std::uint32_t definition_flags(const DynamicObject* o)
{
    return o->definition ? o->definition->flags : 0u;
}

std::int32_t definition_max_speed(const DynamicObject* o)
{
    return o->definition ? o->definition->max_speed : 0;
}

// The key commands and the flight share the integer speed of a record.
std::int32_t speed_of(const DynamicObject* o)
{
    return truncate_to_int(o->velocity.Length());
}

// Saturates instead of wrapping, so a very large sum cannot come back with the opposite sign.
std::int32_t clamp_to_int(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The speed boost grows while a thrust key is held: by the frame time up to 1000, then with the speed
// preset relative to the top speed. A definition without a top speed stops the growth.
void cheat_boost_step(int frame_ms)
{
    if (!cheat_mode) return;
    std::int64_t b = cheat_boost;
    if (b < 1000) {
        b += frame_ms;
    } else {
        const std::int32_t top = player_object ? definition_max_speed(player_object) : 0;
        // With a 20 ms frame, a preset of 300 and a top speed of 600 this adds 200 * 300 / 600 =
        // 100.
        if (top > 0) b += muldiv_saturating(frame_ms * 10, speed_preset, top);
    }
    cheat_boost = clamp_to_int(b);
}

// The keys of one frame, with the modifiers they need.
struct KeyWords {
    bool up_thrust, down_thrust, forward, reverse, yaw_q, yaw_e, strafe_left, strafe_right;
};

KeyWords key_words(const PlayerInput& in, const ShipRecord* r, bool craft)
{
    const bool m = in.Held(SCAN_LEFT_ALT) || in.Held(SCAN_LEFT_CTRL);
    const bool sh = in.Held(SCAN_LEFT_SHIFT);
    KeyWords k{};
    // Shift turns W and S from thrust keys into pitch keys, so forward and up_thrust are never set
    // in the same frame.
    k.up_thrust = in.Held(SCAN_W) && sh && !m;
    k.down_thrust = in.Held(SCAN_S) && sh && !m;
    k.forward = in.Held(SCAN_W) && !sh && !m;
    k.reverse = in.Held(SCAN_S) && !sh && !m;
    k.yaw_q = in.Held(SCAN_Q) && !m;
    k.yaw_e = in.Held(SCAN_E) && !m;
    // A and D alone roll a craft only in hover state 0. In hover state 1 player_flight_controls
    // reads the same keys as a sideways push, so they must not roll it as well.
    const bool flying_sideways = craft && r->hover_state == 0 && !sh && !m;
    k.strafe_left = in.Held(SCAN_A) && ((sh && !m) || flying_sideways);
    k.strafe_right = in.Held(SCAN_D) && ((sh && !m) || flying_sideways);
    return k;
}

// The turn keys set the inputs; while the camera is overridden they move the external view instead.
void turn_keys(ShipRecord* r, const PlayerInput& in, const KeyWords& k, bool grounded, int frame_ms)
{
    const bool other = r->is_other_craft != 0;
    const bool foot = r->is_on_foot != 0;
    if (in.camera_override || in.view_mode == VIEW_FLEET_COMMAND) {
        const std::uint32_t step = in.Held(SCAN_LEFT_ALT) ? 1u : 10u;
        // Unsigned arithmetic lets the angle wrap around a full turn. A 20 ms frame gives 10 * 20
        // * 65536 = 13107200 units, about 1.1 degrees, or a tenth of that with Alt held.
        const std::uint32_t d = step * static_cast<std::uint32_t>(frame_ms) * 65536u;
        auto turn = [](std::int32_t& angle, std::uint32_t by) {
            angle = static_cast<std::int32_t>(static_cast<std::uint32_t>(angle) + by);
        };
        if (in.Held(SCAN_RIGHT)) turn(chase_angles.yaw, d);
        if (in.Held(SCAN_LEFT)) turn(chase_angles.yaw, 0u - d);
        if (in.Held(SCAN_INSERT)) turn(chase_angles.roll, d);
        if (in.Held(SCAN_DELETE)) turn(chase_angles.roll, 0u - d);
        // The record's inputs stay as the fading and the stick left them, because the keys belong
        // to the camera now.
        return;
    }
    // The setting swaps two key pairs for a flying craft: without it the arrows yaw and Insert and
    // Delete roll, with it the arrows roll and Insert and Delete yaw.
    if (!default_roll_yaw_setting()) {
        if (!grounded) {
            if (other) {
                if (in.Held(SCAN_INSERT)) r->yaw_input = FULL;
                if (in.Held(SCAN_DELETE)) r->yaw_input = -FULL;
            } else if (!foot) {
                if (in.Held(SCAN_INSERT) || k.strafe_left) r->roll_input = -FULL;
                if (in.Held(SCAN_DELETE) || k.strafe_right) r->roll_input = FULL;
            }
        }
        // Runs after the Insert and Delete tests, so the arrows win when both pairs are held. Of
        // two opposite keys the one tested last wins, here the right turn.
        if (in.Held(SCAN_LEFT) || k.yaw_q) r->yaw_input = FULL;
        if (in.Held(SCAN_RIGHT) || k.yaw_e) r->yaw_input = -FULL;
    } else {
        if (!grounded) {
            if (other) {
                if (in.Held(SCAN_LEFT) || k.yaw_q) r->yaw_input = FULL;
                if (in.Held(SCAN_RIGHT) || k.yaw_e) r->yaw_input = -FULL;
            } else if (!foot) {
                if (in.Held(SCAN_LEFT) || k.strafe_left) r->roll_input = -FULL;
                if (in.Held(SCAN_RIGHT) || k.strafe_right) r->roll_input = FULL;
            }
        }
        if (!foot) {
            if (in.Held(SCAN_INSERT) || k.yaw_q) r->yaw_input = FULL;
            if (in.Held(SCAN_DELETE) || k.yaw_e) r->yaw_input = -FULL;
        }
    }
    if (in.Held(SCAN_DOWN) || k.down_thrust) r->pitch_input = FULL;
    if (in.Held(SCAN_UP) || k.up_thrust) r->pitch_input = -FULL;
}

// The speed setting, the thrust keys, the cheat boost and the automatic braking.
void speed_setting_step(ShipRecord* r, const KeyWords& k, int frame_ms)
{
    const std::int32_t setting_before = r->thrust_setting;
    // A record that neither stands on the ground nor has the flying flag gets no speed setting at
    // all. The early return also skips the engine start at the end.
    if (!r->on_ground && !(definition_flags(r) & DEF_FLIES)) {
        r->thrust_setting = 0;
        r->reverse_held = 0;
        r->thrust_flags &= static_cast<std::uint8_t>(~1u);
        return;
    }
    const Vector3d forward = forward_axis(r);
    // Matching speed with the locked object.
    if (r->locked_object && r->locked_object->region != r->region) r->locked_object = nullptr;
    if (const DynamicObject* l = as_dynamic(r->locked_object)) {
        const double theirs = l->velocity.Dot(forward_axis(l));
        const double own = r->velocity.Dot(forward);
        // Each speed is measured along the object's own nose, and matching needs both to be
        // positive. The setting moves by the difference times the frame time: 300 against 100 over
        // 20 ms adds 200 * 0.02 = 4.
        if (theirs > 0.0 && own > 0.0) {
            r->throttle_percent = 100;
            const std::int32_t by = truncate_to_int((theirs - own) * frame_ms * 0.001);
            r->thrust_setting = clamp_to_int(static_cast<std::int64_t>(r->thrust_setting) + by);
        }
    }
    // The two percentages multiply, hence the division by 10000: engines at 80 and a tow at 50
    // leave 4000 / 10000, or 40 percent of max_thrust.
    const std::int32_t mx = muldiv_saturating(max_thrust(r), engines_percent(r) * tow_speed_percent(r), 10000);
    r->thrust_setting = std::max(0, std::min(r->thrust_setting, mx));

    // Both thrust marks are rebuilt from nothing each frame, so a key or a braking request from
    // the last frame does not linger.
    r->reverse_held = 0;
    r->thrust_flags &= static_cast<std::uint8_t>(~1u);
    if (r->engines_running) {
        // The same threshold of 5 makes apply_flight_physics drop the capital ship's top speed to
        // zero, so the keys are ignored below it.
        const bool engines_unpowered = r->fleet_slot == FLEET_CAPITAL_SHIP && ship_system_status(3) < 5;
        if (!engines_unpowered) {
            if (k.reverse) {
                boost_active = 1;
                r->reverse_held = 1;
                cheat_boost_step(frame_ms);
            }
            if (k.forward) {
                boost_active = 1;
                r->thrust_flags |= 1;
                cheat_boost_step(frame_ms);
            }
            if (!k.reverse && !k.forward) {
                // On release the current speed becomes the setting, so the craft goes on at the
                // speed it reached. This happens once, because boost_active is cleared straight
                // after.
                if (boost_active) r->thrust_setting = speed_of(r);
                boost_active = 0;
            }
        }
        if (!r->reverse_held && !(r->thrust_flags & 1)) {
            if (cheat_mode && cheat_boost != 0) {
                const std::int32_t top = player_object ? definition_max_speed(player_object) : 0;
                const double v = r->velocity.Length();
                // Ending a boost cuts the velocity back to the definition's top speed while
                // keeping its direction: 1500 with a top of 500 is scaled by a third. This has to
                // come before cheat_boost is reset, since the reset removes the condition for it.
                if (v > top && v > 0.0) r->velocity.Scale(static_cast<float>(top / v));
            }
            cheat_boost = 0;
            // Applies only when the wanted speed, throttle percent times setting, comes to zero.
            // Hover state 1 is left out because player_flight_controls damps the velocity there,
            // and bit 0 of automation because the autopilot is flying.
            if (r->hover_state != 1 && !(r->automation & 1) &&
                muldiv_saturating(r->throttle_percent, r->thrust_setting, 100) == 0) {
                // Told to stop: a fast craft brakes with the opposite key; a slow one loses its drift.
                const double along = r->velocity.Dot(forward);
                // Above this speed the brake is a thrust mark set as if the opposite key were
                // held. It lasts one frame, so it is decided afresh from the direction of motion
                // each time.
                if (r->velocity.Length() > 10000.0) {
                    if (along > 0.0)
                        r->reverse_held = 1;
                    else if (along < 0.0)
                        r->thrust_flags |= 1;
                } else if (!(along > 0.0)) {
                    // Reached at lower speed with no forward motion, when the craft drifts
                    // backward or sideways. Halving every frame brings 80 to 40, 20 and 10 within
                    // three frames.
                    r->velocity.Scale(0.5f);
                }
            }
        }
    }
    // The thrust keys act only with the engines running, so with stopped engines the setting can
    // change only through speed matching or the clamp. If that leaves it non-zero, the engines are
    // started to follow it.
    if (r->thrust_setting != setting_before && r->thrust_setting != 0 && !r->engines_running) engines_start(r);
}

// The external view's pitch and distance keys while the camera is overridden.
void external_view_keys(const PlayerInput& in, int frame_ms)
{
    const bool fine = in.Held(SCAN_LEFT_ALT);
    const std::uint32_t d = (fine ? 1u : 10u) * 65536u * static_cast<std::uint32_t>(frame_ms);
    auto turn = [](std::int32_t& angle, std::uint32_t by) {
        angle = static_cast<std::int32_t>(static_cast<std::uint32_t>(angle) + by);
    };
    if (in.Held(SCAN_DOWN)) turn(chase_angles.pitch, d);
    if (in.Held(SCAN_UP)) turn(chase_angles.pitch, 0u - d);
    // Page Up and Page Down move the view by 0.4 in a 20 ms frame, Home and End by a twentieth of
    // that. Alt divides both by ten.
    const float f = fine ? 0.002f : 0.02f;
    const float ms = static_cast<float>(frame_ms);
    if (in.Held(SCAN_HOME)) chase_distance += ms * f * 0.05f;
    if (in.Held(SCAN_END)) chase_distance -= ms * f * 0.05f;
    if (in.Held(SCAN_PAGE_UP)) chase_distance += ms * f;
    if (in.Held(SCAN_PAGE_DOWN)) chase_distance -= ms * f;
    // Clamping after all the keys keeps the distance from reaching zero or going negative. A
    // person as target needs the larger minimum.
    chase_distance = std::max(chase_distance, in.camera_on_person ? 1.1f : 0.5f);
}

// The mouse aims an other craft's selected weapon mount; the IOD view and the turret look follow the
// pitch and yaw inputs.
void aiming_step(ShipRecord* r, const PlayerInput& in, int frame_ms)
{
    const bool other = r->is_other_craft != 0;
    if (other && weapon_mount_exists(r, r->mount_group, r->mount_index)) {
        float yaw_aim = 0.0f, pitch_aim = 0.0f;
        const int half_w = in.screen_width / 2, half_h = in.screen_height / 2;
        if (in.mouse_aim && half_w > 0 && half_h > 0) {
            // The offset from the screen centre is scaled by the half width, so the left edge
            // gives 180 and the right edge about -180. Without mouse aim both angles stay zero and
            // the selected mount returns to its rest position.
            yaw_aim = static_cast<float>(in.mouse_x - half_w) * -180.0f / static_cast<float>(half_w);
            pitch_aim = static_cast<float>(in.mouse_y - half_h) * 45.0f / static_cast<float>(half_h);
        }
        // Mounts lie in one array with four to a group, so group 2, index 1 is entry 9. The loop
        // turns that one to the mouse and brings the other existing mounts back to zero.
        const int selected = r->mount_group * 4 + r->mount_index;
        const float seconds = static_cast<float>(frame_ms) * 0.001f;
        for (int i = 0; i < 12; ++i) {
            WeaponMount& mount = r->mounts[i];
            if (!mount.exists) continue;
            if (i == selected)
                mount.TurnToward(in.mouse_invert ? pitch_aim : -pitch_aim, yaw_aim, seconds);
            else
                mount.TurnToward(0.0f, 0.0f, seconds);
        }
        return;
    }
    if (other || r->iod_active) {
        auto follow = [frame_ms](float& look, std::int16_t input) {
            const float wanted = static_cast<float>(static_cast<std::int32_t>(input) * (1 << 20));
            // Closes frame_ms / 500 of the remaining gap: 4 percent in a 20 ms frame. The look
            // therefore glides toward the input and slows as it gets near.
            look += static_cast<float>(muldiv_float(wanted - look, static_cast<float>(frame_ms), 500.0f));
            look = std::clamp(look, -LOOK_LIMIT, LOOK_LIMIT);
        };
        follow(look_pitch, r->pitch_input);
        follow(look_yaw, r->yaw_input);
        Transform& t = r->iod_transform;
        // Rebuilt from identity each frame because look_pitch and look_yaw are whole angles, not
        // steps. Turning the old transform further would add them up again and again.
        t.SetIdentity();
        t.RotateY(IOD_TILT);
        t.RotateY(static_cast<std::uint32_t>(truncate_to_int(look_pitch)));
        t.RotateZ(static_cast<std::uint32_t>(truncate_to_int(look_yaw)));
        look_active = 1;
        if (!other) {
            // In the IOD view the smoothed look steers the craft in place of the raw input. A look
            // of 524288000, reached by a steady input of 500, divides to 250, so the craft gets
            // half deflection.
            r->pitch_input = static_cast<std::int16_t>(look_pitch / 2097152.0f);
            r->yaw_input = static_cast<std::int16_t>(look_yaw / 2097152.0f);
        }
        return;
    }
    // Resets the transform once on leaving the look, while the angles are cleared every frame, so
    // the next look starts from the centre.
    if (look_active) {
        look_active = 0;
        r->iod_transform.SetIdentity();
    }
    look_pitch = look_yaw = 0.0f;
}

} // namespace

void read_player_input(PlayerInput& in)
{
    // Keys outside flight_keys stay zero here. A new key tested with Held must be added to that
    // list or it will never read as pressed.
    for (int code : flight_keys) in.keys[code] = key_down(code) ? 1 : 0;
    // Runs before the axes and the throttle are read, so that they belong to this frame.
    control_update();
    in.axis[0] = control_axis(CONTROL_X);
    in.axis[1] = control_axis(CONTROL_Y);
    in.axis[3] = control_axis(CONTROL_RUDDER);
    in.throttle = control_throttle();
    in.rudder_axis = joystick_has_rudder_axis();
    in.controller = controller_setting;
    in.mouse_aim = mouse_flight != 0;
    in.mouse_invert = mouse_invert_y_setting != 0;
    in.mouse_x = mouse_x;
    in.mouse_y = mouse_y;
    in.mouse_buttons = mouse_buttons;
    in.screen_width = screen_width;
    in.screen_height = screen_height;
    hat_view_update();
}

void update_player_dynamics(ShipRecord* r, int frame_ms)
{
    if (!r) return;
    PlayerInput& in = player_input;
    in = PlayerInput{};
    // The view fields are filled before the source is called, so a source may replace them. With a
    // null source the cleared input stands: no keys held and no throttle, which becomes 100
    // percent below.
    in.camera_override = camera_override;
    in.view_mode = view_mode;
    in.camera_on_person = camera_target && object_is_person(camera_target);
    if (player_input_source) player_input_source(in);

    const bool craft = r->is_capital_ship || r->is_fighter || r->is_shuttle;
    const bool other = r->is_other_craft != 0;
    const bool foot = r->is_on_foot != 0;

    // 1. Hovering below a walking pace, with some hysteresis.
    if (craft) {
        const double f = r->velocity.Dot(forward_axis(r));
        if (r->hover_state == 1) {
            // Leaving hover needs more than 50 along the nose and entering it less than 40, so a
            // craft at 45 keeps the state it has. Any other state, such as 2, is not touched here.
            if (f < -50.0 || f > 50.0) r->hover_state = 0;
        } else if (r->hover_state == 0) {
            if (f > -40.0 && f < 40.0) r->hover_state = 1;
        }
    }
    // 2-4. Keys, ground or water, the controller.
    const KeyWords k = key_words(in, r, craft);
    const bool grounded = craft && (r->on_ground || object_is_afloat(r));
    r->throttle_percent = in.throttle == NO_THROTTLE ? 100 : in.throttle;

    // 5. Inputs fade by half each frame unless something holds them. Halving by a shift leaves a positive
    // input at 1 for good (a slow turn that never ends); it goes to 0, as a negative one does.
    for (std::int16_t* v : {&r->pitch_input, &r->roll_input, &r->yaw_input}) {
        *v = static_cast<std::int16_t>(*v - (*v >> 1));
        // An input of 5 runs 3, 2, 0, and one of -5 runs -2, -1, 0, so both signs come to rest.
        if (*v == 1) *v = 0;
    }

    // 6-7. The stick.
    bool stick_yaws = stick_yaw_option != 0;
    // With the mouse as controller, holding Shift reverses the option for as long as the key is
    // down.
    if (in.controller == 2 && in.Held(SCAN_LEFT_SHIFT)) stick_yaws = !stick_yaws;
    if (grounded || r->on_ground || foot || other) stick_yaws = false;
    // The stick overwrites the faded value of each input it drives. Fading therefore matters for
    // the input the stick leaves alone, and for grounded craft, other craft and a person on foot,
    // where the stick is not used.
    if (!foot && !other && !grounded) {
        if (in.rudder_axis) {
            r->roll_input = static_cast<std::int16_t>(in.axis[0]);
            r->yaw_input = static_cast<std::int16_t>(-in.axis[3]);
        } else if (stick_yaws) {
            r->roll_input = static_cast<std::int16_t>(in.axis[0]);
        } else {
            r->yaw_input = static_cast<std::int16_t>(-in.axis[0]);
        }
        r->pitch_input = static_cast<std::int16_t>(in.axis[1]);
    }
    // The controller's offset and the pull of a wormhole close by roll the craft.
    if (!grounded) r->roll_input = static_cast<std::int16_t>(r->roll_input + control_roll_offset + wormhole_pull);

    // 8. The turn keys.
    turn_keys(r, in, k, grounded, frame_ms);

    // 9. Steering on the ground: sharper the slower a fighter-like vehicle goes.
    if (other || grounded) {
        std::int32_t q = 400;
        const std::int32_t top = definition_max_speed(r);
        // Replaces the full yaw that Q and E set in turn_keys. At rest q is 400, at half the top
        // speed 225 and at top speed 50. A grounded craft then gets an eighth, so 50 at rest.
        if ((definition_flags(r) & DEF_FIGHTER_LIKE) && top > 0) q = 400 - muldiv_saturating(350, speed_of(r), top);
        if (!other) q /= 8;
        if (k.yaw_q) r->yaw_input = static_cast<std::int16_t>(q);
        if (k.yaw_e) r->yaw_input = static_cast<std::int16_t>(-q);
    }

    if (foot) {
        // 10. Turning on foot.
        if (!in.camera_override) {
            // Adds to whatever turn_keys left. Without DefaultRollYaw that is already 500, which
            // makes 750; with it only the faded value remains, so a held key climbs through 250,
            // 375 and 438 toward 500.
            if (in.Held(SCAN_LEFT)) r->yaw_input = static_cast<std::int16_t>(r->yaw_input + 250);
            if (in.Held(SCAN_RIGHT)) r->yaw_input = static_cast<std::int16_t>(r->yaw_input - 250);
        }
        if (k.yaw_q) r->yaw_input = static_cast<std::int16_t>(r->yaw_input + 250);
        if (k.yaw_e) r->yaw_input = static_cast<std::int16_t>(r->yaw_input - 250);
    } else {
        // 11. The speed setting.
        speed_setting_step(r, k, frame_ms);
    }

    // 12. The external view.
    if (in.camera_override) external_view_keys(in, frame_ms);

    // 13. Levelling at once takes the place of this frame's flight.
    bool skip_dynamics = false;
    if (in.Held(SCAN_KEYPAD_5) && !in.camera_override && !r->on_ground) {
        level_attitude(r, frame_ms);
        // A person on foot still gets the movement step after levelling; a craft skips it for this
        // frame.
        skip_dynamics = !foot;
        if (other) mouse_warp();
    }

    // 14. Weapon mounts and the IOD view.
    aiming_step(r, in, frame_ms);

    // 15-16. The dynamics, left to the tactical step under the autopilot.
    if (!skip_dynamics && !(r->automation & 1) && (!object_is_immobile(r) || object_is_person(r))) {
        // The order of these tests matters: other craft and grounded ones go to the ground
        // movement first, and only what is left is split between a person and free flight.
        if (grounded || other || (r->hover_state == 2 && !object_is_afloat(r)))
            ground_dynamics(r, static_cast<float>(frame_ms) * 0.001f);
        else if (foot)
            update_player_person(r, frame_ms);
        else
            player_flight_controls(r, frame_ms);
    }

    // 17. The key commands' cool-downs.
    for (float& t : key_command_timers)
        if (t >= 0.0f) t -= static_cast<float>(frame_ms) * 0.001f;

    // 18. The HUD's vertical-rate chevrons: positive while sinking.
    hud_set_vertical_rate(static_cast<float>(-r->velocity.z));
}
