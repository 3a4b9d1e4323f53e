// Ships, boats and splashed-down craft in water: the timers of the sinking sequence, buoyancy, drag and
// gravity in water, and the swell that rocks them. The sea surface is at height 0.
#include "flight/floating.h"

#include "core/angles.h"
#include "core/frame_state.h"
#include "core/integer_math.h"
#include "core/transform.h"
#include "data/object_definitions.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/surface_operations.h"
#include "flight/ground_contact.h"
#include "onfoot/naval.h"
#include "onfoot/person_actions.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"

#include <algorithm>

namespace {

constexpr std::uint32_t DEF_FLOATS = 0x80000;
constexpr std::uint8_t STATUS_THRUST_SPENT = 0x10;
constexpr std::int16_t KIND_GENTLE_RISE = 32;
constexpr int POSTURE_SWIM = 5;
constexpr float WATER_GRAVITY = 97.536f; // 320 feet per second squared
constexpr float SINK_BUOYANCY = 12.192f;
constexpr float RISE_DRAG = 6.096f;
constexpr int LONGEST_MOVING_FRAME_MS = 250;
constexpr std::int32_t SINKING_MS = 10000;
constexpr std::int32_t LISTING_MS = 8000;
constexpr std::int32_t LIST_ANGLE = 402653184;  // 33.75 degrees
constexpr std::int32_t BOW_ANGLE = 1056964608;  // 88.59 degrees
constexpr std::int32_t SEABED_FLEET_MS = 1800000;
constexpr std::int32_t SEABED_NAVAL_MS = 900000;
constexpr std::int32_t SEABED_OTHER_MS = 60000;

bool floats(const DynamicObject* o)
{
    return o->definition && (o->definition->flags & DEF_FLOATS);
}

bool sinking(const DynamicObject* o)
{
    return o->nav_mode == NAV_SINKING || o->nav_mode == NAV_SUNK;
}

// Counts a timer of the sequence down; true in the frame it runs out. A timer that lands exactly on 0
// has run out too (otherwise it would stop there and the sequence would never go on).
bool timer_runs_out(std::int32_t& timer, int frame_ms, DynamicObject* o)
{
    if (timer == 0) return false;
    o->disabled_state |= 1;
    timer -= frame_ms;
    if (timer > 0) return false;
    timer = 0;
    return true;
}

// The cosine of a swell phase (0..65534) scaled to 1/16384 and eased in after a world start.
double swell(int clock, int period)
{
    const std::int32_t phase = muldiv_saturating(clock, period, 100) % 65535;
    std::int32_t cosine = 0, sine = 0;
    sin_cos_binary_angle(cosine, sine, static_cast<std::uint32_t>(phase) << 16);
    return static_cast<double>(cosine >> 16) * physics_ramp;
}

// The waves: a floating object's up axis follows the swell, tilted by the list and the rising bow of a
// sinking one; an object in mode 11 rolls over.
void ride_waves(DynamicObject* o, int frame_ms)
{
    if (o->nav_mode == NAV_SUNK) {
        o->orientation.RotateX(static_cast<std::uint32_t>(frame_ms) << 17);
        return;
    }
    const int period = static_cast<int>(std::clamp(10000.0f / o->radius, 200.0f, 20000.0f));
    Vector3d n =
        Vector3d(swell(wave_clock_a, period), swell(wave_clock_b, period), 10.0 * 65535.0).Normalized();
    if (o->nav_mode == NAV_LISTING || o->nav_mode == NAV_SINKING) {
        Transform tilt;
        if (o->nav_mode == NAV_LISTING) {
            tilt.RotateX(static_cast<std::uint32_t>(muldiv_saturating(LISTING_MS - o->sink_timer_ms, LIST_ANGLE, LISTING_MS)));
        } else {
            tilt.RotateX(static_cast<std::uint32_t>(muldiv_saturating(o->sink_timer_ms, LIST_ANGLE, SINKING_MS)));
            tilt.RotateY(
                static_cast<std::uint32_t>(muldiv_saturating(SINKING_MS - o->sink_timer_ms, BOW_ANGLE, SINKING_MS)));
        }
        n = tilt.RotateVector(n);
    }
    turn_toward(o, 3, n, matrix_column(o->orientation.rotation, 2), static_cast<float>(frame_ms) * 100.0f, 4096,
                false, nullptr);
}

// Buoyancy by the water level of the hull, with the extra drag of an object that does not float.
void buoyancy(DynamicObject* o, float level, int frame_ms)
{
    const double t = frame_ms * 0.001;
    const double r = o->radius;
    const bool inert = o->disabled || !o->IsActive() || sinking(o);
    Vector3d& v = o->velocity;
    if (!floats(o)) {
        v.x *= 0.15;
        v.y *= 0.15;
        if (level > 0.0f) {
            double fall = frame_ms * WATER_GRAVITY * 0.001;
            if (o->nav_mode == NAV_SINKING) fall *= (SINKING_MS - o->sink_timer_ms) / static_cast<double>(SINKING_MS);
            v.z = v.z * 0.1 - fall;
        }
    }
    if (level > -r && level < r) {
        v.z += level > 0.0f || inert ? -RISE_DRAG * t : SINK_BUOYANCY * t;
    } else if (level > r) {
        if (floats(o)) {
            o->nav_mode = NAV_NONE;
            v.z += -WATER_GRAVITY * t;
        }
    } else if (inert) {
        if (o->nav_mode != NAV_SUNK && o->nav_mode != NAV_ON_SEABED) v.z += -WATER_GRAVITY * t;
    } else {
        v.x *= 0.5;
        v.y *= 0.5;
        if (v.z < 0.0) {
            v.z += WATER_GRAVITY * t;
        } else {
            if (level < -2.0 * r) v.z *= 0.5;
            const double top = r * (o->definition && o->definition->kind == KIND_GENTLE_RISE ? 5.0 : 25.0);
            v.z = std::min(v.z + top * 0.1 * t, top);
        }
    }
}

// Lying on the seabed: still, at the ground's height and along its slope while the map is loaded.
void lie_on_seabed(DynamicObject* o, float c, int frame_ms)
{
    o->velocity = Vector3d();
    const float g = terrain_height(own_position.x, own_position.y);
    const Vector3d n = surface_normal;
    if (!terrain_on_map) return;
    const double z = g + c + 2.0 * c * (std::abs(n.x) + std::abs(n.y));
    o->orientation.translation.z = own_position.z = o->position.z = z;
    turn_toward(o, 3, n, matrix_column(o->orientation.rotation, 2), static_cast<float>(frame_ms) * 100.0f, 4096, false,
                nullptr);
}

} // namespace

