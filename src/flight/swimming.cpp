// A person in water: standing in the shallows, floating at the surface, swimming, sinking and walking
// on the bottom; and the air supply that runs down under water and in thin air.
#include "flight/swimming.h"

#include "audio/sound.h"
#include "core/angles.h"
#include "core/frame_state.h"
#include "core/integer_math.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/object_release.h"
#include "dynamics/riders.h"
#include "dynamics/surface_operations.h"
#include "flight/floating.h"
#include "flight/person_movement.h"
#include "flight/terrain_following.h"
#include "onfoot/person_actions.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int POSTURE_STAND = 0, POSTURE_PRONE = 2, POSTURE_JUMP = 3, POSTURE_FLOAT = 4, POSTURE_SWIM = 5;
constexpr std::uint8_t STATUS_THRUST_SPENT = 0x10;
constexpr std::uint8_t RECORD_AIR_SUPPLY = 0x80;
constexpr float SHALLOWS = -1.2f;  // shallower than this the person stands
constexpr float WADING = -2.0f;    // down to this a person on the bottom comes up
constexpr float DRIFT_UP = 12.192f;
constexpr float WATER_GRAVITY = 97.536f;
constexpr int LONGEST_MOVING_FRAME_MS = 250;
constexpr std::int32_t CHOKE_TICK_MS = 300;

bool is_player(const DynamicObject* o)
{
    return player_object && static_cast<const DynamicObject*>(player_object) == o;
}

void air_supply_off(const DynamicObject* o)
{
    if (is_player(o)) player_object->status_byte &= static_cast<std::uint8_t>(~RECORD_AIR_SUPPLY);
}

int posture(const DynamicObject* o)
{
    return fp_stance(o->fp_character);
}

bool active(const DynamicObject* o)
{
    return o->IsActive() && !o->disabled;
}

Vector3d axis(const DynamicObject* o, int k)
{
    return matrix_column(o->orientation.rotation, k);
}

void leave_bottom(DynamicObject* o, int& s)
{
    o->on_ground = 0;
    detach_from_surface(o);
    o->nav_mode = NAV_FLOATING;
    set_stance(o, POSTURE_FLOAT);
    s = posture(o);
}

// The posture a person takes on entering the water: one that jumps off the bottom floats up, one that
// goes in crouching, prone, dead or flying goes down to the bottom.
void posture_on_entry(DynamicObject* o, int& s)
{
    if (o->nav_mode == NAV_ON_SEABED) {
        if (s == POSTURE_JUMP) {
            person_set_animation(o, -1, -1);
            o->nav_mode = NAV_FLOATING;
        } else {
            o->on_ground = 1;
        }
        return;
    }
    if (s == POSTURE_JUMP || s == POSTURE_FLOAT || s == POSTURE_SWIM) {
        o->on_ground = 0;
        detach_from_surface(o);
        return;
    }
    const int before = s;
    fp_set_gait(o->fp_character, 0);
    set_stance(o, POSTURE_FLOAT);
    s = posture(o);
    if (before != POSTURE_STAND) {
        person_set_animation(o, -1, -1);
        set_stance(o, POSTURE_FLOAT);
        s = posture(o);
        o->nav_mode = NAV_ON_SEABED;
    }
}

// At the surface: the air is refilled, the water brakes, and a spring holds the floating line.
void surface_band(DynamicObject* o, float level, int ms)
{
    const std::int32_t full = max_oxygen_ms(o);
    if (is_player(o) && o->oxygen_ms != full) sound_play("PLAYER_O2_INHALE.WAV", nullptr, o, 0.0f, 1.0f, 0.0f);
    o->oxygen_ms = full;
    if (o->jetpack_mode == 0) o->velocity = o->velocity.Times(0.5f);
    if (level > 0.0f || !active(o) || o->velocity.z >= 0.0) own_position.z += -level * o->radius * ms * 0.003;
}

// A choke tick of a person without air: a crew member loses a point of life and dies at 0, anyone else
// dies at once.
void choke(DynamicObject* o)
{
    CrewMember* crew = crew_member_by_index(o->crew_index);
    int lf = 0;
    if (crew && crew->is_present() && crew_life_factor(crew) != 0) {
        lf = crew_life_factor(crew) - 1;
        if (is_player(o) && lf % 10 == 0) sound_play("PLAYER_CHOKE.WAV", nullptr, o, 0.0f, 1.0f, 0.0f);
        crew->set_life(static_cast<std::int8_t>(lf));
    }
    if (lf == 0) destroy_object(o, nullptr, 0, "Insufficient Air");
}

} // namespace

