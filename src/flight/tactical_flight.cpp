/*
 * Decides, for one craft and one frame, where it steers, how its speed changes and which action
 * comes next. tactical_flight derives the frame's scale factors, prologue picks the state from
 * mission, region and halts, and one state handler then runs. The handlers pass data through
 * shared globals: own_position must hold the craft's position before tactical_steer_to measures
 * from it, goal_position must be filled before a break point is picked, and steer_point is what
 * the steering works toward. A handler that writes o->action chooses the state of a later frame,
 * since the current frame's state is already fixed.
 */
#include "flight/tactical_flight.h"

#include "commands/diagnostics.h"
#include "core/angles.h"
#include "core/game_random.h"
#include "core/integer_math.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_geometry.h"
#include "dynamics/model_tags.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/orders.h"
#include "dynamics/speed_control.h"
#include "flight/autopilot.h"
#include "flight/goals.h"
#include "flight/manoeuvres.h"
#include "flight/orders.h"
#include "flight/steering.h"
#include "flight/tactical_states.h"
#include "core/vector3d.h"
#include "crew/crew_messages.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/script_interpreter.h"
#include "world/script_signals.h"
#include "world/waypoints.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::uint32_t DEF_FLIES = 0x8;
constexpr std::uint32_t DEF_SELF_PROPELLED = 0x20;
constexpr std::uint32_t DEF_SELF_GUIDED = 0x4000;
constexpr std::uint32_t ROUND_HITS_AT_ONCE = 0x20000;
constexpr std::uint8_t STATUS_THRUST_SPENT = 0x10;
constexpr int KIND_SLOW_THINKER = 14;
// Start value of break_timer_ms. State_break does not give up on a distant goal until the timer is
// 0, and prologue calls hover_step while it is above 100.
constexpr std::int32_t BREAK_MS = 750;
constexpr float AIRCRAFT_FLOOR = 45.72f; // 150 feet
constexpr float AIRCRAFT_GROUND_THRUST = 4800.0f;
constexpr float ESCORT_STRAY = 160000.0f;
constexpr float CLOSING_RANGE = 10000.0f;
constexpr float INSTANT_SHOT_SPEED = 1000000.0f;

bool in_planet_region(const DynamicObject* o)
{
    return o->region && o->region->planet_surface != 0;
}

std::uint32_t definition_flags(const DynamicObject* o)
{
    return o->definition ? o->definition->flags : 0;
}

bool is_fleet_or_crew(const DynamicObject* o)
{
    return o->fleet_slot >= 0 || o->crew_index >= 0;
}

bool is_player(const DynamicObject* o)
{
    return player_object && static_cast<const DynamicObject*>(player_object) == o;
}

Vector3d forward_axis(const WorldObject* o)
{
    return matrix_column(o->orientation.rotation, 0);
}

// The ground height under a point, 0 below sea level.
float ground_under(const Vector3d& p)
{
    return std::max(terrain_height(p.x, p.y), 0.0f);
}

// A point over a planet: an aircraft keeps 150 feet above the ground, anything else sits on it.
void lay_over_ground(const DynamicObject* o, Vector3d& p)
{
    const float g = ground_under(p);
    // An aircraft is only ever lifted: over ground at 100, a point at 120 rises to 145.72 while
    // one at 300 stays. Other objects are put on the ground from above as well as from below.
    if (definition_flags(o) & DEF_FLIES) {
        if (p.z < g + AIRCRAFT_FLOOR) p.z = g + AIRCRAFT_FLOOR;
    } else {
        p.z = g;
    }
}

// The point held relative to an object: its position plus the aim offset in its frame.
Vector3d offset_point(const DynamicObject* o, const WorldObject* other)
{
    return other->position.Plus(other->orientation.RotateVector(o->aim_offset));
}

float radius_of(const WorldObject* o)
{
    return o ? o->radius : 0.0f;
}

// -----------------------------------------------------------------------------------------------------
// The states of this file.

