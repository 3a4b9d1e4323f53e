// The AI states that move an object along its orders rather than against an enemy: entering and holding
// an orbit, following waypoints, climbing out of a planet and landing.
#include "flight/tactical_states.h"

#include "audio/sound.h"
#include "core/error_log.h"
#include "commands/tacops.h"
#include "crew/crew_messages.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_geometry.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/orders.h"
#include "dynamics/speed_control.h"
#include "dynamics/surface_placement.h"
#include "flight/autopilot.h"
#include "flight/goals.h"
#include "flight/manoeuvres.h"
#include "flight/region_transit.h"
#include "flight/steering.h"
#include "flight/terrain_following.h"
#include "flight/view_sequences.h"
#include "core/vector3d.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"
#include "world/waypoints.h"
#include "world/world_random.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr float ORBIT_RADIUS = 8000.0f;
constexpr float ORBIT_ADVANCE_ENTRY = 1000.0f;
constexpr float ORBIT_ADVANCE = 1000000.0f;
constexpr float ORBIT_THRUST = 150.0f;
constexpr double WAYFOLLOW_SPEED_CAP = 3200.0;
constexpr double LEAVE_AHEAD = 3048.0000376701355;  // 10000 feet
constexpr double LEAVE_UP = 18288.000226020813;     // 60000 feet
constexpr double LEAVE_HEIGHT = 15240.000188350677; // 50000 feet: the craft is out
constexpr float LEAVE_MARGIN = 150000.0f;
constexpr float LAND_FLARE_HEIGHT = 30.48f; // 100 feet
constexpr float LAND_SPEED = 75.0f;
constexpr float LAND_SINK_RATE = 0.097536f; // per ms of frame time
constexpr std::uint8_t STATUS_THRUST_SPENT = 0x10;
constexpr std::uint8_t THRUST_FINAL_DESCENT = 0x2;

bool in_planet_region(const DynamicObject* o)
{
    return o->region && o->region->planet_surface != 0;
}

bool is_fleet_or_crew(const DynamicObject* o)
{
    return o->fleet_slot >= 0 || o->crew_index >= 0;
}

bool is_ground_vehicle(const DynamicObject* o)
{
    return o->fleet_slot >= 33 && o->fleet_slot <= 48;
}

Vector3d forward_axis(const DynamicObject* o)
{
    return matrix_column(o->orientation.rotation, 0);
}

// The orbit point moves ahead along the nose and back onto the sphere around the centre.
void advance_orbit_point(DynamicObject* o, const Vector3d& centre)
{
    const Vector3d ahead = o->orbit_point.Plus(forward_axis(o).Times(o->goal_distance));
    o->orbit_point = centre.Plus(ahead.Minus(centre).Normalized().Times(ORBIT_RADIUS));
    tactical_steer_to(o, o->orbit_point);
}

// The planet through which the region of the list's next waypoint is entered.
WorldObject* next_waypoint_planet(WaypointList* list)
{
    const Region* r = waypoint_region(waypoint_list_index(list), list->reached + 1);
    return r && r->gate_entry ? r->gate_entry->object : nullptr;
}

// Where a landing craft steers: the point its landing order gave (the waypoint it reached, the point
// ahead of Ctrl+E, a script's or a patrol's landing point), at its own height. An order list of the craft
// does not move it: the list's next waypoint is not where a landing ordered elsewhere sets down.
Vector3d landing_steer_point(const DynamicObject* o)
{
    return Vector3d(o->landing_point.x, o->landing_point.y, own_position.z);
}

// The feature of the space region whose link leads into the planet region: where a craft comes out.
WorldObject* planet_feature(Region* space, const Region* planet)
{
    for (int i = 0; i < space->content_count; ++i) {
        const RegionContent& c = space->contents[i];
        if (c.type < 1 || c.type > 3 || !c.object) continue;
        for (int k = 0; k < c.link_count; ++k)
            if (c.links && c.links[k] == planet) return c.object;
    }
    return nullptr;
}

