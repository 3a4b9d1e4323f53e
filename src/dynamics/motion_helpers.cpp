/*
 * Carries out single-object steps of a frame update: turning an orientation by a capped angle,
 * integrating a tumble, publishing the new position, choosing what to steer at and switching cloak
 * states. Movement runs through work_position: commit_position and apply_spin hand it to
 * set_object_position, which keeps the object, its transform and its contact entry in step.
 * goal_point builds on navigation_goal, which also writes route_step, waypoint_region and
 * destination_region, so asking for a goal is not a pure query. The work values are shared
 * globals, so one object's update must end before the next begins.
 */
#include "terrain/mission_zones.h"
#include "dynamics/motion_helpers.h"
#include "onfoot/person_combat.h"

#include "dynamics/object_release.h"
#include "core/debug_log.h"
#include "core/game_random.h"
#include "core/integer_math.h"
#include "core/render_switches.h"
#include "core/start_switches.h"
#include "data/connect.h"
#include "data/routes.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "crew/craft_status.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "dynamics/model_geometry.h"
#include "dynamics/model_tags.h"
#include "dynamics/orders.h"
#include "hud/contact_list.h"
#include "models/model_node.h"
#include "core/transform.h"
#include "core/vector3d.h"
#include "crew/craft_readiness.h"
#include "flight/view_sequences.h"
#include "onfoot/person_actions.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/placement.h"
#include "world/waypoints.h"

#include <algorithm>
#include <cmath>

Vector3d work_position;
Vector3d work_steer_point;
std::uint8_t work_steer_valid = 0;
Vector3d work_goal_point;
Vector3d steer_direction;
std::uint8_t engage_request = 0;

namespace {

constexpr int KIND_FIGHTER = 22;
constexpr std::uint32_t DEFINITION_MAY_LAND = 0x8;
constexpr std::uint32_t DEFINITION_HAS_ENGINES = 0x80;
constexpr std::uint8_t CLOAK_EFFECT_STARTED = 0x20;
constexpr const char* CLOAK_TEXTURE = "particle_silver.tga";

bool is_person(const DynamicObject* o)
{
    return o->definition && definition_is_person(o->definition);
}

Vector3d up_axis(const WorldObject* o)
{
    return matrix_column(o->orientation.rotation, 2);
}

// Writes the three numbers only; a caller that turns an existing orientation has to set `changed`
// itself, as turn_toward does.
void set_column(Transform& t, int k, const Vector3d& v)
{
    t.rotation[0][k] = static_cast<float>(v.x);
    t.rotation[1][k] = static_cast<float>(v.y);
    t.rotation[2][k] = static_cast<float>(v.z);
}

// A binary angle of n steps of 65536 units (a full turn is 65536 steps).
std::uint32_t steps_to_angle(std::int64_t n)
{
    // Shifting as unsigned keeps negative steps well defined: -1 becomes 0xFFFF0000, a full turn
    // less one step, and 16384 becomes 0x40000000, a quarter turn.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(n) << 16);
}

// The object can only be steered by its crew: it halts and is marked recalled.
WorldObject* recall(DynamicObject* o)
{
    order_halt(o);
    o->flags |= OBJECT_RECALLED;
    // Clearing the destination keeps the next navigation_goal call out of its destination branch.
    // The null result lets that function pass the halt on in one statement.
    o->destination_region = -1;
    return nullptr;
}

WorldObject* cache_step(DynamicObject* o, WorldObject* step)
{
    o->route_step = step;
    return step;
}

// The world object through which a planet surface is entered from its parent region.
WorldObject* entry_object(const Region* planet)
{
    return planet->gate_entry ? planet->gate_entry->object : nullptr;
}

WorldObject* first_content_object(const Region* region)
{
    return region->content_count > 0 && region->contents ? region->contents[0].object : nullptr;
}

// Kinds that aim above the goal's position when asked to.
bool aims_raised(int kind)
{
    switch (kind) {
    case 2:
    case 3:
    case 14:
    case 17:
    case 18:
    case 25:
    case 27:
    case 28:
    case 32:
    case 33:
        return true;
    default:
        return false;
    }
}

ShipRecord* fleet_record_of(const DynamicObject* o)
{
    return o->fleet_slot >= 0 && o->fleet_slot < FLEET_RECORD_COUNT ? &fleet_records[o->fleet_slot] : nullptr;
}

bool is_player(const DynamicObject* o)
{
    return player_object && static_cast<const DynamicObject*>(player_object) == o;
}

bool is_towed(const DynamicObject* o)
{
    // Both ends must agree: a towed_by that points at an object now towing something else, or
    // nothing, does not count.
    return o->towed_by && object_is_towing(o->towed_by) && as_dynamic(o->towed_by)->towed == o;
}

bool cloak_effect_shown(const DynamicObject* o)
{
    return render_switches[SWITCH_CLOAK_FX] && (render_switches[SWITCH_NON_PLAYER_FX] || is_player(o));
}

} // namespace

