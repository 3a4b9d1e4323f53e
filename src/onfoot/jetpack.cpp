// The airborne half of the player on foot: when the jetpack thrusts, how it accelerates and brakes the
// commander, swimming and falling, turning the body in the air, and the exhaust emitters.
#include "onfoot/player_person.h"

#include "core/config_file.h"
#include "core/game_config.h"
#include "crew/crew_member.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "flight/player_controls.h"
#include "flight/terrain_following.h"
#include "models/model_node.h"
#include "onfoot/fp_character.h"
#include "onfoot/person_actions.h"
#include "onfoot/stances.h"
#include "world/fleet_records.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <strings.h>

namespace {

// Turns the held keys of the person on foot into thrust, velocity changes, body rotation and a
// caption. jetpack_engage_and_fly settles jetpack_thrust first and then takes the flying, swimming
// or falling branch from it. turn_in_air reads that thrust and the pitch, roll and yaw inputs left
// by the branch, so it belongs after it. jetpack_exhaust compares the same thrust with a latch in
// the record and touches the emitters only when the two differ. Fuel is tested here but not spent.
enum : int { SWIM = 5, FLY = 7, FLOAT = 4 };
constexpr int CAPTION_SIZE = 40;
constexpr int ITEM_JETPACK = 296;
constexpr std::int32_t FULL_CHARGE_MS = 60000;
constexpr std::int32_t START_ON_PLANET_MS = FULL_CHARGE_MS * 2 / 100; // 1200
constexpr std::int32_t START_IN_SPACE_MS = FULL_CHARGE_MS * 15 / 100; // 9000
constexpr std::int32_t BOOST = 2;

bool on_planet(const DynamicObject* p)
{
    return p->region && p->region->planet_surface != 0;
}

Vector3d axis(const DynamicObject* p, int k)
{
    return matrix_column(p->orientation.rotation, k);
}

// velocity += v * s
void push(DynamicObject* p, const Vector3d& v, double s)
{
    // Each component reads only itself, so v may be p's own velocity, as in the planet drag in
    // fly.
    p->velocity.x += v.x * s;
    p->velocity.y += v.y * s;
    p->velocity.z += v.z * s;
}

// velocity -= velocity * ms * 0.001
void damp(DynamicObject* p, int ms)
{
    // Takes off a share of the velocity proportional to time: 20 ms removes 2 percent, and 1000 ms
    // would remove all of it.
    const Vector3d v = p->velocity;
    vec3_sub_assign(p->velocity, Vector3d(v.x * ms * 0.001, v.y * ms * 0.001, v.z * ms * 0.001));
}

void caption_set(DynamicObject* p, const char* text)
{
    // Longer texts are cut to 39 characters and the terminator.
    std::snprintf(person_caption(p), CAPTION_SIZE, "%s", text);
}

bool owns_jetpack()
{
    // The count comes from the kit of crew member 0, whichever person is being moved.
    const CrewMember* self = crew_member_by_index(0);
    return self && self->kit[ITEM_JETPACK] >= 1;
}

std::int32_t thrust_level(const DynamicObject* p)
{
    // Both values mean thrust; only 3 contains the BOOST bit that doubles the limit in fly.
    return p->run_toggle ? 3 : 1;
}

std::uint32_t turn_angle(double units)
{
    // A negative double cannot be cast straight to an unsigned type with a defined result. Going
    // through 64 bits wraps it instead: -1.0 becomes 4294967295.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(units));
}

void engage(DynamicObject* p)
{
    const bool afloat = p->nav_mode == NAV_FLOATING || p->nav_mode == NAV_LISTING || p->nav_mode == NAV_SINKING;
    // Afloat, the pack works only above a depth of 5 units. These tests come first, so they also
    // cut a thrust already running.
    if (!jetpack_keys_held(p) || !owns_jetpack() || (afloat && p->position.z <= -5.0) ||
        p->nav_mode == NAV_ON_SEABED) {
        p->jetpack_thrust = 0;
    } else if (p->jetpack_thrust != 0) {
        // A running pack burns down to zero, though starting it takes 1200 or 9000 ms of fuel.
        // Without that gap it would flicker on and off near empty.
        p->jetpack_thrust = thrust_level(p);
        if (p->jetpack_fuel_ms <= 0) {
            p->velocity.z = 0.0;
            p->jetpack_thrust = 0;
        }
    } else if (p->jetpack_fuel_ms >= (on_planet(p) ? START_ON_PLANET_MS : START_IN_SPACE_MS)) {
        p->jetpack_thrust = thrust_level(p);
        p->on_ground = 0;
        set_stance(p, FLY);
    }
}

void fly(DynamicObject* p, int ms)
{
    const bool planet = on_planet(p);
    double limit = planet ? 15.0 : 100.0;
    if (p->jetpack_thrust & BOOST) limit *= 2.0;
    // Speed gained this step: 20 ms at the planet limit of 15 gives 0.3, or 0.6 with boost.
    // Against damp, steady thrust settles near the limit, because both then change the velocity
    // equally.
    const double gain = ms * limit * 0.001;
    const Vector3d vertical = planet ? Vector3d(0.0, 0.0, 1.0) : axis(p, 2);

    if (planet) level_roll(p, ms);
    const bool steering = key_forward() || key_turn_left() || key_turn_right() || key_back() || key_strafe_left() ||
                          key_roll_left() || key_roll_right() || key_pitch_up() || key_pitch_down() ||
                          key_strafe_right();
    if (steering) {
        // While a steering key is held, the up and down keys are not read.
        damp(p, ms);
    } else {
        // Planet drag is weaker than damp: 20 ms at limit 15 removes about 0.67 percent instead of
        // 2.
        if (planet && p->velocity.Length() != 0.0) push(p, p->velocity, -(ms * 0.005 / limit));
        const bool up = key_move_up(), down = key_move_down();
        if (down && up) {
            caption_set(p, "FLY HOVER");
            damp(p, ms);
        } else if (down) {
            if (!planet) damp(p, ms);
            if (!p->on_ground) {
                caption_set(p, "FLY DESCEND");
                push(p, vertical, -gain);
            }
        } else {
            // Reached with the up key alone and also with neither vertical key, so thrust without
            // steering climbs.
            if (!planet) damp(p, ms);
            push(p, vertical, gain);
            caption_set(p, "FLY ASCEND");
        }
    }
    const bool shifted_on_planet = planet && player_input.Held(SCAN_LEFT_SHIFT);
    // With left shift held on a planet, forward and back give no push, yet they still count as
    // steering above.
    if (key_forward() && !shifted_on_planet) {
        caption_set(p, "FLY AHEAD");
        push(p, axis(p, 0), gain);
    }
    if (key_back() && !shifted_on_planet) {
        caption_set(p, "FLY BACK");
        push(p, axis(p, 0), -gain);
    }
    if (key_strafe_left()) {
        caption_set(p, "FLY LEFT");
        push(p, axis(p, 1), -gain);
    }
    if (key_strafe_right()) {
        caption_set(p, "FLY RIGHT");
        push(p, axis(p, 1), gain);
    }
    ShipRecord* r = static_cast<ShipRecord*>(p);
    if (key_roll_left()) {
        caption_set(p, "FLY ROLL LEFT");
        r->yaw_input = 0;
        // Opposite keys do not cancel here: the later block overwrites the input, so roll right
        // beats roll left and pitch up beats pitch down.
        r->roll_input = -250;
    }
    if (key_roll_right()) {
        caption_set(p, "FLY ROLL RIGHT");
        r->roll_input = 250;
    }
    if (key_pitch_down()) {
        caption_set(p, "FLY PITCH DOWN");
        r->yaw_input = 0;
        r->pitch_input = -250;
    }
    if (key_pitch_up()) {
        caption_set(p, "FLY PITCH UP");
        r->pitch_input = 250;
    }
}

void swim(ShipRecord* r)
{
    caption_set(r, "SWIM AHEAD");
    // Forward dives and back rises. With both held the second test wins, leaving input 250 and
    // "SWIM UP".
    if (key_forward()) {
        r->yaw_input = 0;
        r->pitch_input = -250;
        caption_set(r, "SWIM DOWN");
    }
    if (key_back()) {
        r->pitch_input = 250;
        caption_set(r, "SWIM UP");
    }
}

} // namespace