void state_break(DynamicObject* o, const TacticalStep& step)
{
    o->aim_offset = Vector3d();
    recover_forward(o, step.frame_ms);
    // A target in another region cannot be measured against the break point, so the pass ends at
    // once and the pursuit sorts out the route.
    if (o->target && o->target->region != o->region) {
        o->action = ACTION_PURSUE;
        return;
    }
    if (navigation_goal(o)) {
        if (in_planet_region(o)) {
            lay_over_ground(o, o->break_point);
            if ((definition_flags(o) & DEF_FLIES) && o->on_ground) {
                o->status_flags &= static_cast<std::uint8_t>(~STATUS_THRUST_SPENT);
                o->thrust = AIRCRAFT_GROUND_THRUST;
            }
        }
        // goal_distance has two meanings in this state. Here it is the distance to the goal, for
        // the test of whether the craft has strayed too far. The tactical_steer_to below
        // overwrites it with the distance to the break point, which decides whether the pass is
        // complete.
        goal_position = goal_point(o, false);
        o->goal_distance = static_cast<float>(goal_position.Minus(own_position).Length());
        // With a radius of 20 and a target of 30, reach is 150, so the craft turns back once the
        // goal is more than 1200 away, but not before the break timer has run out.
        if (o->break_timer_ms == 0 && o->goal_distance > 8.0f * step.reach) {
            o->action = ACTION_PURSUE;
            return;
        }
        tactical_steer_to(o, o->break_point);
        tactical_keep_level(o);
        if (o->goal_distance >= o->radius + 25.0f) {
            update_speed(o, nullptr, step.frame_ms);
            steer_craft(o, step.seconds);
            return;
        }
    }
    // Reached when the break point is within radius + 25, and also when there is no goal to fly
    // to.
    o->action = ACTION_PURSUE;
}

void state_collide(DynamicObject* o, const TacticalStep& step)
{
    recover_forward(o, step.frame_ms);
    WorldObject* g = navigation_goal(o);
    // The craft being its own goal means there is nowhere to go. Craft with a waypoint list resume
    // it, those outside fleet and crew go back to searching, and the speed is halved in each such
    // frame.
    if (g == o) {
        if (!is_fleet_or_crew(o)) {
            o->action = ACTION_TARGET_SEARCH;
            if (o->mission == MISSION_TOW) order_return_to_base(o);
        } else if (waypoint_list_of_object(o)) {
            o->action = ACTION_WAYFOLLOW;
        }
        o->goal_distance = 0.0f;
        o->velocity.Scale(0.5f);
        return;
    }
    take_off(o);
    goal_position = goal_point(o, false);
    tactical_steer_to(o, goal_position);
    // The capture goes on only while the prize is disabled and its lock timer is 0. Otherwise
    // docking is dropped and the pursuit takes over; state_pursue makes the same test the other
    // way round to come back here.
    if (o->mission == MISSION_CAPTURE) {
        const DynamicObject* prize = as_dynamic(o->goal);
        if (prize && !((prize->disabled_state & 1) && prize->capture_lock_ms == 0)) {
            o->dock_target = nullptr;
            o->action = ACTION_PURSUE;
            return;
        }
    }
    if (o->mission == MISSION_TOW) {
        // While the tow does not hold yet, the tug aims at the hook of the object it takes in tow.
        const WorldObject* towed = o->towed;
        if (towed && !object_is_towing(o)) {
            // The hook point lies half a radius along the towed object's second axis and a full
            // radius along its nose: for a radius of 40, 20 to the side and 40 ahead of the goal
            // point.
            const Vector3d side = matrix_column(towed->orientation.rotation, 1).Times(towed->radius * 0.5f);
            const Vector3d ahead = forward_axis(towed).Times(towed->radius);
            tactical_steer_to(o, goal_position.Plus(side).Plus(ahead));
        } else {
            tactical_steer_to(o, goal_position);
        }
    }
    if (object_is_base_feature(g)) {
        // A true result ends the frame here, before speed and steering are worked out for a goal
        // the craft has already entered.
        if (enter_planet(o, g, static_cast<int>(o->goal_distance), nullptr)) return;
        update_speed(o, g, step.frame_ms);
        steer_craft(o, step.seconds);
        return;
    }
    // These missions cover an area, so without an ordered destination region coming near the goal
    // does not count as reaching it, and the craft keeps flying with it.
    const bool area_mission = o->mission == MISSION_PATROL || o->mission == MISSION_LAY || o->mission == MISSION_SAR;
    if (!(area_mission && o->destination_region == -1)) {
        bool reached = o->goal_distance < step.reach;
        // Coming near the towed object is not the end of a tow. The tow must already hold and the
        // goal must be something else, the place the load is taken to.
        if (o->mission == MISSION_TOW) reached = reached && object_is_towing(o) && g != o->towed;
        if (reached) {
            // An intermediate stop on the way to another region is reported as itself; otherwise
            // the final target is the one reached.
            if (o->route_step && g == o->route_step)
                goal_reached(o, g);
            else
                goal_reached(o, o->target);
            tactical_signal_reach(o, g);
            return;
        }
    }
    tactical_fly_with(o, g, step);
}

