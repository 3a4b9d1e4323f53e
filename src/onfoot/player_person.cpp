// The frame of the commander on foot: keys to stance, gait and speed, wading, turning on the ground,
// mouse look, footsteps and fatigue. The airborne half lives in onfoot/jetpack.cpp.
#include "onfoot/player_person.h"

#include "audio/sound.h"
#include "commands/menus.h"
#include "commands/object_queries.h"
#include "core/debug_log.h"
#include "core/input_queues.h"
#include "core/integer_math.h"
#include "core/start_switches.h"
#include "crew/crew_member.h"
#include "data/connect.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "flight/player_controls.h"
#include "hud/camera.h"
#include "hud/view_state.h"
#include "models/model_node.h"
#include "onfoot/fp_character.h"
#include "onfoot/person_actions.h"
#include "onfoot/stances.h"
#include "terrain/planet_defs.h"
#include "terrain/terrain_engine.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

// The vertical mouse look summed over frames. Ordinary look adds to it and divides by 4096 to get
// the rise that face() takes.
std::int32_t pitch_accumulator = 0;
std::uint8_t free_look_active = 0;
// A request that the next first-person frame consumes: it centres the cursor and skips the look,
// so an old cursor position does not swing the view.
std::uint8_t recentre_mouse = 0;
// Rebuilt from identity on each look with the wrist weapon in hand, so it holds only that frame's
// vertical offset.
Transform wrist_aim;
// Cleared at the start of each player update and set by sideways mouse travel in ordinary look, so
// it describes the latest update only.
std::uint8_t foot_turning = 0;