void jetpack_engage_and_fly(ShipRecord* r, int ms)
{
    if (!r) return;
    DynamicObject* p = r;
    engage(p);
    const int stance = fp_stance(p->fp_character);
    if (p->jetpack_thrust != 0) {
        fly(p, ms);
    } else if (stance == SWIM) {
        swim(r);
    } else if (!p->on_ground && stance != FLOAT && p->nav_mode != NAV_FLOATING && p->nav_mode != NAV_SUNK) {
        if (on_planet(p)) {
            caption_set(p, "FALL");
            level_roll(p, ms);
        } else {
            caption_set(p, "DRIFT");
        }
    }
}

void turn_in_air(ShipRecord* r, int ms)
{
    if (!r) return;
    if (r->jetpack_thrust != 0 || fp_stance(r->fp_character) == SWIM) {
        r->pitch_rate_cmd = static_cast<float>(r->pitch_input) * 1048576.0f;
        r->roll_rate_cmd = static_cast<float>(r->roll_input) * 1048576.0f;
        r->yaw_rate_cmd = static_cast<float>(r->yaw_input) * 524288.0f;
    } else {
        // With no thrust and no swimming the commands drop to zero, but the smoothed rates below
        // still turn the body while they die away.
        r->pitch_rate_cmd = r->roll_rate_cmd = r->yaw_rate_cmd = 0.0f;
        if (!on_planet(r)) damp(r, ms);
    }
    // Each call keeps half of the old rate, so a held command builds up to twice its value: input
    // 250 gives 262144000 and tends to 524288000 units per second. The halving goes by calls, not
    // by time.
    r->pitch_rate_smooth = r->pitch_rate_cmd + 0.5 * r->pitch_rate_smooth;
    r->roll_rate_smooth = r->roll_rate_cmd + 0.5 * r->roll_rate_smooth;
    r->yaw_rate_smooth = r->yaw_rate_cmd + 0.5 * r->yaw_rate_smooth;
    const double t = ms * 0.001;
    r->orientation.RotateZ(turn_angle(t * r->yaw_rate_smooth));
    r->orientation.RotateY(turn_angle(t * r->pitch_rate_smooth));
    r->orientation.RotateX(turn_angle(t * r->roll_rate_smooth));
}

const char* contrail_fx_setting(ConfigFile& config)
{
    return config.GetString("ContrailFX");
}

void jetpack_exhaust(DynamicObject* p)
{
    if (!p) return;
    ModelNode* body = p->model;
    if (p->jetpack_emitters && p->jetpack_thrust == 0) {
        if (body) detach_model_emitters(body);
        p->jetpack_emitters = 0;
    } else if (!p->jetpack_emitters && p->jetpack_thrust != 0) {
        // The setting is read only as thrust begins, so a change waits for the next start. A
        // missing setting counts as on.
        const char* setting = contrail_fx_setting(game_config);
        if (!setting || strcasecmp(setting, "off") != 0) {
            bool found = false;
            if (body) attach_named_emitters(body, "jetpack", found);
            if (!found) p->effect_flags |= 2;
        }
        p->effect_flags |= 1;
        // Latched even when the setting is off or no emitter was found, so the search is not
        // repeated every call.
        p->jetpack_emitters = 1;
    }
}