void state_escort(DynamicObject* o, const TacticalStep& step)
{
    WorldObject* escorted = o->escorted;
    if (!escorted) {
        o->action = ACTION_TARGET_SEARCH;
        return;
    }
    if (!o->target) {
        WorldObject* threat = o->escort_threat;
        // The threat is taken as target only when it, the craft and the escorted object share a
        // region. Otherwise the escorted object becomes the target, so the code below has a target
        // to read.
        o->target = threat && threat->region == o->region && escorted->region == o->region ? threat : escorted;
    }
    // A dynamic target is held where it was at the start of the frame.
    const DynamicObject* target = as_dynamic(o->target);
    const Vector3d base = target ? target->frame_start_position : o->target->position;
    tactical_steer_to(o, base.Plus(escorted->orientation.RotateVector(o->aim_offset)));
    // Speed follows the escorted object even when the target is a threat, while the steer point is
    // laid around the target.
    update_speed(o, escorted, step.frame_ms);
    steer_craft(o, step.seconds);
}

// The break distance of a pass: the two radii plus the way the pursuer covers, at the speed it closes
// with, in the time it needs to turn a sixth of a turn. A turn rate of 0 or less does not turn at all and
// adds no term (both: the radii alone).
float break_distance(const DynamicObject* o, const WorldObject* goal)
{
    // With radii 20 and 30, a pitch rate of 40, a roll rate of 60 and a relative speed of 200, the
    // slower axis needs 60 / 40 = 1.5, so the distance is 50 + 200 * 1.5 = 350. The length of the
    // relative velocity has no sign, so objects drawing apart widen it too.
    float b = o->radius + radius_of(goal);
    Vector3d relative = o->velocity;
    if (const DynamicObject* g = as_dynamic(goal)) relative = relative.Minus(g->velocity);
    float turn_time = 0.0f;
    const float pitch = o->definition->pitch_rate, roll = o->definition->roll_rate;
    if (pitch > 0.0f) turn_time = 60.0f / pitch;
    if (roll > 0.0f) turn_time = std::max(turn_time, 60.0f / roll);
    b += static_cast<float>(relative.Length()) * turn_time;
    return b;
}

// The speed of the object's shots: its first gun's round, plus its own speed when it flies forward.
float shot_speed(const DynamicObject* o)
{
    const float own_speed = static_cast<float>(o->velocity.Length());
    const ObjectDefinition* def = o->definition;
    if (def->gun_count <= 0 || !o->gun_points) return own_speed;
    const int index = o->gun_points[0].definition_index;
    // The index comes from the gun point, so it is checked against the table before use. Without a
    // usable round the craft's own speed stands in.
    if (index < 0 || index >= static_cast<int>(object_definitions.table.size())) return own_speed;
    const ObjectDefinition& round = object_definitions.table[static_cast<std::size_t>(index)];
    if (round.flags & ROUND_HITS_AT_ONCE) return INSTANT_SHOT_SPEED;
    float v = static_cast<float>(round.max_speed);
    if (o->velocity.Dot(forward_axis(o)) >= 0.0) v += own_speed;
    return v;
}