ShipRecord* record_of(DynamicObject* o)
{
    return is_fleet_record(o) ? static_cast<ShipRecord*>(o) : nullptr;
}

} // namespace

void orbit_reached(DynamicObject* o)
{
    if (!o || o->fleet_slot < 0 || o->fleet_slot > 16) return;
    ShipRecord& record = fleet_records[o->fleet_slot];
    const bool controlled = player_object && static_cast<DynamicObject*>(player_object) == o;
    if (player_object && player_object->orbit_state == 1) {
        record.orbit_state = 2;
        if (controlled) {
            static const char* const voice[] = {"JXV81LFO.WAV", nullptr};
            crew_message(2, message_text("JXV81LFO"), voice, 1000, 15, 0);
            sound_queue_delayed("JXV26.WAV", 10000);
        }
        o->nav_mode = NAV_FIXED_ORBIT;
    } else {
        record.orbit_state = 0;
        if (controlled) {
            static const char* const voice[] = {"JXV81MFO.WAV", nullptr};
            crew_message(2, message_text("JXV81MFO"), voice, 500, 15, 0);
        }
        o->nav_mode = NAV_FOLLOW;
        o->orbit_center = nullptr;
    }
}

void tactical_enter_orbit(DynamicObject* o, const TacticalStep& step)
{
    recover_forward(o, step.frame_ms);
    if (o->target) {
        o->action = ACTION_HALT;
        return;
    }
    tactical_steer_to(o, o->orbit_point);
    if (o->goal_distance < ORBIT_ADVANCE_ENTRY) advance_orbit_point(o, goal_point(o, false));
    if (o->goal_distance < o->definition->arrival_distance) {
        tacops_camera = Vector3d(0.0, 0.0, 500000.0);
        o->status_flags &= static_cast<std::uint8_t>(~STATUS_THRUST_SPENT);
        o->thrust = ORBIT_THRUST;
        o->action = ACTION_ORBIT;
        // The centre reached is told to the scripts even when the orbit entry lets it go.
        WorldObject* centre = o->orbit_center;
        orbit_reached(o);
        tactical_signal_reach(o, centre);
    }
    update_speed(o, nullptr, step.frame_ms);
    steer_craft(o, step.seconds);
}

void tactical_orbit(DynamicObject* o, const TacticalStep& step)
{
    if (!o->target) {
        o->action = ACTION_HALT;
        return;
    }
    tactical_steer_to(o, o->orbit_point);
    if (o->goal_distance < ORBIT_ADVANCE) advance_orbit_point(o, goal_point(o, false));
    update_speed(o, nullptr, step.frame_ms);
    steer_craft(o, step.seconds);
}

