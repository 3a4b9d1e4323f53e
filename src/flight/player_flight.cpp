/*
 * Moves the player's craft by turning the inputs and thrust marks left by update_player_dynamics
 * into turn rates, thrust and a new orientation. player_flight_controls handles altitude hold and
 * hovering, then passes the record to apply_flight_physics; ground_dynamics is the separate path
 * for other craft and grounded ones. Both paths take their top speed from max_thrust, reduced by
 * engine state and tow, and finish by orthonormalising the orientation. Commanded, smoothed and
 * applied rates live in the record, so each frame builds on the one before.
 */
#include "flight/player_flight.h"

#include "commands/key_commands.h"
#include "commands/object_queries.h"
#include "core/game_config.h"
#include "core/integer_math.h"
#include "core/start_switches.h"
#include "crew/gamer.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_geometry.h"
#include "dynamics/model_tags.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/surface_placement.h"
#include "flight/manoeuvres.h"
#include "flight/player_controls.h"
#include "models/model_node.h"
#include "core/matrix.h"
#include "core/vector.h"
#include "core/vector3d.h"
#include "crew/craft_energy.h"
#include "world/fleet_records.h"
#include "world/group.h"

#include <algorithm>
#include <cmath>

// Gap below which a hovering craft is pushed up; it shrinks while the down key is held so that the
// craft can settle.
float hover_floor = HOVER_FLOOR;
std::int32_t altitude_key_timer = 0;

