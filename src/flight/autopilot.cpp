// The end of a waypoint list and the entry into a planet's surface region.
#include "flight/autopilot.h"

#include "core/debug_log.h"
#include "core/game_random.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/object_info.h"
#include "crew/ship_location.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/orders.h"
#include "flight/goals.h"
#include "flight/orders.h"
#include "flight/region_transit.h"
#include "dynamics/capture.h"
#include "dynamics/docking.h"
#include "dynamics/surface_operations.h"
#include "dynamics/towing.h"
#include "flight/cargo_transfer.h"
#include "flight/player_control.h"
#include "world/fleet_records.h"
#include "world/waypoints.h"

// Continues or ends a waypoint list, and moves an object from space into a planet's surface
// region. autopilot_next_waypoint aims the object at the point after the reached one and returns 2
// if the reached index differs from the caller's previous one, else 1. With no point left it
// returns 0 for the player and 1 for others, which head home or halt. enter_planet checks region,
// distance and mission before it picks an arrival point, transfers the object and resets its
// motion.
int autopilot_next_waypoint(DynamicObject* o, WaypointList* list, int previous)
{
    if (list && waypoint_set_advance(list)) {
        object_set_target(o, waypoint_target(waypoint_list_index(list), list->reached + 1));
        return list->reached != previous ? 2 : 1;
    }
    if (o == player_object) {
        const CrewMember* commander = crew_member_by_index(0);
        const bool on_bridge = commander && ship_location_id(commander->location_record()) == 3;
        // A missing commander counts as off the bridge, so a capital ship then halts and its
        // automation is not cleared here.
        if (!player_object->is_capital_ship || on_bridge) {
            crew_message(0, "No More Waypoints, A/P disengaged", nullptr, 750, 15, 0);
            player_object->automation = 0;
        } else {
            crew_message(0, "No More Waypoints.", nullptr, 750, 15, 0);
            order_halt(o);
        }
        return 0;
    }
    if (o->crew_index < 0) {
        order_return_to_base(o);
        pilot_voice_message(o->fleet_slot, message_text("PILOT_RTB1"));
    } else {
        o->flags ^= 0x08000000u;
        order_halt(o);
    }
    return 1;
}

bool enter_planet(DynamicObject* o, WorldObject* planet, int distance, WaypointList* list)
{
    if (!o || !planet || o->region != planet->region) return false;
    // The limit applies to what is left after both radii: with radii of 50 and 6,000, entry opens
    // below a distance of 51,050.
    if (distance - o->radius - planet->radius >= 45000.0f) return false;
    // Tested before the surface lookup, so a leaving object vanishes even at a planet without a
    // surface region.
    if (o->mission == MISSION_LEAVE) {
        vanish_object(o);
        return true;
    }
    Region* surface = region_feature_object(planet);
    if (!surface) return false;
    if (is_fleet_record(o)) set_planet_data_of_object(static_cast<ShipRecord*>(o), object_region_feature(planet));

    const double cruise = o->definition ? o->definition->ceiling : 0.0;
    Vector3d p(0.0, 0.0, cruise);
    if (o->target && o->target->region == surface) p = o->target->position;
    const int index = waypoint_list_index(list);
    // The list's next point overrides the target, which overrides the region's origin; either
    // counts only if it lies on this surface. Just its x and y survive, as the height is replaced
    // below.
    if (list && index >= 0 && waypoint_region(index, list->reached + 1) == surface)
        p = waypoint_position(index, o, list->reached + 1);

    // The arrival is spread off the point, facing slightly down toward it.
    Vector3d q = p;
    p.x += 1066.8 + game_rand() % 304;
    p.y += 1066.8 + game_rand() % 304;
    p.z = cruise;
    // For a ceiling of 5,000 the aim point lies at 4,950, 50 below the arrival.
    q.z = 0.99 * cruise;

    set_planet_approach_point(o, planet);
    debug_printf("%s entered planet at:%08f,%08f,%08f\n", object_name(o), p.x, p.y, p.z);
    transfer_object_to_region(o, p, q, o->region, surface);
    debug_printf("%s on planet at:%08f,%08f,%08f\n", object_name(o), p.x, p.y, p.z);
    if (o->mission == MISSION_ENTER_ATMOSPHERE) o->mission = MISSION_SAD;
    own_position = o->position;

    matrix_from_direction(o->orientation, q.Minus(p));
    // Reads the orientation written just above, so the order matters: the object starts at 250
    // along its new first axis.
    o->velocity = matrix_column(o->orientation.rotation, 0).Times(250.0f);
    o->thrust = 0.0f;
    o->map_flags &= ~1u;
    o->status_flags &= ~0x10u;
    return true;
}
