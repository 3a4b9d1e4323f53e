/*
 * Runs one frame of the AI of a person on foot. tactical_walk settles which state applies from the
 * mission, the action, the pad time, the gesture and the route step, then calls that state's
 * handler. Handlers set the shared frame values steer_point, steer_point_valid and the object's
 * goal_distance, then step, aim or stop the person through walk_services. own_position has to hold
 * the person's position before the call, since distances are measured from it. A handler that
 * writes o->action picks the state for a later frame; the current frame finishes in the handler
 * already chosen.
 */
#include "flight/tactical_walk.h"

#include "commands/diagnostics.h"
#include "core/matrix.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/orders.h"
#include "dynamics/surface_operations.h"
#include "flight/autopilot.h"
#include "flight/goals.h"
#include "flight/manoeuvres.h"
#include "flight/orders.h"
#include "flight/tactical_states.h"
#include "models/model_node.h"
#include "onfoot/fp_character.h"
#include "onfoot/person_actions.h"
#include "core/vector3d.h"
#include "hud/personnel_screen.h"
#include "onfoot/person_combat.h"
#include "world/region_lists.h"
#include "world/waypoints.h"

#include <algorithm>
#include <cmath>

// The list is positional, so its order has to follow the field order of WalkServices.
WalkServices default_walk_services()
{
    return {person_combat_step, person_aim_and_fire, stop_person, person_aim_trace, set_stance, fp_current_weapon};
}

// The handlers step, aim, stop and change stance through this table, so replacing an entry
// redirects them all at once.
WalkServices walk_services = default_walk_services();