void jink(WorldObject* object)
{
    if (!jink_enabled) return;
    DynamicObject* o = as_dynamic(object);
    if (!o || !o->definition || o->definition->kind != KIND_FIGHTER) return;
    if (o->jink_ms != 0 || o->action == ACTION_HALT || o->action == ACTION_LAND) return;
    // A remainder of 250 gives a jink of 750 ms; the longest is 1499 ms. The kind runs from 1 to
    // 10, apart from the 0 a new object starts with.
    o->jink_ms = 500 + game_rand() % 1000;
    o->jink_kind = static_cast<std::uint8_t>(1 + game_rand() % 10);
    if (debug_level > 1) debug_printf("%s performing jink\n", object_name(o));
}

int turn_toward(DynamicObject* o, int selector, const Vector3d& d, const Vector3d& a, float rate, int largest,
                bool force, Vector3d* v)
{
    const Vector3d local = o->orientation.InverseRotateVector(d);
    const double side = selector == 1 ? local.x : selector == 2 ? local.y : local.z;
    const bool ahead = side >= 0.0;

    const Vector3d axis = d.Cross(a);
    const double length = axis.Length();
    // For unit vectors the cross product's length is the sine of the angle between them, so the
    // step shrinks as they line up and the approach is damped. With rate 320 a right angle gives
    // 320 steps, about 1.76 degrees, and 30 degrees gives about 160.
    int step = length == 0.0 ? 16 : truncate_to_int(static_cast<long double>(length) * rate);
    bool reverse = false;
    if (!ahead) {
        if (!force) {
            if (step < 0) step = 16;
        } else {
            reverse = true;
        }
    }
    // The cap works on the positive size and the sign is added afterwards; a step already negated
    // would pass this limit at any size.
    step = std::min(step, largest);
    if (step == 0) return 0;
    if (reverse) step = -step;

    const Vector3d n = axis.Normalized();
    Transform turn;
    turn.SetAxisAngle(n.x, n.y, n.z, steps_to_angle(step));
    // The axis d x a carries d toward a, so v takes the rotation directly, while the object's
    // columns take its inverse, which brings a toward d.
    if (v) {
        *v = turn.RotateVector(*v);
    } else if (turn.changed) {
        for (int k = 0; k < 3; ++k)
            set_column(o->orientation, k, turn.InverseRotateVector(matrix_column(o->orientation.rotation, k)));
        // commit_position re-orthonormalises only when this mark is set; without it the rounding
        // of many small turns would build up in the columns.
        o->orientation.changed = 1;
    }
    return step;
}

void turn_upright(DynamicObject* o, int frame_ms)
{
    // The rate follows the frame time, so the turning speed does not depend on the frame rate: 16
    // ms allows at most 320 steps. The cap of 8192 steps, an eighth of a turn, matters only for
    // frames longer than about 409 ms.
    turn_toward(o, 3, Vector3d(0, 0, 1), up_axis(o), static_cast<float>(frame_ms * 20), 8192, false, nullptr);
}

void matrix_from_direction(Transform& rotation, const Vector3d& direction)
{
    const Vector3d first = direction.Normalized();
    Vector3d c0 = first, c1, c2;
    if (std::fabs(first.Dot(Vector3d(0, 0, 1))) >= 0.99) {
        // Straight up or down: a fixed frame. Its third column is c0 x c1 like the general case's, so
        // the frame is a rotation (not a mirror) and re-orthonormalising leaves it as it is.
        const double s = first.z > 0 ? 1.0 : -1.0;
        c0 = Vector3d(0, 0, s);
        c1 = Vector3d(0, 1, 0);
        c2 = Vector3d(-s, 0, 0);
    } else {
        // World up crossed with the direction is level, so the second column never tilts.
        // Direction (1, 0, 0) gives (0, 1, 0) here and (0, 0, 1) next, the identity. The 0.99
        // limit above, about 8 degrees from vertical, keeps this product long enough to normalise
        // well.
        c1 = Vector3d(0, 0, 1).Cross(c0).Normalized();
        c2 = c0.Cross(c1).Normalized();
    }
    set_column(rotation, 0, c0);
    set_column(rotation, 1, c1);
    set_column(rotation, 2, c2);
}

