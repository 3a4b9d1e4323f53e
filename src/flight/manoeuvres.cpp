/*
 * Applies one slice of a simple manoeuvre to a craft by changing its attitude, velocity or working
 * position directly. Turns go into the object's orientation; the hover slide goes into
 * own_position, the working position shared with the frame update, so that must already belong to
 * this object. The take-off run is only started here and is counted down by the frame update.
 */
#include "flight/manoeuvres.h"

#include "commands/craft_orders.h"
#include "commands/object_queries.h"
#include "core/integer_math.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "flight/steering.h"
#include "world/fleet_records.h"
#include "world/script_interpreter.h"
#include "world/script_signals.h"

namespace {

constexpr std::uint32_t DEF_FLIES = 0x8;
constexpr std::int32_t TAKEOFF_RUN_MS = 4000;

Vector3d axis(const DynamicObject* o, int k)
{
    return matrix_column(o->orientation.rotation, k);
}

float rate(const DynamicObject* o, float ObjectDefinition::*field)
{
    return o->definition ? o->definition->*field : 0.0f;
}

// a + ms x 1310720 x c, the first part the sign of c times the base: the binary angle of a levelling turn.
std::uint32_t level_angle(int base, int ms, double c)
{
    // With a base of 20 << 16, 10 ms and c = 0.5 this is 1310720 + 6553600 = 7864320, about 0.66
    // degrees of a 2^32 full turn. A negative result wraps to the same turn the other way.
    const long double a = (c > 0.0 ? base : -base) + static_cast<long double>(ms) * 1310720.0L * c;
    return static_cast<std::uint32_t>(truncate_to_int(a));
}

} // namespace

void recover_forward(DynamicObject* o, int ms)
{
    const Vector3d forward = axis(o, 0);
    if (o->velocity.Dot(forward) > 0.0) return;
    turn_upright(o, ms);
    // Over 20 ms the velocity keeps 94 percent and gains 0.2 along the nose.
    o->velocity = o->velocity.Minus(o->velocity.Times(static_cast<float>(ms) * 0.003f));
    o->velocity.Add(forward.Times(static_cast<float>(ms) * 0.01f));
}

void take_off(DynamicObject* o)
{
    if (!o->region || !o->region->planet_surface || object_is_immobile(o) || !o->on_ground) return;
    // A running timer refuses a second call, so the jump velocity is set once per run.
    if (!o->definition || !(o->definition->flags & DEF_FLIES) || o->takeoff_timer_ms != 0) return;
    script_id_flags_clear(SCRIPT_FLAG_LANDED, object_id(o));
    o->takeoff_timer_ms = TAKEOFF_RUN_MS;
    o->on_ground = 0;
    o->velocity = o->orientation.RotateVector(Vector3d(1.0, 0.0, 2.0)).Times(o->radius);
    o->nav_mode = NAV_FOLLOW;
    if (is_fleet_record(o)) {
        engines_start(o);
        static_cast<ShipRecord*>(o)->hover_state = 1;
    }
}

void hover_step(DynamicObject* o, float dt)
{
    // The slide is a fifth of the speed, so a motionless craft stays in place.
    const double s = o->velocity.Length() * 0.2;
    Vector3d slide;
    int roll_sign = 0, pitch_sign = 0;
    switch (o->hover_command) {
    case 1: slide = Vector3d(-s, 0, 0), roll_sign = -1; break;
    case 2: slide = Vector3d(s, 0, 0), roll_sign = 1; break;
    case 3: slide = Vector3d(0, 0, s), pitch_sign = 1; break;
    case 4: slide = Vector3d(0, 0, -s), pitch_sign = -1; break;
    case 5: slide = Vector3d(-s, 0, 0); break;
    case 6: slide = Vector3d(s, 0, 0); break;
    case 7: slide = Vector3d(0, 0, s); break;
    case 8: slide = Vector3d(0, 0, -s); break;
    case 9: roll_sign = 1; break;
    default: break;
    }
    if (slide.x != 0.0 || slide.y != 0.0 || slide.z != 0.0)
        own_position.Add(o->orientation.RotateVector(slide).Times(dt));
    if (roll_sign != 0)
        o->orientation.RotateX(eased_turn_angle(smooth_turn_rate(
            o, 100, roll_sign, &o->roll_turn, rate(o, &ObjectDefinition::roll_rate), dt, 75.0f, 2)));
    if (pitch_sign != 0)
        o->orientation.RotateY(eased_turn_angle(smooth_turn_rate(
            o, 100, pitch_sign, &o->pitch_turn, rate(o, &ObjectDefinition::pitch_rate), dt, 75.0f, 2)));
}

void level_attitude(DynamicObject* o, int ms)
{
    const Vector3d forward = axis(o, 0);
    if (forward.z > 0.001 || forward.z < -0.001) {
        const std::uint32_t a = level_angle(20 << 16, ms, forward.z);
        // With the third axis pointing down the craft is inverted, and the same pitch would move
        // the nose away from level.
        o->orientation.RotateY(axis(o, 2).z < 0.0 ? a : 0u - a);
    }
    const Vector3d left = axis(o, 1);
    // Zero is skipped because level_angle would still return minus its base.
    if (left.z != 0.0) o->orientation.RotateX(level_angle(10 << 16, ms, left.z));
    if (!is_fleet_record(o) || static_cast<ShipRecord*>(o)->hover_state != 0) o->velocity.Scale(0.5f);
}