namespace {

// As a share of the full 32-bit circle: 13107200 / 4294967296 x 360 gives the 1.1 degrees.
constexpr std::uint32_t WALK_TURN = 13107200u; // a binary angle per frame, about 1.1 degrees
// Reverse speed falls by 0.8 per millisecond, so from standstill this floor is reached after 8000
// ms.
constexpr float REVERSE_SPEED_FLOOR = -6400.0f;
constexpr double PAD_SEARCH = 200000.0;
constexpr float PAD_REACH = 3.0f;
constexpr std::int32_t BREAK_MS = 750;
constexpr float ESCORT_STRAY = 160000.0f;
constexpr float HOSTILE_REACH = 60.0f;
constexpr float DEPLOY_AHEAD = 50.0f;
constexpr std::int32_t BEAM_SETTLE_MS = 5000;
constexpr std::uint8_t STATUS_BEAMING_IN = 0x20;
// Both ends belong to the range: crew indices 77 and 116 count as marines in state_deploying.
constexpr int FIRST_MARINE = 77;
constexpr int LAST_MARINE = 116;

bool in_planet_region(const DynamicObject* o)
{
    return o->region && o->region->planet_surface != 0;
}

// Null counts as radius 0, so reach sums can add a missing target or goal without a test.
float radius_of(const WorldObject* o)
{
    return o ? o->radius : 0.0f;
}

// Column 0 of the rotation is the forward direction; state_pursue uses column 1 as the sideways
// axis and column 2 as the upward one.
Vector3d forward_axis(const WorldObject* o)
{
    return matrix_column(o->orientation.rotation, 0);
}

// The person a follower keeps with: the one it escorts, when that is a person.
DynamicObject* person_leader(const DynamicObject* o)
{
    WorldObject* leader = o->escorted;
    return leader && object_is_person(leader) ? as_dynamic(leader) : nullptr;
}

// Without a model no transporter effect runs.
bool transporter_done(const DynamicObject* o)
{
    return !o->model || o->model->GetTimedEffectProgress() >= 1.0f;
}

// The transport pad of the region nearest a point, within the search distance; null when none.
DynamicObject* nearest_pad(Region* region, const Vector3d& at)
{
    // The comparison is strict: a pad exactly 200000 away is not found, and of two equally near
    // pads the first in the region's list wins. The region must not be null.
    DynamicObject* best = nullptr;
    double best_distance = PAD_SEARCH;
    for (DynamicObject* p = region->objects; p; p = next_dynamic(p)) {
        if (!object_is_djp(p)) continue;
        const double d = p->position.Minus(at).Length();
        if (d < best_distance) {
            best = p;
            best_distance = d;
        }
    }
    return best;
}

void walk_to(DynamicObject* o, WorldObject* goal)
{
    walk_services.combat_step(o, goal);
    walk_services.aim_and_fire(o);
}

// The same two services as walk_to in the opposite order: here the aim is settled before the
// person moves.
void aim_then_walk(DynamicObject* o, WorldObject* goal)
{
    walk_services.aim_and_fire(o);
    walk_services.combat_step(o, goal);
}

// The steer point becomes where the leader aims. A leader posted at a supply platform keeps its slot's
// place in the aim point's storage, so only an object its line of fire meets shows where it aims.
void look_where_leader_aims(DynamicObject* leader)
{
    WorldObject* seen = walk_services.aim_trace(leader);
    const DynamicObject* post = leader->route_step ? as_dynamic(leader->route_step) : nullptr;
    if (post && post->IsSupplyPlatform() && leader->post_slot >= 0) {
        // Returning here leaves the steer point and its valid flag as the caller set them. Both
        // callers clear the flag first, so a posted leader whose line of fire meets nothing gives
        // no direction to look in.
        if (!seen) return;
        steer_point = seen->position;
    } else {
        steer_point = leader->aim_point;
    }
    steer_point_valid = 1;
}

void walk_to_pad(DynamicObject* o)
{
    tactical_steer_to(o, o->break_point);
    // Replaces the distance from tactical_steer_to with the one in the ground plane, so a height
    // difference cannot keep the person from arriving. Offsets of 2 and 2 give 2.83, which is
    // within PAD_REACH at any height.
    const double dx = o->break_point.x - own_position.x, dy = o->break_point.y - own_position.y;
    o->goal_distance = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    if (o->goal_distance >= PAD_REACH) {
        walk_to(o, nullptr);
        return;
    }
    WorldObject* leader = o->escorted;
    if (!leader || !o->region || o->pad_timer_ms != 1) return;
    DynamicObject* beside_leader = nearest_pad(o->region, leader->position);
    DynamicObject* own_pad = nearest_pad(o->region, o->position);
    // Without a pad near the leader there is nowhere to go: the follower waits by its pad.
    if (!beside_leader || !own_pad) return;
    // The move clears the follower's pad time, so it does not walk back to the old pad.
    beam_to_position(o, own_pad, beside_leader->position);
    // The frame's work position follows the move, or the end of the update would put the person back.
    own_position = o->position;
}

// Stays close to a goal already reached, slowing down, and goes back to pursuit when the goal is
// gone, out of reach or in another region. A pad time of exactly 1 takes over the whole state and
// sends the person to the pad instead.
void state_break(DynamicObject* o)
{
    if (o->pad_timer_ms == 1) {
        walk_to_pad(o);
        return;
    }
    follow_leader_stance(o);
    if (o->target && o->target->region != o->region) {
        o->action = ACTION_PURSUE;
        return;
    }
    WorldObject* g = navigation_goal(o);
    // A navigation goal that is the person itself means there is no goal.
    if (g == o) g = nullptr;
    if (!g) {
        o->action = ACTION_PURSUE;
        return;
    }
    goal_position = goal_point(o, false);
    o->goal_distance = static_cast<float>(goal_position.Minus(own_position).Length());
    // With a target this is one unit wider than the reach at which state_pursue enters this state,
    // so a small drift does not flip the two. Radius 1 and a hostile target of radius 1 as the
    // goal give 1 + 4 + 60 + 1 = 66.
    float reach = o->radius + 4.0f;
    if (object_is_hostile(o, g, false)) reach += HOSTILE_REACH;
    if (o->target) reach += g->radius;
    if (o->goal_distance >= reach) {
        o->action = ACTION_PURSUE;
        return;
    }
    steer_point = goal_position;
    steer_point_valid = 1;
    tactical_keep_level(o);
    o->velocity.Scale(0.5f);
    DynamicObject* leader = person_leader(o);
    // The place to stand is 5 units along the leader's own sideways axis, so it swings round as
    // the leader turns.
    if (leader) steer_point = leader->position.Plus(leader->orientation.RotateVector(Vector3d(0, 5, 0)));
    o->goal_distance = static_cast<float>(steer_point.Minus(own_position).Length());
    walk_services.combat_step(o, g);
    // The step has used the steer point as a place to go; from here it serves as a direction to
    // look in. Without clearing the flag, the person would aim at the spot it walks to.
    steer_point_valid = 0;
    if (leader) look_where_leader_aims(leader);
    walk_services.aim_and_fire(o);
    if (!disable_gun_tracking) engage_request = 1;
}

void state_collide(DynamicObject* o)
{
    WorldObject* g = navigation_goal(o);
    if (g == o) {
        // A person with neither a fleet slot nor a crew index looks for a target. Others follow
        // their waypoints if they have a list, and otherwise keep their action.
        if (o->fleet_slot < 0 && o->crew_index < 0)
            o->action = ACTION_TARGET_SEARCH;
        else if (waypoint_list_of_object(o))
            o->action = ACTION_WAYFOLLOW;
        o->goal_distance = 0.0f;
        o->velocity.Scale(0.5f);
        return;
    }
    goal_position = goal_point(o, false);
    tactical_steer_to(o, goal_position);
    const bool area_mission = o->mission == MISSION_PATROL || o->mission == MISSION_LAY || o->mission == MISSION_SAR;
    // Three things rule out arrival: an area mission without a destination region, a route step,
    // and a distance of radius + 10 or more. A person with a route step therefore keeps walking to
    // its goal here.
    if (!(area_mission && o->destination_region == -1) && !o->route_step && o->goal_distance < o->radius + 10.0f) {
        goal_reached(o, o->target);
        tactical_signal_reach(o, g);
        return;
    }
    walk_to(o, g);
}

void state_escort(DynamicObject* o)
{
    WorldObject* leader = o->escorted;
    if (!leader) {
        o->action = ACTION_TARGET_SEARCH;
        return;
    }
    if (!o->target) {
        WorldObject* threat = o->escort_threat;
        // The threat is taken only when it, the person and the leader share one region; otherwise
        // the leader itself becomes the target. This happens only while no target is set.
        o->target = threat && threat->region == o->region && leader->region == o->region ? threat : leader;
    }
    // A dynamic target is held where it was at the start of the frame.
    const DynamicObject* target = as_dynamic(o->target);
    const Vector3d base = target ? target->frame_start_position : o->target->position;
    // The offset is turned by the leader's orientation, so the person keeps its place relative to
    // the leader's heading although the base point is the target.
    tactical_steer_to(o, base.Plus(leader->orientation.RotateVector(o->aim_offset)));
    aim_then_walk(o, leader);
}

void state_wayfollow(DynamicObject* o, int ms)
{
    WaypointList* list = waypoint_list_of_object(o);
    if (!list) {
        o->goal_distance = 0.0f;
        // Without a list, only speeds above 3200 are cut, by half each frame: 4000 becomes 2000
        // and is then left alone.
        if (o->velocity.Length() > 3200.0) {
            o->velocity.Scale(0.5f);
            o->thrust = 0.0f;
        }
        if (o->fleet_slot < 0 && o->crew_index < 0) o->action = ACTION_TARGET_SEARCH;
        return;
    }
    recover_forward(o, ms);
    const int index = waypoint_list_index(list);
    const int first = list->reached;
    WorldObject* goal = nullptr;
    // One pass over the list at most, so a list whose waypoints all lie within reach cannot hold the frame.
    for (int pass = 0; pass < WAYPOINTS_PER_LIST; ++pass) {
        const int next = list->reached + 1;
        tactical_steer_to(o, waypoint_position(index, o, next));
        // The first waypoint still out of reach ends the search and supplies the goal. Each other
        // way out of the loop leaves the goal null.
        if (o->goal_distance >= o->definition->arrival_distance) {
            goal = waypoint_target(index, next);
            break;
        }
        // A waypoint with a dwell time turns into a landing order at that point, and the list is
        // not advanced here.
        if (waypoint_dwell_ms(list) != 0) {
            order_land(o, steer_point, -1);
            break;
        }
        if (waypoint_action_step(o, list) == 0) break;
        const int before = list->reached;
        const int advance = autopilot_next_waypoint(o, list, first);
        if (advance == 0) return;
        // Another pass is made only when the result is 2 and the reached index really changed;
        // otherwise the same waypoint would be tested again.
        if (advance != 2 || list->reached == before) break;
    }
    // Without a valid steer point the person coasts down: a 20 ms frame takes 1 percent off the
    // velocity.
    if (steer_point_valid)
        walk_to(o, goal);
    else
        o->velocity = o->velocity.Minus(o->velocity.Times(static_cast<float>(ms) * 0.0005f));
}

void state_pursue(DynamicObject* o)
{
    WorldObject* g = navigation_goal(o);
    goal_position = goal_point(o, false);
    tactical_steer_to(o, goal_position);
    if (g && g == o->escorted) {
        // Walk two units beside the leader, on the side the person comes from.
        const Vector3d side = steer_point.Minus(o->position).Cross(forward_axis(o));
        const Vector3d shift = matrix_column(g->orientation.rotation, 1).Times(2.0f);
        // The sign tells on which side the leader lies. With the leader 10 ahead and 2 towards the
        // negative sideways axis, the product is positive and the shift is added; if both face the
        // same way, that is the side of the leader the person is already on.
        if (matrix_column(o->orientation.rotation, 2).Dot(side) >= 0.0)
            steer_point = steer_point.Plus(shift);
        else
            steer_point = steer_point.Minus(shift);
    }
    o->goal_distance = static_cast<float>(steer_point.Minus(own_position).Length());
    const bool hostile = o->target && object_is_hostile(o, o->target, false);
    if (o->mission == MISSION_NAVIGATE) {
        // Arrival for navigation is generous: radius 1 and a friendly target of radius 1 give r =
        // 12, so anything nearer than 36 counts, as does anything within the arrival distance.
        float r = o->radius + 10.0f;
        if (hostile) r += HOSTILE_REACH;
        r += radius_of(o->target);
        if (o->goal_distance < o->definition->arrival_distance || o->goal_distance < 3.0f * r) {
            tactical_signal_reach(o, g);
            waypoint_navigate(o);
            // The goal is read again after waypoint_navigate, so the person sets off for the new
            // one in the same frame.
            WorldObject* next = navigation_goal(o);
            if (next && next != o) walk_to(o, next);
            return;
        }
    }
    if (!o->target) {
        o->action = waypoint_list_of_object(o) ? ACTION_WAYFOLLOW : ACTION_TARGET_SEARCH;
        return;
    }
    float reach = o->radius + 3.0f + radius_of(g);
    if (hostile) reach += HOSTILE_REACH;
    // In NAV_AVOID_FOLLOW the person keeps walking however near it is, and never enters the break
    // state from here.
    if (o->nav_mode == NAV_AVOID_FOLLOW || o->goal_distance >= reach) {
        aim_then_walk(o, g);
        if (!disable_gun_tracking) engage_request = 1;
        return;
    }
    tactical_signal_reach(o, g);
    o->action = ACTION_BREAK;
    o->break_timer_ms = BREAK_MS;
    // Signalling the reach has refreshed own_position, so this is the current place. walk_to_pad
    // and hold read the same field as the pad's place while a pad time runs.
    o->break_point = own_position;
}

// The patrol points of a person on a planet: walk from one to the next, at its own height.
void patrol(DynamicObject* o)
{
    // The point is taken by value, so levelling it to the person's height leaves the stored patrol
    // point unchanged and makes the distance a horizontal one.
    auto level = [o](Vector3d p) {
        p.z = own_position.z;
        tactical_steer_to(o, p);
    };
    level(o->pp[o->pp_index].position);
    if (o->goal_distance < o->definition->arrival_distance) {
        if (++o->pp_index >= o->pp_count) {
            // Copied before the points are cleared. Putting it back in slot 0 of the new set makes
            // the next round begin where the old one did.
            const Vector3d first = o->pp[0].position;
            clear_patrol_points(o);
            next_patrol_point(o);
            if (o->pp && o->pp_count > 0) o->pp[0].position = first;
        }
        if (o->pp && o->pp_index < o->pp_count) level(o->pp[o->pp_index].position);
    }
    aim_then_walk(o, nullptr);
}

void state_target_search(DynamicObject* o, int ms)
{
    if (!o->target) {
        if (o->crew_index >= 0 && waypoint_list_of_object(o)) {
            o->action = ACTION_WAYFOLLOW;
            return;
        }
        if (in_planet_region(o) && o->pp && o->pp_index >= 0 && o->pp_index < o->pp_count) {
            patrol(o);
            return;
        }
    }
    // Steering to the place where the frame began, with distance 0, means standing still unless a
    // strayed follower gets a new point below.
    tactical_steer_to(o, o->frame_start_position);
    o->goal_distance = 0.0f;
    WorldObject* leader = o->escorted;
    if (o->target) {
        // Only the action changes now; the person still stops this frame, and pursuit starts with
        // a later one.
        o->action = ACTION_PURSUE;
    } else if (leader) {
        const Vector3d p = leader->position.Plus(leader->orientation.RotateVector(o->aim_offset));
        if (p.Minus(o->position).Length() > o->radius + leader->radius + ESCORT_STRAY) {
            tactical_steer_to(o, p);
            aim_then_walk(o, leader);
            return;
        }
    }
    walk_services.stop(o, leader, ms);
}

void state_deploying(DynamicObject* o)
{
    const DynamicObject* home = as_dynamic(o->home);
    if (home && (home->action == ACTION_LANDING_OPS || home->action == ACTION_DEPLOY_TEAM)) {
        o->goal_distance = DEPLOY_AHEAD;
        // The point is set anew 50 units ahead each frame, so the person walks straight on, never
        // arriving, until its home leaves both the landing and the deploying action.
        steer_point = o->position.Plus(forward_axis(o).Times(DEPLOY_AHEAD));
        steer_point_valid = 1;
        walk_to(o, nullptr);
        return;
    }
    choose_person_animation(o, 0);
    if (o->mission == MISSION_HOLD || o->mission == MISSION_BAIL_OUT) {
        order_halt(o);
    } else if (o->crew_index >= FIRST_MARINE && o->crew_index <= LAST_MARINE) {
        order_sad(o, -1, -1);
        // Set after the order, so that target search is the action that remains.
        o->action = ACTION_TARGET_SEARCH;
    } else {
        order_halt(o);
    }
}

void state_beam_up(DynamicObject* o, int ms)
{
    o->goal_distance = 0.0f;
    walk_services.stop(o, nullptr, ms);
    if (!transporter_done(o)) return;
    if (o->model) o->model->SpawnSpiral(true);
    // The departure itself (report, removal, the commander's return aboard) is the transporter's own.
    TacticalStep step;
    // Only the frame time and seconds are filled in, 20 ms giving 0.02; reach, damping and halt
    // stay at 0 for tactical_beam_up.
    step.frame_ms = ms;
    step.seconds = static_cast<float>(ms) * 0.001f;
    tactical_beam_up(o, step);
}

void state_beam_down(DynamicObject* o, int ms)
{
    if (transporter_done(o)) {
        o->beam_timer_ms = BEAM_SETTLE_MS;
        // Clears this one bit and keeps the others: 0xA1 becomes 0x81.
        o->status_flags &= static_cast<std::uint8_t>(~STATUS_BEAMING_IN);
        choose_person_animation(o, 0);
        o->action = (o->mission == MISSION_HOLD || o->mission == MISSION_BAIL_OUT) ? ACTION_HALT : ACTION_WAYFOLLOW;
    }
    o->goal_distance = 0.0f;
    walk_services.stop(o, nullptr, ms);
}

void walking_state(DynamicObject* o, int state, int ms)
{
    switch (state) {
    case ACTION_WALK_AHEAD: walk_services.combat_step(o, nullptr); return;
    case ACTION_WALK_PAUSE: walk_services.stop(o, nullptr, ms); return;
    case ACTION_WALK_TURN_LEFT: o->orientation.RotateZ(WALK_TURN); return;
    // Unsigned wrap-around makes this the same angle the other way: adding 4281860096 equals
    // subtracting 13107200.
    case ACTION_WALK_TURN_RIGHT: o->orientation.RotateZ(0u - WALK_TURN); return;
    default: break;
    }
    o->thrust = 0.0f;
    // A 20 ms frame lowers the speed by 16. Only the three reversing states get here, and the
    // negative speed turns the forward axis into a backward velocity: radius 1 at -1600 gives 1.6
    // backwards.
    o->drive_speed = std::max(o->drive_speed - 0.8f * static_cast<float>(ms), REVERSE_SPEED_FLOOR);
    o->velocity = forward_axis(o).Times(o->radius * o->drive_speed * 0.001f);
    // The turn comes after the velocity is set, so it bends the path only from the next frame on.
    if (state == ACTION_WALK_REV_LEFT) o->orientation.RotateZ(WALK_TURN);
    if (state == ACTION_WALK_REV_RIGHT) o->orientation.RotateZ(0u - WALK_TURN);
}

void hold(DynamicObject* o, int ms)
{
    // A gesture comes before waiting at the pad: the person stands still and does not aim.
    if (o->gesture != 0) {
        o->goal_distance = 0.0f;
        o->velocity.Scale(0.5f);
        walk_services.stop(o, nullptr, ms);
        return;
    }
    if (o->pad_timer_ms > 1) {
        // Waiting for its turn at the pad, facing it.
        steer_point = o->break_point;
        steer_point_valid = 1;
        walk_services.aim_and_fire(o);
        walk_services.stop(o, nullptr, ms);
        return;
    }
    // Cleared so that aiming below happens only if a goal, or failing that the leader's aim,
    // supplies a point this frame.
    steer_point_valid = 0;
    o->goal_distance = 0.0f;
    o->velocity.Scale(0.5f);
    WorldObject* g = navigation_goal(o);
    if (g == o) g = nullptr;
    goal_position = goal_point(o, false);
    if (g) {
        steer_point = g->position;
        steer_point_valid = 1;
    } else if (DynamicObject* leader = person_leader(o)) {
        look_where_leader_aims(leader);
    }
    if (steer_point_valid) walk_services.aim_and_fire(o);
    walk_services.stop(o, g, ms);
    engage_request = 1;
}

} // namespace