void set_object_position(WorldObject* object, const Vector3d& point)
{
    object->position = point;
    // The position is held twice and both copies must change together: goal_point reads `position`
    // for dynamic objects and this translation for others.
    object->orientation.translation = point;
    DynamicObject* d = as_dynamic(object);
    if (!d || d->contact_slot < 0) return;
    Vector3d shown = point;
    // A person's contact sits at stance height along its own up axis, the same point goal_point
    // aims at.
    if (is_person(d)) shown = point.Plus(up_axis(d).Times(stance_height_factor(d)));
    contact_set_position(d->contact_slot, shown);
}

void commit_position(DynamicObject* o)
{
    // This takes the new position, not the one being left, so both are equal after a commit.
    o->previous_position = work_position;
    set_object_position(o, work_position);
    if (o->orientation.changed) o->orientation.Orthonormalize();
}

void orient_from_launcher(WorldObject* launcher, WorldObject* child, const Vector3d& first, const Vector3d& second)
{
    const Vector3d p1 = launcher->position.Plus(launcher->orientation.RotateVector(first));
    // The second vector is a point like the first, so it needs the launcher's position as well as
    // its rotation.
    const Vector3d p2 = launcher->position.Plus(launcher->orientation.RotateVector(second));
    object_place_facing(child, p1, p2);
    child->orientation.Orthonormalize();
}

WorldObject* navigation_goal(DynamicObject* o)
{
    Region* here = o->region;
    // On arrival the destination is spent, and the target decides from here on.
    if (here && o->destination_region == here->index) o->destination_region = -1;

    if (o->destination_region >= 0) {
        if (o->crew_index >= 0) return recall(o);
        Region* destination = region_at(o->destination_region);
        if (destination && destination->index != nulspace_region) {
            if (o->route_step) return o->route_step;
            WorldObject* step = nullptr;
            if (destination->planet_surface) {
                // A surface is reached in two stages: gates lead to its parent region, then the
                // entry object there leads down. When no step is found, control falls through to
                // the target below.
                o->waypoint_region = destination;
                step = here == destination->related ? entry_object(destination)
                                                    : route_first_gate(o, here, destination->related);
            } else {
                step = route_first_gate(o, here, destination);
            }
            if (step) return cache_step(o, step);
        }
    }

    if (is_person(o) && o->route_step) return o->route_step;

    if (WorldObject* target = o->target) {
        Region* there = target->region;
        if (there && there->second_kind == 0 && there != here) {
            if (o->crew_index >= 0) return recall(o);
            if (o->route_step) return o->route_step;
            WorldObject* step = nullptr;
            if (there->planet_surface) {
                if (!o->definition || !(o->definition->flags & DEFINITION_MAY_LAND)) {
                    // Without the landing flag the surface cannot be a goal, so the object halts;
                    // goal_point turns the null into the object's own position.
                    order_halt(o);
                    o->destination_region = -1;
                    return nullptr;
                }
                if (here == there->related) {
                    o->waypoint_region = there;
                    step = entry_object(there);
                } else {
                    step = route_first_gate(o, here, there->related);
                }
            } else if (here && !here->planet_surface) {
                step = here->second_kind == 0 ? route_first_gate(o, here, there) : first_content_object(here);
            }
            if (step) return cache_step(o, step);
        } else if (there == here) {
            // The journey is over, so the cached gate must go; otherwise a later call could return
            // it instead of searching afresh.
            o->route_step = nullptr;
            if (target->life_state == LIFE_ACTIVE || target->life_state == LIFE_DEAD) return target;
            const DynamicObject* t = as_dynamic(target);
            if (is_person(o) && t && t->definition && t->definition->wreck_minutes != 0) return target;
        }
        if (there && there->second_kind != 0 && there == here) {
            if (target == first_content_object(here)) o->route_step = target;
            return target;
        }
    }

    // Nothing to steer at: the object becomes its own goal, and no old step is left behind.
    o->route_step = nullptr;
    return o;
}

