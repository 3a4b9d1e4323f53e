/*
 * Steers an object round something it ran into and later returns it to normal flight.
 * start_collision_avoidance picks either a sideways turn or a two-point path and records the
 * choice in nav_mode, with avoid_timer_ms as the time left. It reads the shared contact_point, so
 * it must run while that still describes this contact. update_collision_avoidance then counts the
 * timer down by frame_ms and probes both sides before ending the manoeuvre.
 */
#include "dynamics/collision_avoidance.h"

#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/vector3d.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_geometry.h"
#include "flight/orders.h"
#include "world/placement.h"
#include "world/region_lists.h"

namespace {

constexpr std::int32_t manoeuvre_ms = 5000;
constexpr std::uint32_t definition_turns_aside = 0x8; // definition flag: avoid by a sideways turn

// Turn directions 1..4 of avoid_direction.
const Vector3d turn_directions[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};

// The turn away from a contact in direction (a, b) of the horizontal plane; 0 for none.
int turn_direction(double a, double b)
{
    if (a == 0.0 && b == 0.0) return 0;
    if (b == 0.0) return (game_rand() & 1) ? 2 : 4;
    if (a == 0.0) return (game_rand() & 1) ? 1 : 3;
    if (a > 0.0 && b > 0.0) return a > b ? 2 : 1;
    if (a < 0.0 && b > 0.0) return -a > b ? 2 : 3;
    if (a > 0.0) return -b < a ? 4 : 1;
    return -b < -a ? 4 : 3;
}

// Something of the region lies within ten radii on that side of the object.
bool side_blocked(DynamicObject* object, double side)
{
    MovingObject probe;
    probe.flags = OBJECT_SHOT;
    probe.radius = object->radius;
    probe.sweep_start = object->position;
    probe.previous_position =
        object->position.Plus(matrix_column(object->orientation.rotation, 1).Times(static_cast<float>(side * 10.0 * object->radius)));
    Region* region = object->region;
    if (!region) return false;
    for (DynamicObject* other = region->objects; other; other = next_dynamic(other)) {
        if (other == object) continue;
        if (sweep_test_object(other, &probe, other->sweep_start, 1, true, 1.5f * object->radius)) return true;
    }
    return false;
}

} // namespace

void start_collision_avoidance(DynamicObject* a, WorldObject* obstacle)
{
    Vector3d lo;
    Vector3d hi;
    const bool has_box = object_model_bounds(obstacle, lo, hi);
    if (!has_box || (a->definition && (a->definition->flags & definition_turns_aside))) {
        const Vector3d d = contact_point.Minus(a->position).Normalized();
        const int direction = turn_direction(d.x, d.y);
        // With no horizontal direction to the contact, the earlier avoid_direction stays in force.
        if (direction) a->avoid_direction = turn_directions[direction];
        a->avoid_timer_ms = manoeuvre_ms;
        a->nav_mode = NAV_AVOID_COLLISION_TURN;
        return;
    }

    clear_avoid_path(a);
    a->avoid_timer_ms = manoeuvre_ms;
    a->nav_mode = NAV_AVOID_FOLLOW;
    // The corners of the obstacle's box at its lower z, spread about its place for the avoider's size.
    const double scale = 2.0 * a->radius / obstacle->radius + 1.0;
    const double corners[4][2] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    Vector3d points[4];
    int nearest = 0;
    double nearest_distance = 0.0;
    for (int i = 0; i < 4; ++i) {
        // For an avoider of radius 50 and an obstacle of radius 100 the scale is 2 * 50 / 100 + 1
        // = 2, so the corners lie twice as far out.
        const Vector3d corner(corners[i][0] * scale, corners[i][1] * scale, lo.z * scale);
        points[i] = obstacle->position.Plus(obstacle->orientation.RotateVector(corner));
        const Vector3d to = points[i].Minus(a->position);
        // Squared distances order the corners just as well, without a root.
        const double distance = to.Dot(to);
        if (i == 0 || distance < nearest_distance) {
            nearest = i;
            nearest_distance = distance;
        }
    }
    add_avoid_point(a, points[nearest], 0);
    // The corners are listed in order round the box, so the next index is a neighbour along one
    // edge; the remainder wraps 3 to 0.
    add_avoid_point(a, points[(nearest + 1) % 4], 1);
}

void update_collision_avoidance(DynamicObject* a)
{
    if (a->avoid_timer_ms != 0) {
        a->avoid_timer_ms -= frame_ms;
        if (a->avoid_timer_ms > 0) return;
        a->avoid_timer_ms = 0;
        // A draw of 730 gives 230 + 1000 = 1230 ms more before the sides are probed again.
        if (side_blocked(a, 1.0) || side_blocked(a, -1.0)) a->avoid_timer_ms = game_rand() % 500 + 1000;
    }
    // A call with the timer already at 0 ends here too; persons keep their nav_mode.
    if (a->avoid_timer_ms == 0 && !object_is_person(a)) a->nav_mode = NAV_FOLLOW;
}