namespace {

// The values index the cost table in stance_cost, so a new or reordered stance has to be matched
// there.
enum : int { STAND = 0, CROUCH = 1, PRONE = 2, JUMP = 3, FLOAT = 4, SWIM = 5, DEAD = 6, FLY = 7 };
enum class Mode { none, walk, run };

constexpr int CAPTION_SIZE = 40;
// 0x1F00 is 7936, and 7936 / 4096 = 1.94 of rise per unit ahead, which stops the view at about 63
// degrees up or down.
constexpr std::int32_t PITCH_LIMIT = 0x1F00;
// A cursor inside the screen gives at most 16383, so this only bites when the cursor is reported
// beyond the edge. It also keeps the offset times 65536 below half a turn.
constexpr std::int32_t MOUSE_LIMIT = 28672;
constexpr double WATER_STEP = 0.05;  // units per ms of a wading move
constexpr double SURFACE_Z = -1.35;  // an afloat person deeper than this may rise
// Work needed for one point of fatigue; recovering a point takes twice as much.
constexpr std::int64_t TIRE_STEP = 1058823;
constexpr std::int64_t REST_STEP = 2117646;

int stance_of(const DynamicObject* p)
{
    return fp_stance(p->fp_character);
}

bool floats_or_sinks(const DynamicObject* p)
{
    return p->nav_mode == NAV_FLOATING || p->nav_mode == NAV_SUNK;
}

bool on_planet(const DynamicObject* p)
{
    return p->region && p->region->planet_surface != 0;
}

Vector3d mul(const Vector3d& v, double s)
{
    return {v.x * s, v.y * s, v.z * s};
}

void add_assign(Vector3d& a, const Vector3d& b)
{
    a.x += b.x;
    a.y += b.y;
    a.z += b.z;
}

Vector3d axis(const DynamicObject* p, int k)
{
    return matrix_column(p->orientation.rotation, k);
}

void caption_set(char* caption, const char* text)
{
    std::snprintf(caption, CAPTION_SIZE, "%s", text);
}

// The caption must already be a terminated string in a buffer of CAPTION_SIZE, as the room left is
// worked out from its length; text that does not fit is cut off.
void caption_append(char* caption, const char* text)
{
    const std::size_t used = std::strlen(caption);
    std::snprintf(caption + used, CAPTION_SIZE - used, "%s", text);
}

// A signed binary angle (a full turn is 2^32) as the unsigned turn the transform takes.
std::uint32_t turn_angle(double units)
{
    // Goes through a signed 64-bit integer because converting a negative double straight to
    // unsigned is undefined. This way it wraps: -65536 becomes 4294901760, a small turn the other
    // way.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(units));
}

// The heading of the body's ahead axis in the horizontal plane, a 16-bit angle.
int heading_of(const DynamicObject* p)
{
    const Vector3d a = axis(p, 0);
    const double turns = std::atan2(a.y, a.x) / (2.0 * std::numbers::pi);
    // The mask folds negative angles into 0 to 65535: a quarter turn below zero is -16384 and
    // comes out as 49152.
    return static_cast<int>(std::lround(turns * 65536.0)) & 0xFFFF;
}

// The rise is a slope over a horizontal length of 1, not an angle, so 1.0 looks up 45 degrees.
// Setting `changed` makes the update orthonormalize the matrix at its end.
void face(DynamicObject* p, int heading, double rise)
{
    const double r = (heading & 0xFFFF) * 2.0 * std::numbers::pi / 65536.0;
    matrix_from_direction(p->orientation, Vector3d(std::cos(r), std::sin(r), rise));
    p->orientation.changed = 1;
}

bool in_first_half_of_jump(DynamicObject* p)
{
    if (stance_of(p) != JUMP) return false;
    ModelNode* m = p->fp_character ? fp_skeleton_model(p->fp_character) : p->model;
    // With no model to ask, the jump counts as still in its first half.
    return !m || m->GetSequenceTime() <= 0.5f;
}

// The crew member behind the person: its roster link, else the commander's own for fleet slot 66.
CrewMember* crew_of(const DynamicObject* p)
{
    if (CrewMember* c = crew_member_by_index(p->crew_index)) return c;
    return p->fleet_slot == FLEET_ON_FOOT ? crew_member_by_index(0) : nullptr;
}

// Part of the divisor of effort in update_fatigue: a higher factor tires more slowly and also
// recovers faster. The first matching role decides.
int role_factor(int roster)
{
    if (is_marine_index(roster)) return 100;
    if (is_pilot_index(roster)) return 80;
    if (is_officer_index(roster)) return 70;
    if (is_system_engineer_index(roster) || is_flight_engineer_index(roster)) return 75;
    if (is_medic_index(roster)) return 60;
    return 50;
}

// A person without a character passes -1 and, like an item not listed here, carries at no cost.
int weapon_cost(int item)
{
    if (item < 0) return 0;
    if (item == 0) return 1;
    if (item <= 4) return 2;
    if ((item >= 5 && item <= 9) || (item >= 12 && item <= 14) || item == 23) return 3;
    if (item == 10 || item == 11) return 5;
    if (item >= 15 && item <= 17) return 4;
    if (item == 18 || item == 19) return 6;
    if (item == 20 || item == 22) return 8;
    if (item == 21) return 7;
    return 0;
}

// Ahead is 0, left 1, back 2, right 3 and running ahead 4. The 255 of a person standing still
// falls to the default, whose negative cost is what lets a stance of low cost recover.
int direction_cost(int direction)
{
    switch (direction) {
    case 0: return 1;
    case 1:
    case 3: return 5;
    case 2: return 7;
    case 4: return 50;
    case 5: return 65;
    default: return -15;
    }
}

int stance_cost(const DynamicObject* p)
{
    // For the commander, jetpack thrust or being off the ground replaces the stance's own cost,
    // whatever the stance.
    if (p->fleet_slot == FLEET_ON_FOOT && (p->jetpack_thrust != 0 || !p->on_ground)) return 35;
    static const int cost[] = {10, 20, -10, 60, 15, 70, 0, 40};
    const int s = stance_of(p);
    return s >= 0 && s <= 7 ? cost[s] : 0;
}

// Milliseconds until the next step, or 0 for a gait without footsteps. Gaits 2 and 3 alternate 500
// and 250 ms between the feet, which gives an uneven rhythm.
int footstep_interval(int stance, int gait, bool foot)
{
    if (stance == STAND || stance == CROUCH) {
        switch (gait) {
        case 1:
        case 4: return 575;
        case 2: return foot ? 500 : 250;
        case 3: return foot ? 250 : 500;
        case 5: return 250;
        case 6: return 400;
        default: return 0;
        }
    }
    if (stance == PRONE) return gait == 5 ? 250 : gait == 6 ? 400 : 0;
    return 0;
}

// Mouse look in the first-person view; outside it the body is put level again.
void mouse_look(ShipRecord* r)
{
    DynamicObject* p = r;
    if (player_input.view_mode != VIEW_ON_FOOT || external_view) {
        // The flag makes the levelling happen once on leaving the view, not on every frame; off
        // the ground the body keeps its attitude and only the flag is dropped.
        if (p->view_pitched) {
            p->view_pitched = 0;
            if (p->on_ground) face(p, heading_of(p), 0.0);
        }
        return;
    }
    const int w = player_input.screen_width, h = player_input.screen_height;
    if (recentre_mouse) {
        mouse_x = w / 2;
        mouse_y = h / 2;
        mouse_warp();
        recentre_mouse = 0;
        return;
    }
    std::int32_t dx = 0, dy = 0;
    // Offsets are fractions of the screen, so the resolution does not change the feel: a cursor a
    // quarter of the width left of centre gives about 8191. The test also keeps a zero size out of
    // the division.
    if (w > 0 && h > 0) {
        dx = muldiv_saturating(w / 2 - player_input.mouse_x, 32767, w);
        dy = muldiv_saturating(h / 2 - player_input.mouse_y, 21845, h);
    }
    if (player_input.mouse_invert) dy = -dy;
    dx = std::clamp(dx, -MOUSE_LIMIT, MOUSE_LIMIT);
    dy = std::clamp(dy, -MOUSE_LIMIT, MOUSE_LIMIT);

    // Free look leaves the cursor where it is. The caller has reset aim_rotation to identity, so
    // the cursor's distance from the centre is the look angle itself and the body stays level on
    // its heading.
    if (key_free_look() && weapon_zoom == 1.0f) {
        face(p, heading_of(p), 0.0);
        free_look_active = 1;
        r->aim_rotation.RotateZ(turn_angle(static_cast<double>(dx) * 65536.0));
        r->aim_rotation.RotateY(turn_angle(static_cast<double>(dy) * 65536.0));
    } else {
        // An offset of 8191 becomes 10921 of 65536, a turn of about 60 degrees, taken off the
        // heading because a positive offset lies to the left.
        const int heading = heading_of(p) - dx * 100 / 75;
        if (object_is_afloat(p))
            pitch_accumulator = 0;
        else
            pitch_accumulator = std::clamp(pitch_accumulator + dy * 100 / 75, -PITCH_LIMIT, PITCH_LIMIT);
        face(p, heading, pitch_accumulator / 4096.0);
        p->view_pitched = 1;
        // Putting the cursor back in the middle makes the next offset count from there; left in
        // place, the same offset would turn the body again on every frame.
        mouse_x = w / 2;
        mouse_y = h / 2;
        mouse_warp();
        free_look_active = 0;
        free_look_camera.offsets[0] = 0;
        free_look_camera.offsets[1] = 0;
        if (dx != 0) foot_turning = 1;
    }
    const int weapon = p->fp_character ? p->fp_character->weapon : -1;
    if (weapon != FP_WRIST_WEAPON) {
        // Half the scale of free look, applied on top of whatever rotation the look above has left
        // in aim_rotation.
        if (weapon == FP_TDU || p->die_active) r->aim_rotation.RotateY(turn_angle(static_cast<double>(dy) * 32768.0));
    } else {
        wrist_aim.SetIdentity();
        wrist_aim.RotateY(turn_angle(static_cast<double>(dy) * 16384.0));
    }
}

// Side moves on the ground: the gait word of the stance routine and the side's word.
int side_move(DynamicObject* p, char* caption, int direction, double speed, const Vector3d& along, bool run,
              const char* side)
{
    char word[CAPTION_SIZE] = {};
    p->move_direction = static_cast<std::uint8_t>(direction);
    // The push is added to the velocity at the end of the update and cleared there, so a side step
    // has to be renewed on each frame by the held key.
    p->push_velocity = mul(along, speed);
    const int id = run ? stance_run(p, word) : stance_gait_name(p, word);
    caption_set(caption, (std::string(word) + " " + side).c_str());
    return id;
}

} // namespace