void tactical_wayfollow(DynamicObject* o, const TacticalStep& step)
{
    WorldObject* goal = nullptr;
    o->goal_distance = 0.0f;
    WaypointList* list = waypoint_list_of_object(o);
    if (!list) {
        if (o->velocity.Length() > WAYFOLLOW_SPEED_CAP) {
            o->velocity.Scale(0.5f);
            o->thrust = 0.0f;
        }
        if (!is_fleet_or_crew(o)) o->action = ACTION_TARGET_SEARCH;
        return;
    }
    recover_forward(o, step.frame_ms);
    const int index = waypoint_list_index(list);
    const int first = list->reached;
    // One pass over the list at most: a list whose waypoints all lie within reach (or whose advance does
    // not move on) must not hold the frame.
    for (int pass = 0; pass < WAYPOINTS_PER_LIST; ++pass) {
        if (o->mission == MISSION_ENTER_ATMOSPHERE) {
            if (!o->target) o->target = next_waypoint_planet(list);
            goal_position = goal_point(o, false);
            tactical_steer_to(o, goal_position);
            if (object_is_base_feature(o->target)) {
                if (enter_planet(o, o->target, static_cast<int>(o->goal_distance), list)) return;
                tactical_fly_with(o, o->target, step);
            } else {
                tactical_fly_with(o, nullptr, step);
            }
            return;
        }
        const int next = list->reached + 1;
        tactical_steer_to(o, waypoint_position(index, o, next));
        float factor = 1.0f;
        const bool dwell = waypoint_dwell_ms(list) != 0;
        if (in_planet_region(o) && o->velocity.Length() > o->goal_distance / 15.0f && dwell) {
            factor = 4.0f;
            steer_point.z = terrain_height(steer_point.x, steer_point.y);
        }
        if (o->goal_distance >= factor * o->definition->arrival_distance) {
            goal = waypoint_target(index, next);
            break;
        }
        if (dwell) {
            if (!is_ground_vehicle(o)) {
                order_land(o, steer_point, -1);
                break;
            }
            o->goal_distance = 0.0f;
            o->velocity.Scale(step.halt);
        }
        if (waypoint_action_step(o, list) == 0) break;
        const int before = list->reached;
        const int advance = autopilot_next_waypoint(o, list, first);
        if (advance == 0) return;
        if (advance != 2 || list->reached == before) break;
    }
    if (steer_point_valid) {
        take_off(o);
        tactical_fly_with(o, goal, step);
    } else {
        o->velocity = o->velocity.Minus(o->velocity.Times(step.damping));
    }
}

void tactical_leave_planet(DynamicObject* o, const TacticalStep& step)
{
    recover_forward(o, step.frame_ms);
    tactical_steer_to(o, own_position.Plus(Vector3d(LEAVE_AHEAD, 0.0, LEAVE_UP)));
    take_off(o);
    if (own_position.z >= LEAVE_HEIGHT) {
        o->action = ACTION_TARGET_SEARCH;
        Region* planet = o->region;
        Region* space = planet ? planet->related : nullptr;
        if (!space) {
            // A planet region without the space region it lies in: the craft stays where it is.
            append_debug_log(std::string(object_name(o)) + " cannot leave the planet: its region has no space above");
        } else {
            ShipRecord* record = record_of(o);
            Vector3d p = record ? record->saved_position : o->orbit_point;
            if (p.x == 0.0 && p.y == 0.0 && p.z == 0.0) {
                if (WorldObject* k = planet_feature(space, planet)) {
                    const float d = k->radius + LEAVE_MARGIN + o->radius;
                    Vector3d direction;
                    if (o->target && o->target->region == space)
                        direction = o->target->position.Minus(k->position).Normalized();
                    else
                        random_unit_vector(&direction);
                    p = k->position.Plus(direction.Times(d));
                }
            }
            transfer_object_to_region(o, p, p.Times(2.0f), planet, space);
            own_position = o->position; // the rest of the frame flies on from the exit point
        }
    }
    tactical_fly_with(o, nullptr, step);
}

