#include "tools/onfoot/plain_walker.h"

#include "core/matrix.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "onfoot/person_actions.h"
#include "hud/personnel_screen.h"
#include "onfoot/person_combat.h"

namespace {

constexpr double AIM_TRACE_LENGTH = 100.0;
constexpr double POST_REACH = 0.5;
constexpr std::uint8_t THRUST_SPENT = 0x10;

void face_steer_point(DynamicObject* person)
{
    if (!steer_point_valid) return;
    Vector3d d = steer_point.Minus(person->position);
    d.z = 0.0;
    if (d.Length() <= 0.0) return;
    matrix_from_direction(person->orientation, d);
}

// A person off the ground keeps falling.
void halt_on_ground(DynamicObject* person)
{
    person->velocity = Vector3d(0.0, 0.0, person->on_ground ? 0.0 : person->velocity.z);
}

void plain_combat_step(DynamicObject* person, WorldObject* goal)
{
    halt_on_ground(person);
    // A person sent to a post walks to its slot and stands there facing where the slot faces.
    if (goal && goal == person->route_step && person->post_slot >= 0) {
        const Vector3d slot = goal->position.Plus(goal->orientation.RotateVector(person->aim_offset));
        Vector3d d = slot.Minus(person->position);
        d.z = 0.0;
        if (d.Length() < POST_REACH) {
            Vector3d facing = goal->orientation.RotateVector(person->post_facing.Minus(person->aim_offset));
            facing.z = 0.0;
            if (facing.Length() > 0.0) matrix_from_direction(person->orientation, facing);
            person->thrust = 0.0f;
            return;
        }
        steer_point = slot;
        steer_point_valid = 1;
    }
    face_steer_point(person);
    // The movement step adds the thrust along the forward axis; a thrust set here survives the frame.
    person->thrust = plain_walk_speed;
    person->status_flags &= static_cast<std::uint8_t>(~THRUST_SPENT);
}

void plain_stop(DynamicObject* person, WorldObject*, int)
{
    person->thrust = 0.0f;
    halt_on_ground(person);
}

WorldObject* plain_aim_trace(DynamicObject* person)
{
    person->aim_point = person->position.Plus(matrix_column(person->orientation.rotation, 0).Times(AIM_TRACE_LENGTH));
    return nullptr;
}

} // namespace

WalkServices plain_walk_services()
{
    return {plain_combat_step, face_steer_point, plain_stop, plain_aim_trace, set_stance, fp_current_weapon};
}