// Closing on a moving target: the steer point leads it; near it the pursuer matches its speed, a little
// faster from afar and slower close in. True when the thrust was set here.
bool close_on(DynamicObject* o, DynamicObject* e, float b, int frame_ms)
{
    const Vector3d aim = offset_point(o, e);
    Vector3d meet;
    float time;
    // Without a meeting point the steer point stays on the goal, and the false result lets the
    // caller set the speed with update_speed.
    if (!intercept_point(&meet, time, aim, e->velocity, o->position, shot_speed(o))) return false;
    tactical_steer_to(o, meet);
    // From here goal_distance is the gap left after taking off both radii, measured to the meeting
    // point. It keeps that value after the return, also for the caller's update_speed.
    o->goal_distance -= o->radius + e->radius;
    if (!(o->goal_distance < CLOSING_RANGE)) return false;
    attach_trail_effects(o);
    o->aim_offset = o->aim_offset.Times(0.999f);
    const float u_e = static_cast<float>(e->velocity.Dot(forward_axis(e)));
    const float u = static_cast<float>(o->velocity.Dot(forward_axis(o)));
    // Speed matching compares speeds along each craft's own nose, so it needs a target not moving
    // backward and a pursuer moving forward.
    if (!(u_e >= 0.0f && u > 0.0f)) return false;

    const float r = o->radius + e->radius;
    // For radii summing to 40 this gives min(1200, 1540) = 1200. A break distance of 350 then
    // raises it to 1400, so that slowing down begins well outside the break.
    float inner = std::min(std::max(30.0f * r, 50.0f), r + 1500.0f);
    inner = std::max(inner, 4.0f * b);
    const float d = o->goal_distance;
    float wanted;
    if (d > 1.2f * inner) {
        wanted = u_e * 1.15f;
        o->aim_offset = o->aim_offset.Times(0.99f);
    } else if (d >= inner) {
        // The factor climbs evenly from 0.3 at the inner edge to 1.15 at 1.2 times it, meeting
        // both neighbouring cases without a jump. With inner at 1400 and a distance of 1540 it is
        // 0.3 + 140 * 0.85 / 280 = 0.725.
        wanted = u_e * (0.3f + (d - inner) * 0.85f / (0.2f * inner));
    } else {
        wanted = u_e * 0.3f;
        o->aim_offset = o->aim_offset.Times(0.99f);
    }
    wanted = std::min(wanted, static_cast<float>(o->definition->max_speed));
    // The lower limit is applied last, so a pursuer behind a very slow target still keeps its
    // minimum speed.
    wanted = std::max(wanted, static_cast<float>(o->definition->min_speed));
    // Thrust is the speed change for this frame, closing the gap at a rate of one whole gap per
    // second: wanted 200, now 150, over 50 ms gives 2.5.
    o->thrust = static_cast<float>(frame_ms) * (wanted - u) * 0.001f;
    if (is_player(o)) player_object->thrust_setting = static_cast<std::int32_t>(o->velocity.Length());
    o->status_flags &= static_cast<std::uint8_t>(~STATUS_THRUST_SPENT);
    return true;
}

// The planet object through which the region of the list's next waypoint is entered.
WorldObject* next_waypoint_planet(WaypointList* list)
{
    const Region* r = waypoint_region(waypoint_list_index(list), list->reached + 1);
    return r && r->gate_entry ? r->gate_entry->object : nullptr;
}