void tactical_land(DynamicObject* o, const TacticalStep& step)
{
    if (!in_planet_region(o)) return;
    const int ms = step.frame_ms;
    if (o->velocity.Dot(forward_axis(o)) <= 0.0) {
        turn_upright(o, ms);
        recover_forward(o, ms);
        return;
    }
    const std::int8_t nav = o->nav_mode;
    if (nav == NAV_AVOID_COLLISION_TURN || nav == NAV_PITCH_ALIGN || nav == NAV_YAW_ALIGN || nav == NAV_ROLL_ALIGN) {
        tactical_steer_to(o, landing_steer_point(o));
        steer_craft(o, step.seconds);
        if (nav == NAV_YAW_ALIGN) o->velocity.z = std::max(o->velocity.z - LAND_SINK_RATE * ms, -50.0);
        return;
    }
    Vector3d local = o->orientation.InverseRotateVector(o->velocity);
    local.x -= local.x * step.seconds;
    o->velocity = o->orientation.RotateVector(local);
    if (o->on_ground) {
        o->velocity.Scale(0.5f);
        return;
    }

    tactical_steer_to(o, landing_steer_point(o));
    const float c = ground_clearance(o);
    const Vector3d reach(0.0, 0.0, o->radius);
    const float ground =
        std::max(ray_test(o->region, own_position.Plus(reach), own_position.Minus(reach), nullptr) - c, 0.0f);
    const float height = std::max(static_cast<float>(own_position.z) - c - ground, 0.0f);
    const float arrival = o->definition->arrival_distance;
    if (o->nav_mode != NAV_NONE && o->goal_distance <= 2.0f * arrival) o->nav_mode = NAV_NONE;

    if (o->goal_distance >= 3.0f * arrival || o->nav_mode != NAV_NONE) {
        // The approach: over the ground toward the point, sinking while high.
        if (o->nav_mode == NAV_NONE) o->nav_mode = NAV_FOLLOW;
        steer_point.z = ground;
        steer_craft(o, step.seconds);
        if (height > LAND_FLARE_HEIGHT) o->velocity.z -= LAND_SINK_RATE * ms;
        return;
    }
    if (o->goal_distance > 750.0f) follow_terrain(o, ms);
    const float top = std::min(LAND_SPEED, static_cast<float>(o->definition->approach_speed));
    const float across = static_cast<float>(std::hypot(o->velocity.x, o->velocity.y));
    if (across > top || height > LAND_FLARE_HEIGHT) {
        // Too fast or too high: brake, the harder the lower, and keep at least some way on.
        if (height > 0.0f)
            o->velocity =
                o->velocity.Minus(o->velocity.Times(step.seconds * std::min(0.5f, 304.80002f / (2.0f * height))));
        else
            o->velocity = o->velocity.Minus(o->velocity.Times(step.damping));
        if (across < top) o->velocity.Scale(1.0f + step.seconds * (top - across));
        steer_point.z = ground;
        o->nav_mode = NAV_FOLLOW;
        steer_craft(o, step.seconds);
    } else if (o->goal_distance >= 15.0f) {
        // Beside the point: drift over to it level, slowing in the last 160.
        turn_upright(o, ms);
        float speed = across;
        if (o->goal_distance < 160.0f) speed = across * (o->goal_distance - 6.0f) * 0.05f;
        speed = std::max(std::min(speed, top - 1.1f), top * 0.1f);
        const Vector3d way = steer_point.Minus(own_position);
        o->velocity = Vector3d(way.x, way.y, 0.0).Normalized().Times(speed);
        o->status_flags |= STATUS_THRUST_SPENT;
    } else {
        // Over the point: sink onto it, settling on the ground's slope in the last 100 feet.
        o->velocity.Scale(0.01f);
        o->velocity.z -= 0.0097536 * ms;
        if (height >= LAND_FLARE_HEIGHT) {
            float speed = std::min(height - LAND_FLARE_HEIGHT + 70.0f, 0.75f * top);
            if (o->velocity.Dot(forward_axis(o)) < 0.0) speed = -speed;
            o->velocity = o->velocity.Normalized().Times(speed);
            steer_point.z = ground;
            o->nav_mode = NAV_FOLLOW;
            steer_craft(o, step.seconds);
        } else {
            if (ShipRecord* record = record_of(o)) record->thrust_flags |= THRUST_FINAL_DESCENT;
            o->velocity = o->velocity.Normalized().Times(height * 0.3f * 70.0f / LAND_FLARE_HEIGHT + 1.0f);
            const Vector3d at(o->landing_point.x, o->landing_point.y, own_position.z);
            ray_test(o->region, at.Plus(reach), at.Minus(reach), nullptr);
            turn_toward(o, 3, surface_normal, matrix_column(o->orientation.rotation, 2), 80.0f * ms, 4096, false,
                        nullptr);
        }
        o->status_flags |= STATUS_THRUST_SPENT;
    }
}