void follow_leader_stance(DynamicObject* person)
{
    const DynamicObject* leader = person_leader(person);
    if (!leader || !leader->fp_character || !person->fp_character) return;
    const int stance = fp_stance(leader->fp_character);
    // A leader's stance of -1 is not copied, and the service is called only when the stances
    // differ.
    if (stance != -1 && stance != fp_stance(person->fp_character)) walk_services.set_stance(person, stance);
    if (walk_services.current_weapon(leader->fp_character) != -1) choose_person_animation(person, 0);
}

void tactical_walk(DynamicObject* o, int frame_ms)
{
    // The handlers read the arrival distance from the definition without a test of their own.
    if (!o->definition) return;
    switch (o->mission) {
    case MISSION_DOCK:
    case MISSION_RECOVER:
    case MISSION_JUMP:
    case MISSION_GET_DRONE:
    case MISSION_GET_TEAM:
    case MISSION_GET_OC:
    case MISSION_LEAVE:
    case MISSION_TOW:
        if (o->action != ACTION_LEAVE_PLANET) o->action = ACTION_COLLIDE;
        break;
    default: break;
    }
    // The tests below work on this copy and the last match wins: a route step beats a gesture,
    // which beats the pad time, which beats a halt. The stored action survives, so the person
    // resumes it when the override ends.
    int w = o->action;
    if (o->disabled || ((o->script_halt & 1) && o->destination_region == -1)) w = ACTION_HALT;
    if (o->nav_mode == NAV_NONE && w != ACTION_HALT && w != ACTION_LAND && !object_is_immobile(o))
        o->nav_mode = NAV_FOLLOW;
    if (o->pad_timer_ms > 1) w = ACTION_HALT;
    if (o->pad_timer_ms == 1) w = ACTION_BREAK;
    // Cleared after the two pad tests, so a person without a leader still gets the halt or break
    // state this frame, but runs its ordinary branch because the time is now 0.
    if (!o->escorted) o->pad_timer_ms = 0;
    if (o->gesture != 0) w = ACTION_HALT;
    if (o->route_step) w = ACTION_COLLIDE;

    switch (w) {
    case ACTION_BREAK: state_break(o); break;
    case ACTION_COLLIDE: state_collide(o); break;
    case ACTION_ESCORT: state_escort(o); break;
    case ACTION_WAYFOLLOW: state_wayfollow(o, frame_ms); break;
    case ACTION_PURSUE: state_pursue(o); break;
    case ACTION_TARGET_SEARCH: state_target_search(o, frame_ms); break;
    case ACTION_DEPLOYING: state_deploying(o); break;
    case ACTION_BEAM_UP: state_beam_up(o, frame_ms); break;
    case ACTION_BEAM_DOWN: state_beam_down(o, frame_ms); break;
    case ACTION_WALK_AHEAD:
    case ACTION_WALK_PAUSE:
    case ACTION_WALK_TURN_LEFT:
    case ACTION_WALK_TURN_RIGHT:
    case ACTION_WALK_REV_BACK:
    case ACTION_WALK_REV_LEFT:
    case ACTION_WALK_REV_RIGHT: walking_state(o, w, frame_ms); break;
    // Halt ends up here, as does any action without a case of its own.
    default: hold(o, frame_ms); break;
    }
}