void state_pursue(DynamicObject* o, bool break_off, const TacticalStep& step)
{
    recover_forward(o, step.frame_ms);
    take_off(o);
    goal_position = goal_point(o, false);
    tactical_steer_to(o, goal_position);
    // Taken while the steer point is still the goal itself. A goal behind the nose rules out
    // close_on, so the craft turns round under the ordinary speed control first.
    const bool behind = steer_point.Minus(own_position).Dot(forward_axis(o)) < 0.0;

    if (o->mission == MISSION_CAPTURE) {
        const DynamicObject* prize = as_dynamic(o->goal);
        // Only the next action changes; the rest of this frame still flies as a pursuit.
        if (prize && (prize->disabled_state & 1) && prize->capture_lock_ms == 0) {
            o->dock_target = o->goal;
            o->action = ACTION_COLLIDE;
        }
    }
    if (o->mission == MISSION_NAVIGATE &&
        (o->goal_distance < o->definition->arrival_distance || o->goal_distance < 3.0f * step.reach)) {
        tactical_signal_reach(o, navigation_goal(o));
        waypoint_navigate(o);
        // The goal is read again because waypoint_navigate may have moved the craft on to another
        // waypoint.
        WorldObject* g = navigation_goal(o);
        if (g) tactical_fly_with(o, g, step);
        if (g != o) return;
    }
    if (o->mission == MISSION_ENTER_ATMOSPHERE) {
        if (WaypointList* list = waypoint_list_of_object(o)) {
            if (!o->target) {
                o->target = next_waypoint_planet(list);
                goal_position = goal_point(o, false);
                tactical_steer_to(o, goal_position);
            }
            if (enter_planet(o, o->target, static_cast<int>(o->goal_distance), list)) return;
            update_speed(o, navigation_goal(o), step.frame_ms);
            steer_craft(o, step.seconds);
            return;
        }
    }
    if (!o->target) {
        o->action = waypoint_list_of_object(o) ? ACTION_WAYFOLLOW : ACTION_TARGET_SEARCH;
        return;
    }

    WorldObject* e = navigation_goal(o);
    float b = 0.0f;
    const std::uint32_t flags = definition_flags(o);
    // Only self-propelled craft without self-guidance break off by distance. For the others b
    // stays 0, so they hold their course into the target and close_on gets no wider inner range.
    if ((flags & DEF_SELF_PROPELLED) && !(flags & DEF_SELF_GUIDED) && !object_is_base_feature(o->target)) {
        if (o->escorted && o->escorted->region != o->region && in_planet_region(o)) {
            o->action = ACTION_LEAVE_PLANET;
            return;
        }
        b = break_distance(o, e);
        if (o->goal_distance < b) {
            tactical_signal_reach(o, e);
            break_off = true;
        }
    }
    // Also reached with break_off set by the caller, from a negative align timer. The break point
    // is built on goal_position, which must therefore be current at this point.
    if (break_off) {
        pick_attack_offset_point(o);
        own_position = o->position;
        o->action = ACTION_BREAK;
        o->break_timer_ms = BREAK_MS;
        tactical_steer_to(o, o->break_point);
        tactical_fly_with(o, e, step);
        return;
    }
    bool thrust_set = false;
    DynamicObject* pursued = as_dynamic(e);
    if (!behind && pursued && pursued != o && pursued->nav_mode != NAV_FIXED_ORBIT)
        thrust_set = close_on(o, pursued, b, step.frame_ms);
    if (o->takeoff_timer_ms == 0 && !thrust_set) update_speed(o, e, step.frame_ms);
    if (o->takeoff_timer_ms < 2000) steer_craft(o, step.seconds);
    if (!disable_gun_tracking) engage_request = 1;
}

// The patrol points: fly from one to the next, telling the scripts of each reached; a landing point on a
// planet sends the object down.
void patrol(DynamicObject* o, const TacticalStep& step)
{
    const bool planet = in_planet_region(o);
    const float arrival = o->definition->arrival_distance;
    auto steer_to_point = [&](const Vector3d& p) {
        Vector3d point = p;
        // Over a planet the point is brought to the craft's own height, so goal_distance is
        // measured across the ground and altitude cannot keep a point from being reached.
        if (planet) point.z = own_position.z;
        tactical_steer_to(o, point);
    };
    PathPoint* current = &o->pp[o->pp_index];
    steer_to_point(current->position);
    bool reached = false;
    if (planet && current->flag == 1) {
        // Landing points are handled from further out. With an arrival distance of 100, the craft
        // aims at the ground from 600, and from 400 the point counts as reached, its distance
        // quartered to fit the ordinary arrival range.
        if (!o->on_ground && o->goal_distance < 6.0f * arrival) steer_point.z = ground_under(steer_point);
        if (o->goal_distance < 4.0f * arrival) {
            o->goal_distance *= 0.25f;
            reached = true;
        }
    }
    if (reached || o->goal_distance < arrival) {
        // Copied before any script is signalled, because a script can take the points away and
        // leave current dangling.
        const int id = current->value;
        const bool ground_vehicle = o->fleet_slot >= 33 && o->fleet_slot <= 48;
        // Ground vehicles pass a landing point like any other, as they have nothing to land.
        if (ground_vehicle || !planet || current->flag != 1) {
            if (id >= 0) {
                script_signal_reach(o, id, current->flag != 2 ? 1 : 0);
                if (!o->pp) return; // the script took the points away
            }
            if (++o->pp_index >= o->pp_count) {
                // Clearing the list destroys the points, so the first position is saved and
                // written into the new list.
                const Vector3d first = o->pp[0].position;
                clear_patrol_points(o);
                next_patrol_point(o);
                if (!o->pp || o->pp_count <= 0) return;
                o->pp[0].position = first;
            }
            steer_to_point(o->pp[o->pp_index].position);
        } else {
            order_land(o, steer_point, id);
            // This may step past the last point. state_target_search checks the index before it
            // calls patrol again.
            ++o->pp_index;
            script_signal_reach(o, id, 1);
        }
    }
    take_off(o);
    tactical_fly_with(o, nullptr, step);
}

