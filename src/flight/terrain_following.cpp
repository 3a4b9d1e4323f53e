#include "flight/terrain_following.h"

#include "core/angles.h"
#include "core/integer_math.h"
#include "core/start_switches.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "flight/steering.h"
#include "hud/flight_instruments.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"

#include <cmath>

namespace {

constexpr float TERRAIN_MARGIN = 106.68f; // 350 feet kept above the ground ahead
constexpr double LOOK_AHEAD_S[] = {0.1, 0.6, 1.1, 1.6};
constexpr std::uint8_t AUTOPILOT_OR_COMPUTER = 0x3;

bool is_player(const DynamicObject* o)
{
    return player_object && static_cast<const DynamicObject*>(player_object) == o;
}

Vector3d axis(const DynamicObject* o, int k)
{
    return matrix_column(o->orientation.rotation, k);
}

// The ground under a point; below the sea or off the loaded map it counts as 0.
float ground_or_zero(double x, double y)
{
    const float h = terrain_height(x, y);
    return h < 0.0f || !terrain_on_map ? 0.0f : h;
}

// The worst clearance below 350 feet of the next 1.6 s along the velocity (0 when all clear), folded into
// the object's clearance, which decays back toward 0.
float clearance_ahead(DynamicObject* o, int step_ms)
{
    float m = 0.0f;
    for (double t : LOOK_AHEAD_S) {
        const Vector3d p = o->position.Plus(o->velocity.Times(static_cast<float>(t)));
        const float c = static_cast<float>(p.z - ground_or_zero(p.x, p.y) - TERRAIN_MARGIN);
        if (c < m) m = c;
    }
    if (m < o->terrain_clearance) o->terrain_clearance = m;
    m = o->terrain_clearance;
    const std::int32_t decay = muldiv_saturating(truncate_to_int(o->terrain_clearance), step_ms, 500);
    if (o->terrain_clearance < 0.0f)
        o->terrain_clearance += static_cast<float>(1 - decay);
    else if (o->terrain_clearance > 0.0f)
        o->terrain_clearance -= static_cast<float>(decay + 1);
    return m;
}

// The height to hold: the object's own, or within its definition's band by the speed it was ordered.
float altitude_target(const DynamicObject* o)
{
    const ObjectDefinition* def = o->definition;
    if (def->base_altitude == 0.0f || def->ceiling == 0.0f || def->max_speed == 0) return o->hold_altitude;
    const float base = def->base_altitude;
    return (base + (0.9f * def->ceiling - base) * o->ordered_speed / static_cast<float>(def->max_speed)) * 1.1f;
}

} // namespace

void follow_terrain(DynamicObject* o, int step_ms)
{
    if (!o->definition) return;
    const Vector3d forward = axis(o, 0), left = axis(o, 1), up = axis(o, 2);
    float m = clearance_ahead(o, step_ms);

    const bool player = is_player(o);
    if (player) {
        if (player_object->hover_state == 1) return;
        if ((player_object->automation & AUTOPILOT_OR_COMPUTER) == 0) {
            hud_set_terrain_warning(-m);
            if (!player_terrain_avoidance && o->hold_altitude < 0.0f) return;
        }
    }
    if (m < 0.0f) {
        // Pull up: the nose turns toward the sky, faster the deeper the ground cuts into the margin.
        const double speed = o->velocity.Length();
        if (o->velocity.Dot(forward) > 0.707 * speed) {
            if (m < -400.0f) m = -400.0f;
            turn_toward(o, 0, world_up, forward, -m * static_cast<float>(step_ms) * 0.1f, 1024, false, nullptr);
        }
        if (o->nav_mode != NAV_AVOID_COLLISION_TURN) o->nav_mode = NAV_FOLLOW;
        return;
    }
    if (player && player_object->automation == 0 && o->hold_altitude < 0.0f) return;
    if (o->nav_mode != NAV_FOLLOW) return;

    const double vx = o->orientation.InverseRotateVector(o->velocity).x;
    if (vx <= 50.0) {
        turn_toward(o, 0, up, Vector3d(0.0, 0.0, -1.0), static_cast<float>(step_ms) * 0.01f, 1024, false, nullptr);
        return;
    }
    // Altitude hold: the path is bent toward the height to hold and the nose follows the bent path.
    const float ground = std::fmax(terrain_height(o->position.x, o->position.y), 0.0f);
    const double alt = o->position.z - ground;
    Vector3d path = o->velocity;
    if (player && o->hold_altitude > 0.0f) {
        const double dt = step_ms * 0.001;
        path.z += ((o->hold_altitude - alt) - 20.0 * dt * path.z) * vx * dt * 0.1;
        if (std::fabs(forward.z) > 0.001 || std::fabs(left.z) > 0.001) turn_upright(o, truncate_to_int(step_ms * 0.3));
    } else {
        const float target = altitude_target(o);
        if (target > 0.0f) {
            const std::int32_t off = truncate_to_int(std::fabs(alt - target));
            const std::int32_t d = muldiv_saturating(muldiv_saturating(off, truncate_to_int(vx), 20), step_ms, 1000);
            path.z += alt > target ? -d : d;
        }
    }
    turn_toward(o, 0, path.Cross(left).Normalized(), up, 2.0f * static_cast<float>(step_ms), 1024, false, nullptr);
    // A fixed world direction 1.79 degrees from the vertical, tilted toward -x.
    turn_toward(o, 2, Vector3d(-0.0312339999, 0.0, 0.9995120168), up, static_cast<float>(step_ms) * 0.005f, 1024, false,
                nullptr);
}

void level_roll(DynamicObject* o, int ms)
{
    const Vector3d forward = axis(o, 0);
    const Vector3d d = world_up.Cross(forward);
    if (!(d.Length() > 0.9)) return;
    int sign = 0;
    const std::int32_t angle = angle_between(sign, d.Normalized(), axis(o, 1), forward);
    double e = static_cast<double>(angle) * ms / 5000.0;
    if (sign < 0) e = -e;
    const double limit = ms * 100.0;
    e = std::fmax(-limit, std::fmin(limit, e));
    o->roll_turn += static_cast<float>((e * 11930464.0 - o->roll_turn) * 0.25);
    o->orientation.RotateX(static_cast<std::uint32_t>(truncate_to_int(o->roll_turn)));
}