void vec3_sub_assign(Vector3d& a, const Vector3d& b)
{
    a.x -= b.x;
    a.y -= b.y;
    a.z -= b.z;
}

// Reports on the latest update_player_person, so ask after it has run for the frame.
bool player_turns_by_mouse()
{
    return foot_turning != 0;
}

void play_footsteps(DynamicObject* person, int ms)
{
    if (!person || person != player_object) return;
    // The countdown stops at 0 and stays there while the gait has no footsteps, so the first step
    // after standing still sounds at once.
    person->footstep_ms = std::max(0, person->footstep_ms - ms);
    if (person->footstep_ms != 0) return;
    const int gait = person->fp_character ? person->fp_character->Gait() : -1;
    const bool foot = person->footstep_foot != 0;
    // Chosen before the foot is switched, so the wait belongs to the foot that sounds now.
    const int interval = footstep_interval(stance_of(person), gait, foot);
    if (interval == 0) return;
    sound_play(foot ? "PLAYER_STEP5.WAV" : "PLAYER_STEP6.WAV", nullptr, person, foot ? 0.5f : -0.5f, 1.0f, 0.0f);
    person->footstep_ms = interval;
    person->footstep_foot = foot ? 0 : 1;
}

// Turns stance, load and direction into signed work and moves the crew member's fatigue by at most
// one point per call, with the remainder carried in fatigue_work. A marine with a life factor of
// 100, walking upright with weapon 1, has h = 10 + 2 + 1 = 13, does 13 units per ms and gains a
// point in about 81 seconds.
void update_fatigue(DynamicObject* person, int ms)
{
    if (!person) return;
    CrewMember* crew = crew_of(person);
    if (!crew) return;
    const std::int64_t g = static_cast<std::int64_t>(role_factor(crew->roster_index())) * crew_life_factor(crew);
    // A life factor of 0 would divide by zero below; such a person neither tires nor recovers.
    if (g == 0) return;
    const int weapon = person->fp_character ? person->fp_character->weapon : -1;
    const std::int64_t h = stance_cost(person) + weapon_cost(weapon) + direction_cost(person->move_direction);
    // Effort is divided by fitness and rest multiplied by it, so a fit person both tires more
    // slowly and recovers faster. The 64-bit cost keeps the products from overflowing an int.
    const std::int64_t work = h > 0 ? ms * h * 10000 / g : ms * h * g / 10000;
    std::int64_t total = static_cast<std::int64_t>(person->fatigue_work) + work;
    const int factor = crew_fatigue_factor(crew);
    if (total > TIRE_STEP) {
        // Taken off even when fatigue already stands at 100, so surplus work does not pile up and
        // delay later recovery.
        total -= TIRE_STEP;
        if (factor + 1 <= 100) crew->set_fatigue(static_cast<std::int8_t>(factor + 1));
    } else if (total < -REST_STEP) {
        total += REST_STEP;
        // The comparison is strict, so rest stops one above the floor: with a floor of 10, fatigue
        // falls to 11 and stays there.
        if (factor - 1 > person->fatigue_floor) crew->set_fatigue(static_cast<std::int8_t>(factor - 1));
    }
    person->fatigue_work = static_cast<std::int32_t>(std::clamp<std::int64_t>(total, INT32_MIN, INT32_MAX));
}