Vector3d goal_point(DynamicObject* o, bool raised)
{
    WorldObject* g = navigation_goal(o);
    if (!g) g = o;
    if (const DynamicObject* d = as_dynamic(g)) {
        if (is_person(d)) return d->position.Plus(up_axis(d).Times(stance_height_factor(d)));
        Vector3d a, b;
        if (raised && d->definition && aims_raised(d->definition->kind) &&
            object_model_bounds(const_cast<DynamicObject*>(d), a, b))
            return d->position.Plus(Vector3d(0, 0, (b.z - a.z) / 10.0));
        return d->position;
    }
    if (g->scenery_source) return scenery_source_position(g->scenery_source);
    return g->orientation.translation;
}

Vector3d tow_point(const DynamicObject* o)
{
    if (!o->towed) return o->position;
    // The offset has length s, as 0.866 and 0.5 are the cosine and sine of 30 degrees, so the two
    // bounding spheres just touch. Radii 10 and 6 put the point about 13.9 behind and 8 below in
    // the tower's own frame.
    const double s = double(o->radius) + o->towed->radius;
    return o->position.Plus(o->orientation.RotateVector(Vector3d(-0.866 * s, 0.0, -0.5 * s)));
}

void apply_spin(DynamicObject* o, float dt)
{
    if (o->life_state != LIFE_ACTIVE) return;
    if (o->region) o->region->flags |= REGION_MOVING_SHOTS;

    if (o->definition) {
        for (int axis = 0; axis < 3; ++axis) {
            const std::int32_t rate = o->definition->spin_rates[axis];
            if (rate == 0) continue;
            // The product counts steps of 1/65536 turn: rate 100 over 0.5 s gives 500. Fractions
            // are dropped each frame, so a slow rate on a short frame may not turn the object at
            // all.
            const std::int32_t turn = truncate_to_int(static_cast<long double>(float(rate) * dt * 10.0f));
            // Adding as unsigned lets the running angle wrap, where signed overflow would be
            // undefined.
            o->spin_angles[axis] = std::int32_t(std::uint32_t(o->spin_angles[axis]) + std::uint32_t(turn));
            const std::uint32_t angle = steps_to_angle(turn);
            if (axis == 0)
                o->orientation.RotateX(angle);
            else if (axis == 1)
                o->orientation.RotateY(angle);
            else
                o->orientation.RotateZ(angle);
        }
    }

    if (o->region && o->region->planet_surface) {
        const Vector3d e = up_axis(o).Times(o->radius);
        const float h = ray_test(o->region, o->position.Plus(e), o->position.Minus(e), o->attached_to);
        if (h + o->radius > work_position.z) {
            work_position.z = h + o->radius;
            grenade_bounce(o);
            // The bounce returns 60 percent of the vertical speed, so -10 becomes 6, and leaves
            // the horizontal speed alone.
            o->velocity.z *= -0.6;
        } else {
            const double speed = o->velocity.Length();
            // The loss grows with the square of the speed: at speed 50 over 0.1 s the factor is
            // 0.01, so one percent goes.
            o->velocity = o->velocity.Minus(o->velocity.Times(static_cast<float>(speed * 0.002 * dt)));
        }
        o->velocity.z -= 9.8 * dt;
    }

    // The move adds to work_position, so the caller must have loaded it with this object's
    // position. Velocity is updated first, so this frame's bounce and gravity already count.
    work_position = work_position.Plus(o->velocity.Times(dt));
    set_object_position(o, work_position);
}

void grenade_bounce(DynamicObject* o)
{
    // Each ground contact flips the state between 0 and 1 and restarts the spin time; other values
    // are left alone, timer included.
    if (o->bounce_state == 0) {
        o->bounce_state = 1;
        o->spin_time_ms = 0;
    } else if (o->bounce_state == 1) {
        o->bounce_state = 0;
        o->spin_time_ms = 0;
    }
}

int weapons_percent(DynamicObject* o)
{
    if (o->disabled) return 0;
    ShipRecord* record = fleet_record_of(o);
    if (!record) return o->weapons_rating;
    const int slot = o->fleet_slot;
    if ((slot >= 1 && slot <= 16) || (slot >= 33 && slot <= 48)) return craft_weapons_condition(record);
    if (slot >= 17 && slot <= 32) return 0;
    if (slot == 0) return guns_available(record) ? craft_weapons_condition(record) : 0;
    // A slot above 48 uses the object's own rating even when it has a record.
    return o->weapons_rating;
}

int engines_percent(DynamicObject* o)
{
    // This comes before the disabled test, so during a view sequence the player's engines count as
    // full whatever their state.
    if (is_player(o) && view_sequence_phase != 0) return 100;
    if (o->disabled) return 0;
    if (ShipRecord* record = fleet_record_of(o)) {
        if (!record->engines_running) return 0;
        const int slot = o->fleet_slot;
        if (slot == 0) return ship_system_status(3) > 4 ? craft_engines_condition(record) : 0;
        if (slot <= 48) return craft_engines_condition(record);
    }
    return o->definition && (o->definition->flags & DEFINITION_HAS_ENGINES) ? o->engine_rating : 0;
}

