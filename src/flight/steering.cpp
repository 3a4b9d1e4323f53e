/*
 * Turns a craft toward its steer point, one frame at a time. steer_craft derives steer_direction
 * from the shared steer_point and own_position, which must already belong to this object, and then
 * runs either the fixed orbit or the manoeuvre named by nav_mode. The manoeuvres form a state
 * machine kept in nav_mode: following hands over to roll, pitch or yaw alignment when the point
 * lies far off the nose, and these hand back once the error is small. Each turn passes through
 * smooth_turn_rate, which limits it and eases it in over several frames.
 */
#include "flight/steering.h"

#include "core/angles.h"
#include "core/integer_math.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/orders.h"
#include "flight/craft_movement.h"
#include "core/transform.h"
#include "core/vector3d.h"
#include "flight/view_sequences.h"
#include "world/fleet_records.h"

#include <algorithm>

const Vector3d world_up(0.0, 0.0, 1.0);
const Vector3d world_y_axis(0.0, 1.0, 0.0);

namespace {

constexpr std::uint32_t DEF_FLIES = 0x8;
constexpr std::uint8_t STATUS_THRUST_SPENT = 0x10;
constexpr int KIND_PERSONNEL_CARRIER = 19;
constexpr int KIND_SHUTTLE = 20;
// One degree in the binary angles of the rotation calls, where a full turn is 2^32: 2^32 / 360 is
// about 11930464.
constexpr float BINARY_PER_DEGREE = 11930464.0f;

bool flies(const DynamicObject* o)
{
    return o->definition && (o->definition->flags & DEF_FLIES);
}

bool in_planet_region(const DynamicObject* o)
{
    return o->region && o->region->planet_surface != 0;
}

// Column 0 is the forward axis, 1 the left and 2 the up axis, as navigation_step stores them in
// Axes.
Vector3d axis(const DynamicObject* o, int k)
{
    return matrix_column(o->orientation.rotation, k);
}

// The angle between two directions for the steering: parallel and exactly opposite vectors both give 0
// with sign 0 (the caller tells the opposite case by its own dot product).
int steer_angle(int& sign, const Vector3d& a, const Vector3d& b, const Vector3d& reference)
{
    // Callers must not read 0 as "on target" by itself: a point straight behind gives 0 too, which
    // is why they carry the behind flag along.
    const int angle = angle_between(sign, a, b, reference);
    return sign == 0 ? 0 : angle;
}

// Without a definition the rate is 0. smooth_turn_rate then allows no new demand, and the
// remaining turn fades out.
float rate(const DynamicObject* o, float ObjectDefinition::*field)
{
    return o->definition ? o->definition->*field : 0.0f;
}

// The eased turn is kept in the object's yaw_turn between frames. Pitch and roll have fields of
// their own, so the three axes ease independently.
void yaw(DynamicObject* o, int angle, int sign, float dt, float cap, int divisor)
{
    o->orientation.RotateZ(
        eased_turn_angle(smooth_turn_rate(o, angle, sign, &o->yaw_turn, rate(o, &ObjectDefinition::yaw_rate), dt, cap,
                                          divisor)));
}

void pitch(DynamicObject* o, int angle, int sign, float dt, float cap, int divisor)
{
    o->orientation.RotateY(eased_turn_angle(
        smooth_turn_rate(o, angle, sign, &o->pitch_turn, rate(o, &ObjectDefinition::pitch_rate), dt, cap, divisor)));
}

void roll(DynamicObject* o, int angle, int sign, float dt)
{
    o->orientation.RotateX(eased_turn_angle(
        smooth_turn_rate(o, angle, sign, &o->roll_turn, rate(o, &ObjectDefinition::roll_rate), dt, 75.0f, 2)));
}

// Rolls so that the left axis lies across v (world up, or the up axis of what the craft keeps close to).
void level_roll_against(DynamicObject* o, const Vector3d& v, const Vector3d& forward, const Vector3d& left, float dt)
{
    // v is a cross product and vanishes when the nose points along the reference up axis. There is
    // no level to roll to in that case, and a zero vector has no direction to normalize.
    if (v.x == 0.0 && v.y == 0.0 && v.z == 0.0) return;
    int sign;
    const int angle = steer_angle(sign, v.Normalized(), left, forward);
    roll(o, angle, sign, dt);
}

// Objects that never pitch or roll into a turn: whatever does not fly, personnel carriers, and shuttles
// over a planet unless they are leaving it.
bool align_excluded(const DynamicObject* o)
{
    if (!flies(o)) return true;
    const int kind = o->definition->kind;
    if (kind == KIND_PERSONNEL_CARRIER) return true;
    return kind == KIND_SHUTTLE && o->action != ACTION_LEAVE_PLANET && in_planet_region(o);
}

bool roll_faster_than_yaw(const DynamicObject* o)
{
    return rate(o, &ObjectDefinition::roll_rate) > rate(o, &ObjectDefinition::yaw_rate);
}

// The local up component of the direction.
double local_up(const DynamicObject* o, const Vector3d& d)
{
    return o->orientation.InverseRotateVector(d).z;
}

// The object's forward, left and up axes as they were at the start of the step. Turns made within
// the step do not change them, so several turns in one frame are measured from the same attitude.
struct Axes {
    Vector3d f, l, u;
};

// Rolls until the point lies in the plane of the nose and the up axis, so that a pure pitch can
// bring the nose onto it. With the nose along x and the point straight above, the cross product is
// the left axis itself and no roll is left to do.
void roll_align(DynamicObject* o, const Axes& a, const Vector3d& d, bool behind, float dt)
{
    if (align_excluded(o)) {
        o->nav_mode = NAV_YAW_ALIGN;
        return;
    }
    int sign;
    const int angle = steer_angle(sign, d.Cross(a.f).Normalized(), a.l, a.f);
    const int threshold = rate(o, &ObjectDefinition::roll_rate) > 20.0f ? 16 : 32;
    bool aligned = angle <= threshold;
    if (!aligned) {
        // Over a planet an inverted craft with the point behind it counts as aligned, so it does
        // not roll any further for this turn.
        if (in_planet_region(o) && behind && a.u.z < 0.0)
            aligned = true;
        else
            roll(o, angle, sign, dt);
    }
    // pitch_align calls this function as well to keep correcting the roll, and the mode must not
    // change then. Hence the test for the roll mode.
    if (aligned && o->nav_mode == NAV_ROLL_ALIGN) o->nav_mode = NAV_PITCH_ALIGN;
}

void pitch_align(DynamicObject* o, const Axes& a, const Vector3d& d, bool behind, float dt)
{
    if (align_excluded(o)) {
        o->nav_mode = NAV_YAW_ALIGN;
        return;
    }
    int angle, sign;
    // With the point behind, a fixed large angle and a fixed sign keep the pull in one direction.
    // A measured sign could flip near the opposite point and make the craft hesitate.
    if (behind) {
        // An up axis below -0.5 means tilted more than 120 degrees from upright. The craft also
        // rolls back toward level while it pulls round.
        if (in_planet_region(o) && a.u.z < -0.5) level_roll_against(o, world_up.Cross(a.f), a.f, a.l, dt);
        angle = 2048;
        sign = 1;
    } else {
        angle = steer_angle(sign, d.Cross(a.l).Normalized(), a.u, a.l);
    }
    if (angle > 16) {
        pitch(o, angle, sign, dt, 180.0f, 3);
        roll_align(o, a, d, behind, dt);
    } else {
        o->nav_mode = NAV_FOLLOW;
    }
}

// Turns flat toward the point and loses speed while doing so. A flying craft with the point behind
// it may pass on to pitch alignment when the point is also well above or below.
void yaw_align(DynamicObject* o, const Axes& a, const Vector3d& d, bool behind, float dt)
{
    int angle, sign;
    if (behind) {
        angle = 2048;
        sign = 1;
    } else {
        angle = steer_angle(sign, a.u.Cross(d).Normalized(), a.l, a.u);
    }
    const int threshold = rate(o, &ObjectDefinition::yaw_rate) > 20.0f ? 10 : 20;
    if (angle <= threshold) {
        o->nav_mode = NAV_FOLLOW;
        return;
    }
    yaw(o, angle, sign, dt, 75.0f, 2);
    // The share of velocity lost this frame: over a planet with dt 0.1 it is 3.5 percent,
    // elsewhere 1.5 percent.
    const float brake = dt * (in_planet_region(o) ? 0.35f : 0.15f);
    o->velocity = o->velocity.Minus(o->velocity.Times(brake));
    if (!flies(o) || !behind) return;
    int pitch_sign;
    if (steer_angle(pitch_sign, d.Cross(a.l).Normalized(), a.u, a.l) <= 40) return;
    // A craft that is nearly upside down over a planet goes back to following, where the roll is
    // levelled, instead of pitching.
    if (in_planet_region(o) && a.u.z < -0.5) {
        o->nav_mode = NAV_FOLLOW;
        return;
    }
    const int kind = o->definition->kind;
    // These keep turning flat. For personnel carriers, and for shuttles over a planet, pitch_align
    // would send them straight back to yaw alignment.
    if (o->action == ACTION_LAND || kind == KIND_PERSONNEL_CARRIER ||
        (kind == KIND_SHUTTLE && o->action != ACTION_LEAVE_PLANET))
        return;
    o->nav_mode = NAV_PITCH_ALIGN;
}

void avoid_collision(DynamicObject* o, const Axes& a, float dt)
{
    // turn_upright takes whole milliseconds: a dt of 0.5 becomes 500.
    turn_upright(o, truncate_to_int(static_cast<long double>(dt * 1000.0f)));
    int sign;
    const int angle = steer_angle(sign, a.u.Cross(o->avoid_vector).Normalized(), a.l, a.u);
    const int threshold = rate(o, &ObjectDefinition::yaw_rate) > 20.0f ? 8 : 20;
    if (angle > threshold)
        yaw(o, angle, sign, dt, 75.0f, 2);
    else
        o->nav_mode = NAV_AVOID_COLLISION;
}

// FOLLOW and AVOID FOLLOW: turn toward the point while it lies ahead, hand over to the alignment
// manoeuvres when it lies far off the nose, and keep the wings level.
void follow(DynamicObject* o, const Axes& a, const Vector3d& d, int angle, bool behind, float dt)
{
    // Whatever does not fly steers by yaw alone and leaves before any pitch or roll is applied.
    const bool flying = flies(o);
    if (angle != 0 && !flying) {
        int yaw_angle, sign;
        if (behind) {
            yaw_angle = 2048;
            // The measured angle is unreliable behind the craft, so the side is taken from the
            // left axis and the angle set large enough to demand a strong turn.
            sign = d.Dot(a.l) < 0.0 ? 1 : -1;
        } else {
            yaw_angle = steer_angle(sign, a.u.Cross(d).Normalized(), a.l, a.u);
        }
        const int threshold = rate(o, &ObjectDefinition::yaw_rate) > 20.0f ? 8 : 20;
        if (yaw_angle > threshold) yaw(o, yaw_angle, sign, dt, 75.0f, 2);
        return;
    }
    if (angle != 0) {
        if (behind) {
            o->nav_mode = NAV_YAW_ALIGN;
            if (roll_faster_than_yaw(o) && o->action != ACTION_LAND) o->nav_mode = NAV_ROLL_ALIGN;
            return;
        }
        // Near the nose, pitch and yaw work together with a small cap and a large divisor, which
        // makes the correction gentle. From 640 up an alignment manoeuvre takes over.
        if (angle < 640) {
            int sign;
            const int pitch_angle = steer_angle(sign, d.Cross(a.l).Normalized(), a.u, a.l);
            pitch(o, pitch_angle, sign, dt, 15.0f, 4);
            const int yaw_angle = steer_angle(sign, a.u.Cross(d).Normalized(), a.l, a.u);
            yaw(o, yaw_angle, sign, dt, 15.0f, 4);
        } else {
            o->nav_mode = NAV_YAW_ALIGN;
            // The later assignment wins: yaw is the default, pitch replaces it in space for a
            // point well above the craft, and roll replaces both when the craft rolls faster than
            // it yaws and is not landing.
            if (!in_planet_region(o) && local_up(o, d) > 0.6) o->nav_mode = NAV_PITCH_ALIGN;
            if (roll_faster_than_yaw(o) && o->action != ACTION_LAND) o->nav_mode = NAV_ROLL_ALIGN;
        }
    } else if (behind) {
        // Exactly opposite the nose.
        o->nav_mode = NAV_YAW_ALIGN;
        if (flying && !in_planet_region(o)) {
            if (local_up(o, d) > 0.6) o->nav_mode = NAV_PITCH_ALIGN;
            if (roll_faster_than_yaw(o)) o->nav_mode = NAV_ROLL_ALIGN;
        }
    }
    if (!flying) return;

    // The cross product is the direction the left axis should take for level wings. World up is
    // the default; a near escorted object, or else a near goal, supplies its own up axis so that
    // the craft matches its attitude.
    Vector3d v = world_up.Cross(a.f);
    if (o->escorted && o->goal_distance < 1000.0f) {
        v = matrix_column(o->escorted->orientation.rotation, 2).Cross(a.f);
    } else if (WorldObject* goal = navigation_goal(o); goal && o->goal_distance < 500.0f) {
        v = matrix_column(goal->orientation.rotation, 2).Cross(a.f);
    }
    level_roll_against(o, v, a.f, a.l, dt);
}

// AVOID FOLLOW walks its path: the next point farther than five radii becomes the steer point.
void follow_avoid_path(DynamicObject* o)
{
    if (!o->pa || o->pa_index < 0 || o->pa_index >= o->pa_count) {
        o->nav_mode = NAV_FOLLOW;
        return;
    }
    const Vector3d& p = o->pa[o->pa_index].position;
    // With a radius of 20 the point is held until the craft is within 100 of it.
    if (p.Minus(own_position).Length() > 5.0 * o->radius) {
        steer_point = p;
        return;
    }
    // Moves on by one point per call. The direction for this frame was computed before the call,
    // so a new steer point does not affect the current turn.
    if (++o->pa_index >= o->pa_count)
        o->nav_mode = NAV_FOLLOW;
    else
        steer_point = o->pa[o->pa_index].position;
}

void navigation_step(DynamicObject* o, float dt)
{
    const Axes a{axis(o, 0), axis(o, 1), axis(o, 2)};
    const Vector3d d = steer_direction;
    if (o->nav_mode == NAV_AVOID_FOLLOW) follow_avoid_path(o);
    int sign;
    // An angle of 0 with behind set is the point exactly opposite the nose, which follow handles
    // as a case of its own.
    const int angle = steer_angle(sign, a.f, d, a.u);
    const bool behind = d.Dot(a.f) < 0.0;

    switch (o->nav_mode) {
    case NAV_FOLLOW:
    case NAV_AVOID_FOLLOW:
        follow(o, a, d, angle, behind, dt);
        break;
    case NAV_PITCH_ALIGN:
        pitch_align(o, a, d, behind, dt);
        break;
    case NAV_ROLL_ALIGN:
        roll_align(o, a, d, behind, dt);
        break;
    case NAV_YAW_ALIGN:
        yaw_align(o, a, d, behind, dt);
        break;
    case NAV_AVOID_COLLISION:
    case NAV_AVOID_COLLISION_TURN:
        avoid_collision(o, a, dt);
        break;
    default:
        break;
    }
}

void set_axis(Transform& t, int k, const Vector3d& v)
{
    t.rotation[0][k] = static_cast<float>(v.x);
    t.rotation[1][k] = static_cast<float>(v.y);
    t.rotation[2][k] = static_cast<float>(v.z);
}

// A fixed orbit: the craft is carried round its centre at the orbit's radius, at its thrust as the speed.
void fixed_orbit(DynamicObject* o, float dt)
{
    // The centre is gone: the craft is halted and leaves the orbit mode.
    if (!o->orbit_center) {
        order_halt(o);
        o->nav_mode = NAV_NONE;
        return;
    }
    const Vector3d centre = o->orbit_center->position;
    const Vector3d inward = centre.Minus(own_position).Normalized();
    // The orientation is rebuilt from the centre each frame, with the nose along the path and the
    // up axis toward the centre. Attitude and spin are therefore applied afresh below and do not
    // pile up in the matrix.
    const Vector3d tangent = world_up.Cross(inward);
    set_axis(o->orientation, 0, tangent);
    set_axis(o->orientation, 1, world_up);
    set_axis(o->orientation, 2, inward);
    // set_axis writes the matrix directly and does not touch this mark, so it is set by hand.
    o->orientation.changed = 1;

    const Vector3d before = own_position;
    // Positive when too far out. The share dt of the error is corrected per frame: 100 too far
    // with dt 0.05 moves the craft 5 inward, so it drifts onto the radius without a jump.
    const double off = own_position.Minus(centre).Length() - o->orbit_radius;
    own_position = own_position.Plus(inward.Times(static_cast<float>(off * dt)));
    own_position = own_position.Plus(tangent.Times(o->thrust * dt));
    // Taken from the distance really covered, so it includes the correction of the radius as well
    // as the orbital speed.
    vec3_div_scalar(o->velocity, own_position.Minus(before), dt);

    if (o->orbit_attitude[0] != 0) o->orientation.RotateX(static_cast<std::uint32_t>(o->orbit_attitude[0]) << 16);
    if (o->orbit_attitude[1] != 0) o->orientation.RotateY(static_cast<std::uint32_t>(o->orbit_attitude[1]) << 16);
    if (o->definition) {
        for (int k = 0; k < 3; ++k) {
            const std::int32_t spin = o->definition->spin_rates[k];
            if (spin == 0) continue;
            const std::int32_t step = truncate_to_int(static_cast<long double>(static_cast<float>(spin) * dt * 10.0f));
            // Added as unsigned so that the sum may wrap. The shift by 16 below keeps just the low
            // 16 bits, where 65536 is a full turn, so wrapping does not disturb the angle.
            o->spin_angles[k] = static_cast<std::int32_t>(static_cast<std::uint32_t>(o->spin_angles[k]) +
                                                          static_cast<std::uint32_t>(step));
            const std::uint32_t angle = static_cast<std::uint32_t>(o->spin_angles[k]) << 16;
            if (k == 0)
                o->orientation.RotateX(angle);
            else if (k == 1)
                o->orientation.RotateY(angle);
            else
                o->orientation.RotateZ(angle);
        }
    }
    // The thrust is the orbital speed: it survives the end of the frame.
    o->status_flags &= static_cast<std::uint8_t>(~STATUS_THRUST_SPENT);
}

} // namespace