// Runs the player's frame in a fixed order: conditions that hold or kill the person, then keys to
// stance and velocity, turning, mouse look, and last the timers and fatigue that depend on the
// outcome. The early returns skip all that follows, so during beaming, self-care or an open menu
// the grenade fuse, footsteps and fatigue stand still.
void update_player_person(ShipRecord* r, int ms)
{
    if (!r) return;
    DynamicObject* p = r;
    foot_turning = 0;
    // The first-person view shows the weapon in hand; the chase view shows it on the body.
    if (FpCharacter* c = p->fp_character) {
        c->first_person = view_mode == VIEW_ON_FOOT && !external_view ? 1 : 0;
        if (c->first_person) fp_view_placement(c);
    }
    // 1-2. No walking of its own; a person beaming down waits for the transporter to finish.
    p->walk_speed = 0.0f;
    if (p->action == ACTION_BEAM_DOWN) {
        // Strictly between 0 and 1 the effect is still running. A missing model counts as
        // finished, so the person cannot be stuck waiting for it.
        const float progress = p->model ? p->model->GetTimedEffectProgress() : 1.0f;
        if (progress > 0.0f && progress < 1.0f) return;
        p->arrival_ms = 5000;
        p->transport_bits &= static_cast<std::uint8_t>(~0x20u);
        p->action = static_cast<std::uint8_t>(
            p->mission == MISSION_HOLD || p->mission == MISSION_BAIL_OUT ? ACTION_HALT : ACTION_WAYFOLLOW);
        return;
    }
    // 3. Self-care and the in-flight menus hold the person.
    if (p->self_care_ms != 0 || root_menu) return;
    // 4. A planet whose air kills.
    if (on_planet(p) && current_planet &&
        ((current_planet->type && current_planet->type->gaseous) || current_planet->gaseous)) {
        kill_object(p, nullptr, 0, "Atmosphere");
        return;
    }
    // 5-7.
    char* caption = person_caption(p);
    // Emptied on each frame because caption_append below measures the string already there.
    caption[0] = '\0';
    if (p->on_ground && !p->weightless && (stance_of(p) == FLOAT || stance_of(p) == FLY)) {
        set_stance(p, STAND);
        caption_set(caption, "STAND");
    }
    // 255 means no direction and is replaced further down when the feet move. A frame of 0 ms ends
    // here with nothing moved.
    p->move_direction = 255;
    if (ms == 0) return;

    // 8.
    r->pitch_input = 0;
    r->roll_input = 0;
    Mode mode = Mode::none;
    bool no_animation = false;
    // Collects the -1 of any stance routine, so that step 17 can supply an idle animation once,
    // after all the moves are settled.
    auto answered = [&](int id) {
        if (id == -1) no_animation = true;
    };
    const double dt = static_cast<double>(ms);
    const bool float_sink = floats_or_sinks(p);
    const bool afloat = object_is_afloat(p);
    // Ctrl or Alt suspends the moves and the jetpack below, but not turning on the ground or the
    // mouse look.
    const bool movement = !player_input.Held(SCAN_LEFT_CTRL) && !player_input.Held(SCAN_LEFT_ALT);

    if (movement) {
        // 10. In the water: swimming with the run key, else floating.
        if (float_sink && !p->on_ground) {
            // The first half of a jump is left to play, so that floating or swimming does not cut
            // off a leap from the seabed.
            const bool jumping = in_first_half_of_jump(p);
            if (key_run()) {
                person_set_animation(p, -1, -1);
                if (!jumping) {
                    answered(set_stance(p, SWIM));
                    const bool fast = player_input.Held(SCAN_LEFT_SHIFT) && (cheat_mode || debug_log_is_open());
                    p->walk_speed = fast ? 50.0f : 5.0f;
                }
            } else if (!jumping) {
                person_set_animation(p, -1, -1);
                answered(set_stance(p, FLOAT));
            }
        }
        // 11-12. Ahead; or wading, jumping from the seabed, rising and sinking.
        const int s = stance_of(p);
        if (key_forward()) {
            // A person jumping or flying takes no walking speed from the key.
            if (s != JUMP && s != FLY) {
                if (afloat) {
                    // Adds to the velocity instead of setting it: a frame of 20 ms gives one unit
                    // along the body's ahead axis.
                    add_assign(p->velocity, mul(axis(p, 0), dt * WATER_STEP));
                    caption_set(caption, "WADE AHEAD");
                }
                if (key_run()) {
                    if (float_sink) {
                        p->walk_speed = 5.0f;
                    } else if (p->on_ground) {
                        mode = Mode::run;
                        p->walk_speed = 9.0f;
                    } else {
                        // Off the ground the run key gives only a slightly higher drift, 0.25
                        // against 0.2, and no running gait.
                        mode = Mode::walk;
                        p->walk_speed = 0.25f;
                    }
                } else {
                    mode = Mode::walk;
                    p->walk_speed = p->on_ground ? 2.5f : 0.2f;
                }
            }
        } else {
            if (afloat) {
                caption_set(caption, "TREAD WATER");
                const Vector3d step_ahead = mul(axis(p, 0), dt * WATER_STEP);
                const Vector3d step_right = mul(axis(p, 1), dt * WATER_STEP);
                if (key_back()) {
                    vec3_sub_assign(p->velocity, step_ahead);
                    caption_set(caption, "WADE BACK");
                }
                if (key_strafe_left()) {
                    vec3_sub_assign(p->velocity, step_right);
                    caption_set(caption, "WADE LEFT");
                }
                if (key_strafe_right()) {
                    add_assign(p->velocity, step_right);
                    caption_set(caption, "WADE RIGHT");
                }
            }
            if (key_move_up()) {
                // From the seabed the way up begins with a jump; a person afloat is pushed up
                // directly, but only while deeper than SURFACE_Z, which keeps the push from
                // lifting him out of the water.
                if (p->nav_mode == NAV_ON_SEABED) {
                    answered(set_stance(p, JUMP));
                } else if (afloat && p->position.z < SURFACE_Z) {
                    p->velocity.z += dt * WATER_STEP;
                    caption_set(caption, "WADE ASCEND");
                }
            } else if (key_move_down() && afloat) {
                p->velocity.z -= dt * WATER_STEP;
                caption_set(caption, "WADE DESCEND");
            }
        }
        // 13. The jetpack, swimming and falling.
        jetpack_engage_and_fly(r, ms);
    }
    // 14. Turning in the air.
    if (!p->on_ground) turn_in_air(r, ms);

    // 15-16. Turning on the ground or in the water, and the moves of the feet.
    if (p->on_ground || float_sink) {
        r->yaw_rate_cmd = static_cast<float>(r->yaw_input) * 524288.0f;
        // Each frame adds half the previous rate, so a steady command c runs c, 1.5c, 1.75c and
        // settles at 2c; after release the rate halves each frame instead of stopping dead.
        r->yaw_rate_smooth = r->yaw_rate_cmd + 0.5 * r->yaw_rate_smooth;
        const std::uint32_t turn = turn_angle(dt * 0.001 * r->yaw_rate_smooth);
        p->orientation.RotateZ(turn);
        bool moved = false;
        if (!float_sink && !key_forward()) {
            // Standing feet carry no momentum: the velocity starts from zero and a side step
            // supplies its own push.
            p->velocity = Vector3d();
            const bool left = movement && key_strafe_left(), right = movement && key_strafe_right();
            const bool back = movement && key_back();
            const bool run = key_run();
            const Vector3d side = axis(p, 1);
            // Exactly one of the three keys has to be held. Opposed or combined keys match no
            // branch, and the person is handled as standing.
            if (left && !right && !back) {
                answered(side_move(p, caption, 1, run ? 3.0 : 1.5, side.Negated(), false, "LEFT"));
                moved = true;
            } else if (right && !left && !back) {
                answered(side_move(p, caption, 3, run ? 3.0 : 1.5, side, false, "RIGHT"));
                moved = true;
            } else if (back && !left && !right) {
                // A jumping person backs away at the slow pace even with the run key.
                const bool fast = run && stance_of(p) != JUMP;
                answered(side_move(p, caption, fast ? 6 : 2, fast ? 2.25 : 1.2, axis(p, 0).Negated(), fast, "BACKWARDS"));
                moved = true;
            }
        }
        if (!moved) {
            if (!float_sink) {
                // Reached on the ground when no side step was made; the mode was set by the
                // forward key above and stays none without it.
                switch (mode) {
                case Mode::walk:
                    p->move_direction = 0;
                    answered(stance_gait_name(p, caption));
                    break;
                case Mode::run:
                    p->move_direction = 4;
                    answered(stance_run(p, caption));
                    break;
                case Mode::none:
                    p->move_direction = 255;
                    answered(stance_stop(p, caption));
                    break;
                }
            }
            const int s = stance_of(p);
            // Only a person in the water who floats or jumps keeps his velocity, which lets the
            // wading steps add up from frame to frame.
            if (!(float_sink && (s == FLOAT || s == JUMP))) p->velocity = Vector3d();
        }
        // The word needs both an actual turn and a held key, so the turn that dies away after
        // release is not announced.
        if (turn != 0) {
            if (key_turn_left())
                caption_append(caption, " TURN LEFT");
            else if (key_turn_right())
                caption_append(caption, " TURN RIGHT");
        }
    }

    // 17. A stance without an animation of its own idles.
    if (no_animation) {
        ModelNode* m = p->fp_character ? fp_skeleton_model(p->fp_character) : p->model;
        const char* name = p->on_ground || !p->weightless ? "StandIdle" : "FlyIdle";
        // When the model lacks the sequence, -1 is stored as the person's animation and nothing is
        // played.
        const int id = m ? m->FindSequence(name) : -1;
        if (m && id >= 0) {
            m->PlaySequence(id, 1);
            m->SetSequenceFrame(0);
        }
        p->person_animation = id;
    }

    // 18-19. Mouse look and the weapon back in the hand.
    r->aim_rotation.SetIdentity();
    // In the water the look is skipped, so aim_rotation stays at the identity just set.
    if (!float_sink) mouse_look(r);
    if (!p->fp_character || p->fp_character->weapon != FP_WRIST_WEAPON) weapon_on_hand_node(p);

    // 20-22.
    grenade_fuse_step(p, ms);
    jetpack_exhaust(p);
    play_footsteps(p, ms);
    // The turns and looks above leave rounding errors in the matrix; this comes after the last of
    // them so that one pass is enough.
    if (p->orientation.changed) p->orientation.Orthonormalize();
    // Reads move_direction and the stance, so it has to follow the steps that settle them.
    update_fatigue(p, ms);
    // Joins the push to the velocity last, since the steps above zero the velocity of a person on
    // his feet and would wipe it out; clearing it keeps it from counting twice.
    add_assign(p->velocity, p->push_velocity);
    p->push_velocity = Vector3d();
}