float water_level(DynamicObject* o)
{
    const float c = ground_clearance(o);
    if (o->definition && definition_is_person(o->definition)) {
        const float f = fp_stance(o->fp_character) == POSTURE_SWIM ? 0.55f : 0.6f;
        return static_cast<float>(o->position.z) + o->radius * f - c;
    }
    return physics_ramp * (static_cast<float>(o->position.z) - 0.5f * c) + (1.0f - physics_ramp) * c;
}

void float_and_sink(DynamicObject* o, int frame_ms)
{
    const float c = ground_clearance(o);
    detach_trail_effects(o);
    if (timer_runs_out(o->sink_timer_ms, frame_ms, o)) {
        if (o->nav_mode == NAV_LISTING) {
            o->nav_mode = NAV_SINKING;
            o->sink_timer_ms = SINKING_MS;
        } else if (o->nav_mode != NAV_ON_SEABED) {
            // A wreck that reached the bottom before its sinking time ran out stays there.
            start_listing(o);
        }
    }
    if (timer_runs_out(o->seabed_timer_ms, frame_ms, o)) kill_object(o, nullptr, 0, "Sinking");
    if (frame_ms > LONGEST_MOVING_FRAME_MS) return;

    const float level = water_level(o);
    if (sinking(o) && o->velocity.z <= 0.0 && terrain_height(own_position.x, own_position.y) + c > own_position.z) {
        o->nav_mode = NAV_ON_SEABED;
        o->seabed_timer_ms = is_fleet_record(o)     ? SEABED_FLEET_MS
                             : object_is_naval(o) ? SEABED_NAVAL_MS
                                                  : SEABED_OTHER_MS;
    }
    if (o->nav_mode == NAV_ON_SEABED) {
        lie_on_seabed(o, c, frame_ms);
        return;
    }
    buoyancy(o, level, frame_ms);

    o->status_flags &= static_cast<std::uint8_t>(~STATUS_THRUST_SPENT);
    own_position.Add(o->velocity.Plus(o->push_velocity).Times(static_cast<float>(frame_ms) * 0.001f));
    o->push_velocity = Vector3d();

    const double r = o->radius;
    if ((level > -r && level < r) || o->nav_mode == NAV_SUNK) ride_waves(o, frame_ms);
}