void state_target_search(DynamicObject* o, const TacticalStep& step)
{
    take_off(o);
    recover_forward(o, step.frame_ms);
    if (!o->target) {
        if (is_fleet_or_crew(o) && waypoint_list_of_object(o)) {
            o->action = ACTION_WAYFOLLOW;
            return;
        }
        if (o->pp && o->pp_index >= 0 && o->pp_index < o->pp_count) {
            patrol(o, step);
            return;
        }
    }
    tactical_steer_to(o, o->frame_start_position);
    o->goal_distance = 0.0f;
    if (o->target) {
        o->action = ACTION_PURSUE;
    } else if (WorldObject* escorted = o->escorted) {
        const Vector3d p = offset_point(o, escorted);
        // An escort within this range simply coasts to a stop; beyond it, it flies back to its
        // place beside the escorted object.
        if (p.Minus(o->position).Length() > o->radius + escorted->radius + ESCORT_STRAY) {
            tactical_steer_to(o, p);
            tactical_fly_with(o, escorted, step);
            return;
        }
    }
    // Damping is 0.0005 per ms, so a 20 ms frame takes off 1% of the velocity.
    o->velocity = o->velocity.Minus(o->velocity.Times(step.damping));
}

// The dust-off countdown of a craft waiting at a waypoint: announced at whole minutes from two
// minutes, every ten seconds from a minute, every second from five; at 0 the craft goes on.
void dust_off_countdown(DynamicObject* o, int frame_ms)
{
    const std::int32_t before = o->dust_off_ms;
    // Rounds down for negative times too, where plain division rounds toward zero: -1500 in units
    // of 1000 gives -2000.
    auto floor_to = [](std::int32_t t, std::int32_t unit) {
        const std::int32_t q = t / unit;
        return (t % unit != 0 && t < 0 ? q - 1 : q) * unit;
    };
    char text[160];
    text[0] = 0;
    int display = 150;
    const std::int32_t after = before - frame_ms;
    const std::int32_t second = floor_to(before, 1000);
    const std::int32_t ten = floor_to(before, 10000);
    if (second <= 5000) {
        // A mark is announced in the frame that crosses or lands on it. From 4010 to 3990 the text
        // says 4; a frame ending exactly on 4000 announces it, and the next, starting there, does
        // not repeat it.
        if (before > second && second >= after) {
            std::snprintf(text, sizeof text, "%s, DUST-OFF IN %d...", object_name(o), second / 1000);
            display = 500;
        }
    } else if (ten <= 60000) {
        if (before > ten && ten >= after)
            std::snprintf(text, sizeof text, "%s, DUST-OFF IN %d SECONDS", object_name(o), ten / 1000);
    } else {
        const std::int32_t minute = floor_to(before, 60000);
        if (before > minute && minute >= after)
            std::snprintf(text, sizeof text, "%s, DUST-OFF IN %d MINUTES", object_name(o), minute / 60000);
    }
    o->dust_off_ms = after;
    // At 0 the craft moves on and any text made above is dropped, so a zero is never announced. A
    // negative start value ends here in its first frame.
    if (after <= 0) {
        o->dust_off_ms = 0;
        if (WaypointList* list = waypoint_list_of_object(o))
            if (autopilot_next_waypoint(o, list, -1) != 0 && o->mission != MISSION_DOCK) resume_waypoints(o);
        return;
    }
    if (text[0]) crew_message(0, text, nullptr, display, 15, 0);
}