int tow_speed_percent(DynamicObject* o)
{
    if (is_towed(o) || !object_is_towing(o)) return 100;
    // The whole chain slows the tower down. Every link is mutual, so a chain that comes back to its
    // start is a ring: it ends there.
    double s = o->radius;
    for (const WorldObject* link = o; object_is_towing(link);) {
        link = as_dynamic(link)->towed;
        if (link == o) break;
        s += link->radius;
    }
    if (s == 0.0) return 100;
    // A tower of radius 30 with links of 10 and 20 gets 100 * 30 / 60 = 50 percent; one of radius
    // 10 pulling 90 would get 10 and is held at 25.
    const int p = truncate_to_int(100.0L * o->radius / s);
    return std::clamp(p, 25, 100);
}

void reset_fleet_waypoints(DynamicObject* o)
{
    if (o->fleet_slot >= 0 && o->fleet_slot <= 48) waypoint_list_reset(o->fleet_slot);
}

void cloak_engage(DynamicObject* o)
{
    detach_trail_effects(o);
    if (o->cloak_state == CLOAK_CLOAKING || o->cloak_state == CLOAK_CLOAKED) return;
    if (cloak_effect_shown(o)) {
        if (o->model) o->model->SetTimedEffect(2, 100.0f, 100, CLOAK_TEXTURE, 0, 0, 0);
        o->state_flags |= CLOAK_EFFECT_STARTED;
        // The duration depends on the state being left, so it is chosen before cloak_state is
        // overwritten: a restored cloak closes in 0.1 s, a fresh one in 3 s.
        if (o->model) o->model->SetTimedEffectDuration(o->cloak_state == CLOAK_REENGAGE ? 0.1f : 3.0f);
        o->cloak_state = CLOAK_CLOAKING;
    } else {
        o->cloak_state = CLOAK_CLOAKED;
    }
}

void cloak_disengage(DynamicObject* o)
{
    if (o->anomaly_link) {
        o->cloak_state = CLOAK_VISIBLE;
        return;
    }
    if (o->cloak_state != CLOAK_CLOAKING && o->cloak_state != CLOAK_CLOAKED && o->cloak_state != CLOAK_REENGAGE) return;
    // The flag records that cloak_engage showed its effect; a cloak that came on without one also
    // goes off without one, even if the render switches have changed since.
    if (o->state_flags & CLOAK_EFFECT_STARTED) {
        o->cloak_state = CLOAK_DECLOAKING;
        if (o->model) {
            o->model->SetTimedEffect(3, 100.0f, 100, CLOAK_TEXTURE, 0, 0, 0);
            o->model->SetTimedEffectDuration(1.5f);
        }
    } else {
        o->cloak_state = CLOAK_VISIBLE;
    }
}

void cloak_now(DynamicObject* o)
{
    if (o->cloak_state == CLOAK_CLOAKED) return;
    o->cloak_state = CLOAK_CLOAKED;
    remove_fleet_references(o);
}

void cloak_clear(DynamicObject* o)
{
    o->cloak_state = CLOAK_VISIBLE;
}

void cloak_state_after_load(DynamicObject* o)
{
    // cloak_engage returns early for both of these states and could not restart the effect after a
    // load; CLOAK_REENGAGE passes its test.
    if (o->cloak_state == CLOAK_CLOAKING || o->cloak_state == CLOAK_CLOAKED)
        o->cloak_state = CLOAK_REENGAGE;
    else if (o->cloak_state == CLOAK_DECLOAKING)
        o->cloak_state = CLOAK_VISIBLE;
}

void break_cloak_on_collision(DynamicObject* o)
{
    if (o->fleet_slot == 0 && cloak_detection_ready(&fleet_records[0])) return;
    if (o->cloak_state == CLOAK_VISIBLE || o->cloak_state == CLOAK_DECLOAKING) return;
    if (o->cloak_state == CLOAK_CLOAKED) contact_count = -1;
    // A count already running is not restarted, so repeated collisions do not prolong it.
    if (o->cloak_ready_ms == 0) {
        o->cloak_ready_ms = 500;
        if (o->model) o->model->SetElectricity(true);
    }
    object_toggle_cloak(o);
}