namespace {

constexpr std::uint32_t DEF_FIGHTER_LIKE = 0x20;
constexpr double UNITS_PER_DEGREE = 11930464.0; // 2^32 / 360
constexpr std::int32_t THRUST_LIMIT = 10000000;
constexpr float ALTITUDE_HOLD_FLOOR = 30.48f;

Vector3d axis(const DynamicObject* o, int k)
{
    return matrix_column(o->orientation.rotation, k);
}

// A record without a definition reads as 0, which gives it no turn rates and no acceleration.
float definition_value(const DynamicObject* o, float ObjectDefinition::*field)
{
    return o->definition ? o->definition->*field : 0.0f;
}

// Matches the test in update_player_dynamics that picks the ground path; the two have to agree.
bool grounded(const ShipRecord* r)
{
    return (r->is_capital_ship || r->is_fighter || r->is_shuttle) && (r->on_ground || object_is_afloat(r));
}

std::int32_t clamp_to_int(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// A binary angle from a turn in binary units, truncated toward zero; beyond the int range it saturates.
std::uint32_t binary_angle(double turn)
{
    // A negative turn becomes a large unsigned angle, which is the same as turning the other way:
    // -1 becomes 2^32 - 1.
    return static_cast<std::uint32_t>(truncate_to_int(turn));
}

// The top speed the engines and a tow leave.
std::int32_t engine_top_speed(ShipRecord* r)
{
    return muldiv_saturating(max_thrust(r), engines_percent(r) * tow_speed_percent(r), 10000);
}

double engine_factor(ShipRecord* r)
{
    // The same reduction as in engine_top_speed, but as a fraction: 80 and 50 percent give 0.4.
    return static_cast<double>(engines_percent(r)) * tow_speed_percent(r) * 0.0001;
}

// Speed with the sign of its component along the nose.
double signed_speed(const DynamicObject* o, double v)
{
    // v is the length the caller already has, so only the sign is worked out here. Motion square
    // to the nose counts as forward.
    return o->velocity.Dot(axis(o, 0)) < 0.0 ? -v : v;
}

void orthonormalise(DynamicObject* o)
{
    if (o->orientation.changed) o->orientation.Orthonormalize();
}

} // namespace

bool default_roll_yaw_setting()
{
    return game_config.GetBool("DefaultRollYaw");
}

int flight_dynamics_setting()
{
    return game_config.GetInt("FlightDynamics");
}

std::int32_t max_thrust(const DynamicObject* o)
{
    const std::int32_t top = o->definition ? o->definition->max_speed : 0;
    // The first 1000 of boost give no extra speed, so a short press of a thrust key stays within
    // the normal top speed.
    if (!cheat_mode || cheat_boost < 1000) return top;
    // Past 1000 the boost counts a hundred times faster once the preset asks for the top speed; in 64
    // bits, so that it cannot wrap.
    std::int64_t b = cheat_boost;
    const std::int32_t player_top =
        player_object && player_object->definition ? player_object->definition->max_speed : 0;
    // With a top speed of 500 and a boost of 1500 the result is 750. Once the preset reaches the
    // player's top speed, the boost counts as 500 * 100 + 1000 = 51000 and the result is 25500.
    if (speed_preset >= static_cast<std::int64_t>(player_top) - 1) b = (b - 1000) * 100 + 1000;
    // Exact below 2^64; anything larger lies far beyond the limit.
    const long double q = static_cast<long double>(top) * static_cast<long double>(b) / 1000.0L;
    if (q > THRUST_LIMIT || q < 0.0L) return THRUST_LIMIT;
    return static_cast<std::int32_t>(q);
}

void player_flight_controls(ShipRecord* r, int frame_ms)
{
    const PlayerInput& in = player_input;
    // Shift counts as a modifier here, because with Shift held W, S, A and D pitch and roll the
    // craft through turn_keys.
    const bool m = in.Held(SCAN_LEFT_ALT) || in.Held(SCAN_LEFT_CTRL) || in.Held(SCAN_LEFT_SHIFT);
    const bool up = in.Held(SCAN_F) && !m, down = in.Held(SCAN_Z) && !m;
    const bool ahead = in.Held(SCAN_W) && !m, back = in.Held(SCAN_S) && !m;
    const bool left = in.Held(SCAN_A) && !m, right = in.Held(SCAN_D) && !m;

    altitude_key_timer = std::max(altitude_key_timer - frame_ms, 0);
    // A frame without time changes no rates and leaves thrust and orientation as they are.
    if (frame_ms == 0) return;
    const float s = static_cast<float>(frame_ms) * 0.001f;

    // Commanded rates in binary units per second; the products leave the int range long before a full
    // stick, so they are taken in floating point.
    const float pitch_cmd = static_cast<float>(r->pitch_input * UNITS_PER_DEGREE *
                                               definition_value(r, &ObjectDefinition::pitch_rate) * 0.002 / 1.65);
    // The factor 0.002 makes an input of 500 equal to 1, so full roll with a roll_rate of 90
    // commands 60 degrees per second, stored in binary units. The smoothing in
    // apply_flight_physics then raises the steady rate above this.
    const float roll_cmd = static_cast<float>(r->roll_input * UNITS_PER_DEGREE *
                                              definition_value(r, &ObjectDefinition::roll_rate) * 0.002 / 1.5);
    const float yaw_cmd = static_cast<float>(r->yaw_input * UNITS_PER_DEGREE *
                                             definition_value(r, &ObjectDefinition::yaw_rate) * 0.002 / 1.75);
    auto store_rates = [&] {
        r->pitch_rate_cmd = pitch_cmd;
        r->roll_rate_cmd = roll_cmd;
        r->yaw_rate_cmd = yaw_cmd;
    };
    const bool surface = r->region && r->region->planet_surface;

    if (r->hover_state != 1) {
        store_rates();
        if (r->hold_altitude > 0.0f && surface) {
            if (up) {
                // The step is 1.1 in a 20 ms frame. The timer is set again while the key is held
                // and so runs out one second after the last press.
                r->hold_altitude += s * 5.0f + 1.0f;
                altitude_key_timer = 1000;
            }
            if (down) {
                r->hold_altitude -= s * 5.0f + 1.0f;
                altitude_key_timer = 1000;
            }
            // The hold is put back just above the floor, so the down key cannot bring it to zero,
            // which the test above would read as no hold at all.
            if (r->hold_altitude <= ALTITUDE_HOLD_FLOOR) r->hold_altitude = 30.6324f;
        }
    } else {
        std::int32_t lift = 0, side = 0, forward = 0;
        float d = 1.0f;
        if (surface) {
            const Vector3d reach = axis(r, 2).Times(r->radius);
            // The ray runs through the craft along its own vertical axis, from one radius above
            // the centre to one radius below.
            const float ground = ray_test(r->region, r->position.Plus(reach), r->position.Minus(reach), nullptr);
            const float c = ground + std::max(ground_clearance(r), 0.0f);
            const float gap = static_cast<float>(r->position.z) - c;
            // Close to the ground the craft gets a constant lift of 50 and is levelled. Holding
            // down lowers the floor by 5 per second, and letting go restores it at once.
            if (gap < hover_floor) {
                if (down)
                    hover_floor = std::max(hover_floor - 0.005f * static_cast<float>(frame_ms), 0.0f);
                else
                    hover_floor = HOVER_FLOOR;
                lift += 50;
                // Weakens the down key near the ground. At full throttle it pushes with 200 * d: a
                // gap of 2 gives 50 - 80 = -30 and the craft sinks, a gap of 1 gives 50 - 40 = 10
                // and it rises.
                d = gap * 0.2f;
                level_attitude(r, frame_ms);
            }
        }
        // Twice the percentage, so full throttle gives 200 on each axis.
        const std::int32_t t2 = 2 * r->throttle_percent;
        if (down) lift -= truncate_to_int(static_cast<double>(t2) * d);
        if (up) lift += t2;
        if (left) side -= t2;
        if (right) side += t2;
        if (back) forward -= t2;
        if (ahead) forward += t2;
        if (lift != 0 || side != 0 || forward != 0) {
            const Vector3d push(forward * 4.0, side * 4.0, lift * 10.0);
            // The push is in the craft's own axes and has to be rotated before it is added to the
            // velocity. Full forward comes to 200 * 4 * 0.1 = 80 per second.
            r->velocity.Add(r->orientation.RotateVector(push).Times(0.1f * s));
        }
        store_rates();
        // Takes away the share s of the velocity, 2 percent in a 20 ms frame, so a hovering craft
        // comes to rest once the keys are released.
        r->velocity = r->velocity.Minus(r->velocity.Times(s));
    }
    apply_flight_physics(r, s);
    orthonormalise(r);
}

void apply_flight_physics(ShipRecord* r, float s)
{
    const bool g = grounded(r);
    // In orbit the thrust is left as it was, while the turn rates below are still worked out.
    if (r->orbit_state == 0) {
        std::int32_t target = muldiv_saturating(r->throttle_percent, r->thrust_setting, 100);
        double v = r->velocity.Length();
        if (v == 0.0) v = 1.0;
        const double u = signed_speed(r, v);
        std::int32_t top = engine_top_speed(r);
        float a_base = definition_value(r, &ObjectDefinition::acceleration);
        if (r->fleet_slot == FLEET_CAPITAL_SHIP) {
            // The capital ship's engines run on their power allotment.
            const std::int32_t e = ship_system_status(3);
            // The allotment counts in tenths: 10 leaves the whole top speed and 5 leaves half. The
            // 64-bit product keeps a boosted top speed from overflowing.
            if (e >= 5) {
                top = clamp_to_int(static_cast<std::int64_t>(e) * top / 10);
            } else {
                top = 0;
                a_base = 0.0f;
            }
        }
        // Lowers the stored setting itself, so it does not climb back on its own when the limit
        // rises again.
        r->thrust_setting = std::min(r->thrust_setting, top);
        if (v > top) target = top;
        float a;
        const bool forward_key = (r->thrust_flags & 1) != 0, reverse_key = r->reverse_held != 0;
        if ((forward_key || reverse_key) && r->hover_state != 1) {
            // A held key lifts the acceleration most of the way to 1: a base of 0.5 becomes 0.9 in
            // the air, but only 0.05 when grounded.
            a = g ? a_base * 0.1f : 1.0f - (1.0f - a_base) * 0.2f;
            if (forward_key) {
                target = top;
                add_power_demand(r, 3, a);
            }
            // Tested after the forward key, so with both held the craft reverses, at a quarter of
            // the acceleration, and both power demands are counted.
            if (reverse_key) {
                target = -top;
                a *= 0.25f;
                add_power_demand(r, 4, a);
            }
        } else {
            a = a_base;
            add_power_demand(r, 3, a / 50.0f);
        }
        // Thrust follows the gap between wanted and actual speed and fades as it closes. A target
        // of 300 at speed 100 with full engines, a = 0.5 and s = 0.02 gives 200 * 0.5 * 0.02 = 2.
        r->thrust = a >= 0.0f ? static_cast<float>((target - u) * (engine_factor(r) * a) * s) : 0.0f;
    }

    // Turn rates, smoothed per frame: at a steady input roll settles at twice the commanded rate, pitch at
    // 1 / 0.35 and yaw at four times.
    if (flight_dynamics_setting() == 1) {
        // In this mode a steady roll settles at 0.5 / 0.1 = 5 times its command.
        r->roll_rate_smooth = r->roll_rate_cmd * 0.5 + r->roll_rate_smooth * 0.9;
        r->pitch_rate_smooth = r->pitch_rate_cmd + r->pitch_rate_smooth * 0.65;
        // yaw_rate_applied still holds the last frame's rate here, so it acts as extra damping: a
        // steady yaw settles at twice its command, less a fifth of the roll command.
        r->yaw_rate_smooth =
            r->yaw_rate_cmd + r->yaw_rate_smooth * 0.75 - r->yaw_rate_applied * 0.25 - r->roll_rate_cmd * 0.1;
    } else {
        r->roll_rate_smooth = r->roll_rate_cmd + r->roll_rate_smooth * 0.5;
        r->pitch_rate_smooth = r->pitch_rate_cmd + r->pitch_rate_smooth * 0.65;
        r->yaw_rate_smooth = r->yaw_rate_cmd + r->yaw_rate_smooth * 0.75;
    }
    // Both modes turn by the smoothed rates (growing the applied rates on their own would run away).
    r->roll_rate_applied = r->roll_rate_smooth;
    r->pitch_rate_applied = r->pitch_rate_smooth;
    r->yaw_rate_applied = r->yaw_rate_smooth;

    // Each turn acts on the orientation left by the one before, so changing the order of yaw,
    // pitch and roll would give a different attitude.
    r->orientation.RotateZ(binary_angle(r->yaw_rate_applied * s));
    r->orientation.RotateY(binary_angle(r->pitch_rate_applied * s));
    r->orientation.RotateX(binary_angle(r->roll_rate_applied * s));
}

void ground_dynamics(ShipRecord* r, float s)
{
    const std::int32_t v = truncate_to_int(r->velocity.Length());
    // Without a key the target is a share of the present speed: at 100 percent the vehicle coasts,
    // at 50 it slows. Rolling backward makes u negative, so the difference pushes forward and
    // brakes it.
    std::int32_t target = muldiv_saturating(r->throttle_percent, v, 100);
    const double u = signed_speed(r, v);
    std::int32_t top = engine_top_speed(r);
    const float a_base = definition_value(r, &ObjectDefinition::acceleration);
    const bool other = r->is_other_craft != 0;
    const Vector3d forward = axis(r, 0);

    float a = a_base;
    const bool forward_key = (r->thrust_flags & 1) != 0, reverse_key = r->reverse_held != 0;
    if (forward_key || reverse_key) {
        if (other) {
            a = 1.0f - (1.0f - a_base) * 0.2f;
        } else {
            // A grounded aircraft taxis, no faster than a little over its lowest flying speed.
            top = truncate_to_int((r->definition ? r->definition->min_speed : 0) * 1.1);
            // With a base of 0.5 this gives 0.505 for a taxiing aircraft, against 0.9 for an other
            // craft.
            a = 1.0f - (1.0f - a_base) * 0.99f;
        }
        if (forward_key) {
            target = top;
            add_power_demand(r, 3, a);
        }
        if (reverse_key) {
            // While still rolling forward the full top speed backward is the target, which brakes
            // hard; once stopped or reversing, only half of it.
            target = r->velocity.Dot(forward) > 0.0 ? -top : -top / 2;
            add_power_demand(r, 4, a);
        }
    } else {
        add_power_demand(r, 3, other ? a * 0.99f : a * 0.02f);
    }
    const double gain = a >= 0.0f ? engine_factor(r) * a : a;
    r->thrust = static_cast<float>((target - u) * gain * s);

    const bool fighter_like = r->definition && (r->definition->flags & DEF_FIGHTER_LIKE);
    // A fighter-like vehicle off the ground keeps its velocity and attitude here; only the thrust
    // value is stored.
    if (r->on_ground || !fighter_like) {
        r->velocity.Add(forward.Times(r->thrust * s));
        // In degrees per second, unlike the binary units that player_flight_controls stores in
        // this field. The conversion comes with the RotateZ calls below.
        r->yaw_rate_cmd = static_cast<float>(r->yaw_input * definition_value(r, &ObjectDefinition::yaw_rate) * 0.002);
        // Keeps a quarter of the last rate, so a steady input settles at 4/3 of the command.
        r->yaw_rate_smooth = r->yaw_rate_cmd + r->yaw_rate_smooth * 0.25;
        r->roll_rate_applied = r->roll_rate_smooth;
        r->pitch_rate_applied = r->pitch_rate_smooth;
        r->yaw_rate_applied = r->yaw_rate_smooth;
        if (fighter_like) {
            // The nose dips and rises as the speed changes, the body leans into a turn, the wheels roll.
            const double p = std::clamp((target - u) * s * 150.0, -1000.0, 800.0);
            // Only an other craft pitches with its change of speed. The limit of 1000 * 65536
            // units is about 5.5 degrees per frame.
            if (other) r->orientation.RotateY(binary_angle(p * 65536.0));
            const double lean =
                std::clamp(std::abs(static_cast<double>(target)) * 2.0 * s * r->yaw_rate_applied, -1000.0, 1000.0);
            r->orientation.RotateX(binary_angle(lean * 65536.0));
            const double ahead = r->velocity.Dot(forward);
            // Wheels are collected on first use. The mark is set even when no tyre was found, so
            // the model is not searched again every frame.
            if (!r->wheels[0].present) {
                int count = 0;
                collect_tire_tags(r->wheels, model_instance_get(r), count);
                r->wheels[0].present = 1;
            }
            for (WheelRecord& w : r->wheels)
                if (w.node) wheel_spin(&w, static_cast<float>(s * ahead), static_cast<float>(r->yaw_rate_applied));
            // The turn grows with forward speed: none at a standstill, the plain rate at a speed
            // of 10, and the opposite direction in reverse.
            r->orientation.RotateZ(binary_angle(s * UNITS_PER_DEGREE * r->yaw_rate_applied * ahead * 0.1));
        } else {
            // Anything not fighter-like can turn on the spot.
            r->orientation.RotateZ(binary_angle(s * UNITS_PER_DEGREE * r->yaw_rate_applied));
        }
    }
    orthonormalise(r);
}

void wheel_spin(WheelRecord* w, float distance, float steer)
{
    // The angle is kept in the record and the matrix rebuilt from it, so rounding in the matrix
    // does not build up.
    w->roll_angle += w->roll_rate * distance;
    Matrix& m = w->node->pivot_tm;
    // Saved before SetIdentity wipes it and written back at the end; otherwise the wheel would
    // jump to its parent's origin.
    const Vector at = m.GetTranslation();
    m.SetIdentity();
    // Only wheels with a positive z offset steer. Steering comes before the roll so that the wheel
    // spins about its already turned axle.
    if (at.z > 0.0f) m.RotateLocalY(steer);
    m.RotateLocalX(w->roll_angle);
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
}