void state_halt(DynamicObject* o, const TacticalStep& step)
{
    o->goal_distance = 0.0f;
    o->velocity.Scale(step.halt);
    if (o->nav_mode == NAV_FIXED_ORBIT) {
        steer_craft(o, step.seconds);
    } else if (o->definition && o->definition->kind == KIND_SLOW_THINKER &&
               !(o->definition->flags & (DEF_FLIES | DEF_SELF_PROPELLED))) {
        steer_craft(o, step.seconds);
        if (o->target) engage_request = 1;
    }
    if (o->dust_off_ms != 0) dust_off_countdown(o, step.frame_ms);
}

// Before the dispatch: the mission's own state, manoeuvres, the way to another region and the halts.
int prologue(DynamicObject* o, const TacticalStep& step)
{
    switch (o->mission) {
    case MISSION_DOCK:
    case MISSION_RECOVER:
    case MISSION_JUMP:
    case MISSION_GET_DRONE:
    case MISSION_GET_TEAM:
    case MISSION_GET_OC:
    case MISSION_LEAVE:
    case MISSION_TOW:
        // Set anew each frame, so these missions return to this state whatever a handler chose,
        // except while the craft is still climbing out of a planet.
        if (o->action != ACTION_LEAVE_PLANET) o->action = ACTION_COLLIDE;
        break;
    default:
        break;
    }
    // A local copy: the overrides below hold for this frame and leave o->action alone. Later ones
    // win, so a route step replaces the drift of stopped engines and a halt replaces both.
    int state = o->action;
    if (!(player_object && player_object->sequence_running) && o->break_timer_ms > 100) hover_step(o, step.seconds);
    if (in_planet_region(o) && o->fleet_slot >= 1 && o->fleet_slot <= 16 && !fleet_records[o->fleet_slot].engines_running)
        state = ACTION_DRIFT;

    if (o->destination_region == -1) {
        if (!o->route_step) {
            for (WorldObject* other : {o->goal, o->escorted})
                if (other && region_second_flag_clear(other) && other->region != o->region) object_set_target(o, other);
        }
        if (o->target && region_second_flag_clear(o->target)) {
            if (o->target->region == o->region)
                o->route_step = nullptr;
            else if (!o->route_step)
                navigation_goal(o);
        }
    } else if (o->region && o->destination_region == o->region->index) {
        o->destination_region = -1;
    } else if (!o->route_step) {
        // The result is dropped; the call is made for its effect on the route.
        navigation_goal(o);
    }

    if (o->route_step && o->action != ACTION_HALT) state = ACTION_COLLIDE;
    // A script's halt waits until no destination region is pending, while a disabled craft stops
    // at once.
    if (o->disabled || ((o->script_halt & 1) && o->destination_region == -1)) state = ACTION_HALT;
    // Landing is left out because tactical_land uses NAV_NONE to mark its final descent; switching
    // to following here would send it back to the approach.
    if (o->nav_mode == NAV_NONE && state != ACTION_HALT && state != ACTION_LAND && !object_is_immobile(o))
        o->nav_mode = NAV_FOLLOW;
    return state;
}

} // namespace

void tactical_steer_to(DynamicObject* o, const Vector3d& p)
{
    steer_point = p;
    steer_point_valid = 1;
    o->goal_distance = static_cast<float>(p.Minus(own_position).Length());
}

void tactical_fly_with(DynamicObject* o, WorldObject* goal, const TacticalStep& step)
{
    // Takeoff releases control in steps: at 2000 ms or more neither speed nor steering is touched,
    // below that the craft steers, and at 0 its speed is controlled as well.
    if (o->takeoff_timer_ms == 0) update_speed(o, goal, step.frame_ms);
    if (o->takeoff_timer_ms < 2000) steer_craft(o, step.seconds);
}