std::int32_t swimmer_pitch(double forward_z, double height, int ms)
{
    if (!(forward_z > 0.0) || !(height > -10.0)) return 0;
    double k = forward_z * 1000000.0;
    if (height < 0.0) k /= -height;
    // Just under the surface k grows without bound: one frame never turns the nose past level.
    const std::int32_t sine = forward_z >= 1.0 ? 0x7fffffff : static_cast<std::int32_t>(forward_z * 2147483648.0);
    const std::int32_t climb16 = std::max(asin_fixed(sine) - 1, 0);
    const double climb = static_cast<double>(climb16) * 65536.0;
    return -static_cast<std::int32_t>(std::min(static_cast<double>(ms) * k, climb));
}

void wade_and_swim(DynamicObject* o, int ms)
{
    int s = posture(o);
    const float c = ground_clearance(o);
    bool breath = false;
    bool upright = false;

    air_supply_off(o);
    posture_on_entry(o, s);
    if (s == POSTURE_SWIM)
        level_roll(o, ms);
    else
        upright = true;
    o->velocity.Add(o->orientation.RotateVector(Vector3d(o->thrust, 0.0, 0.0)));

    const float h = terrain_height(own_position.x, own_position.y);
    if (h > SHALLOWS) {
        o->on_ground = 1;
        o->nav_mode = NAV_FOLLOW;
        set_stance(o, POSTURE_STAND);
        return;
    }
    if ((h >= WADING && h <= SHALLOWS) || s == POSTURE_JUMP) {
        if (o->nav_mode == NAV_ON_SEABED) leave_bottom(o, s);
    } else if (h + c > own_position.z) {
        o->on_ground = 1;
        o->nav_mode = NAV_ON_SEABED;
        if (s > POSTURE_PRONE) set_stance(o, POSTURE_STAND);
        s = posture(o);
    } else if (!is_player(o)) {
        o->velocity.z += ms * DRIFT_UP * 0.001;
    }
    if (ms > LONGEST_MOVING_FRAME_MS) return;

    if (o->nav_mode == NAV_ON_SEABED) {
        const double z = h + c;
        if (terrain_on_map && s != POSTURE_JUMP) {
            o->orientation.translation.z = own_position.z = o->position.z = z;
            turn_toward(o, 3, surface_normal, axis(o, 2), static_cast<float>(ms) * 100.0f, 4096, false, nullptr);
        }
        breath = true;
    } else {
        if (s == POSTURE_SWIM) {
            const std::int32_t pitch = swimmer_pitch(axis(o, 0).z, o->position.z, ms);
            o->orientation.RotateY(static_cast<std::uint32_t>(pitch));
        }
        const float level = water_level(o);
        const float r = o->radius;
        if (level > -r && level < r) {
            surface_band(o, level, ms);
        } else {
            if (level > r) {
                if (o->jetpack_mode != 0) {
                    o->nav_mode = NAV_NONE;
                } else {
                    own_position.z = 0.0;
                    o->velocity.x *= 0.5;
                    o->velocity.y *= 0.5;
                }
            } else {
                breath = true;
                if (!active(o)) {
                    o->velocity.z += ms * -WATER_GRAVITY * 0.001;
                } else if (s != POSTURE_SWIM) {
                    o->velocity = o->velocity.Times(0.5f);
                }
            }
            if (level > r) o->velocity.z += ms * -WATER_GRAVITY * 0.001;
        }
    }
    if (breath) breathe(o, ms, 100);

    o->status_flags &= static_cast<std::uint8_t>(~STATUS_THRUST_SPENT);
    own_position.Add(o->velocity.Plus(o->push_velocity).Times(static_cast<float>(ms) * 0.001f));
    o->push_velocity = Vector3d();
    if (upright)
        turn_toward(o, 3, Vector3d(0.0, 0.0, 1.0), axis(o, 2), static_cast<float>(ms) * 20.0f, 4096, false, nullptr);
}

void breathe(DynamicObject* o, int ms, int rate)
{
    air_supply_off(o);
    if (o->oxygen_ms != 0) {
        // The air is charged by the frame's own time, whatever the caller's ms.
        o->oxygen_ms -= muldiv_saturating(frame_ms, rate, 100);
        if (is_player(o) && o->oxygen_ms > 0 && gamer && gamer->career != 0)
            player_object->status_byte |= RECORD_AIR_SUPPLY;
        if (o->oxygen_ms < 0) o->oxygen_ms = 0;
        return;
    }
    o->choke_timer_ms -= ms;
    if (o->choke_timer_ms < CHOKE_TICK_MS) {
        o->choke_timer_ms += CHOKE_TICK_MS;
        choke(o);
    }
}