// The value goes through a signed integer first, so a negative turn wraps to the matching angle
// below a full turn: -11930464 becomes 4283036832, one degree the other way.
std::uint32_t eased_turn_angle(float turn)
{
    return static_cast<std::uint32_t>(truncate_to_int(static_cast<long double>(turn)));
}

// The demand in degrees for this frame is angle * dt / divisor, limited by cap and by the craft's
// performance. The stored turn then moves a quarter of the way to it. For angle 600, divisor 2 and
// dt 0.05 the demand is 15 degrees; a performance of 50 at full power allows 2.5, and a turn
// starting from 0 reaches 0.625 degrees in the first call.
float smooth_turn_rate(DynamicObject* o, int angle, int sign, float* turn, float performance, float dt, float cap,
                       int divisor)
{
    const int s = sign < 0 ? -angle : angle;
    float demand = static_cast<float>(s) * dt / static_cast<float>(divisor);
    // With engines and tow speed both at 100 percent the factor is 12500 / 12500, the full rate.
    // With either at 0 it is 2500 / 12500, so a fifth of the turning ability remains.
    const std::int32_t limit = muldiv_saturating(truncate_to_int(static_cast<long double>(performance)),
                                                 engines_percent(o) * tow_speed_percent(o) + 2500, 12500);
    const float most = static_cast<float>(limit) * dt;
    // A cap of 0 means no cap of its own; the performance limit holds in either case.
    if (cap == 0.0f || cap > most) cap = most;
    demand = std::clamp(demand, -cap, cap);
    *turn = *turn + (demand * BINARY_PER_DEGREE - *turn) * 0.25f;
    return *turn;
}

void steer_craft(DynamicObject* o, float dt)
{
    if (o->life_state != LIFE_ACTIVE) return;
    if (o->nav_mode >= NAV_BEACHED && o->nav_mode <= NAV_ON_SEABED) return;
    // While a view sequence runs, in phases other than 0 and 5, the player's object is not steered
    // from here.
    if (player_object && static_cast<DynamicObject*>(player_object) == o && view_sequence_phase != 0 &&
        view_sequence_phase != 5)
        return;
    // Must come before the manoeuvres, which read the direction from this shared variable.
    steer_direction = steer_point.Minus(own_position).Normalized();
    if (o->nav_mode == NAV_FIXED_ORBIT)
        fixed_orbit(o, dt);
    else
        navigation_step(o, dt);
}