void tactical_signal_reach(DynamicObject* o, WorldObject* reached)
{
    script_signal_reach(o, object_content_index(o->region, reached), 0);
    // Refreshed after the script signal so that later distances in this frame start from where the
    // object now is.
    own_position = o->position;
}

void tactical_keep_level(DynamicObject* o)
{
    // Raises only the steer point; goal_distance keeps the value measured to the original point.
    if (in_planet_region(o) && steer_point.z < own_position.z) steer_point.z = own_position.z;
}

void pick_attack_offset_point(DynamicObject* o)
{
    float r = o->radius + 100.0f;
    if (o->target) r += radius_of(navigation_goal(o));
    const int k = 4 + game_rand() % 4;
    // With a radius of 20 and a target of 30, r is 150 and the length runs from 600 to 1050. The
    // same length is used ahead and sideways, so a length of 600 puts the point about 849 from the
    // goal, at 45 degrees off the nose axis.
    const double length = truncate_to_int(static_cast<float>(k) * r);
    const std::uint32_t a = static_cast<std::uint32_t>(game_rand()) << 16;
    std::int32_t c, n;
    sin_cos_binary_angle(c, n, a);
    // The old break point is kept in this case, though both random numbers have been drawn by
    // then.
    if (o->definition && definition_is_person(o->definition) && o->pad_timer_ms != 0) return;
    // Sine and cosine come as integers scaled by 2 to the 30th, hence the divisor.
    const Vector3d local(length, length * c / 1073741824.0, length * n / 1073741824.0);
    o->break_point = goal_position.Plus(o->orientation.RotateVector(local));
    if (in_planet_region(o)) lay_over_ground(o, o->break_point);
}

void tactical_flight(DynamicObject* o, int frame_ms)
{
    if (!o->definition) return;
    TacticalStep step;
    step.frame_ms = frame_ms;
    step.seconds = static_cast<float>(frame_ms) * 0.001f;
    step.damping = static_cast<float>(frame_ms) * 0.0005f;
    // The share of speed kept by a halting craft: 0.955 for a 50 ms frame. The limits make very
    // short frames still brake by 1% and keep a long one from removing more than half.
    step.halt = std::clamp(1.0f - step.seconds * 0.9f, 0.5f, 0.99f);

    bool break_off = false;
    // A negative timer is a one-time request to break off. It is cleared whatever the state, but
    // only state_pursue acts on it.
    if (o->align_timer_ms < 0) {
        o->align_timer_ms = 0;
        break_off = true;
    }
    step.reach = o->radius + 100.0f;
    // Uses the radius of the object actually flown to, which can be a stop on the route and not
    // the target.
    if (o->target) step.reach += radius_of(navigation_goal(o));

    const int state = prologue(o, step);
    switch (state) {
    case ACTION_BREAK: state_break(o, step); break;
    case ACTION_COLLIDE: state_collide(o, step); break;
    case ACTION_ENTER_ORBIT: tactical_enter_orbit(o, step); break;
    case ACTION_ORBIT: tactical_orbit(o, step); break;
    case ACTION_ESCORT: state_escort(o, step); break;
    case ACTION_WAYFOLLOW: tactical_wayfollow(o, step); break;
    case ACTION_PURSUE: state_pursue(o, break_off, step); break;
    case ACTION_TARGET_SEARCH: state_target_search(o, step); break;
    case ACTION_LEAVE_PLANET: tactical_leave_planet(o, step); break;
    case ACTION_DEPLOY_TEAM: tactical_deploy_team(o, step); break;
    case ACTION_BEAM_UP: tactical_beam_up(o, step); break;
    case ACTION_BEAM_DOWN: tactical_beam_down(o, step); break;
    case ACTION_HALT: state_halt(o, step); break;
    case ACTION_LAND: tactical_land(o, step); break;
    case ACTION_LANDING_OPS: tactical_landing_ops(o, step); break;
    default:
        // The driving states are tested as a range, so their enum values must stay contiguous. A
        // state outside it with no case above does nothing this frame.
        if (state >= ACTION_WALK_AHEAD && state <= ACTION_WALK_REV_RIGHT) tactical_drive(o, state, step);
        break;
    }
}
