// Placeholders of the world.
#include "world/waypoints.h"
#include "core/frame_state.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "hud/view_state.h"
#include "pending/frame_services.h"
#include "pending/pending.h"
#include "world/probes.h"

#include <cstdint>
#include <string>
#include <strings.h>
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/mission_files.h"
#include "world/placement.h"
#include "world/saved_game.h"
#include "world/scenario.h"
#include "world/waypoints.h"

int planet_clock_offset = 0;

// Until the scenario start exists: the capital ship's record alone in the first region, as the player's
// craft with the demo capital ship's definition, in its front view, with the clocks that a scenario start
// sets.
void restart()
{
    ORVAX_PENDING();
    loaded_profile = 0; // as a restored game sets it
    ramp_factor = 0.0f;
    event_clock_ms = 0;
    game_clock_ms = 30000;
    planet_clock_offset = 0;
    Region* region = region_at(0);
    if (!region) return;
    ShipRecord& ship = fleet_records[0];
    ship.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    ship.fleet_slot = 0;
    ship.is_capital_ship = 1;
    ship.slot_state = 1;
    ship.region = region;
    ship.next = nullptr;
    // The demo's craft class; a galaxy without it leaves the record without a definition.
    for (const auto& craft : class_table.classes) {
        if (!craft->has_name || strcasecmp(craft->name.c_str(), "KAVRENSTRIDER") != 0) continue;
        if (craft->definition_index > 0 && craft->definition_index < object_definitions.count)
            ship.definition = &object_definitions.table[craft->definition_index];
        break;
    }
    view_mode = VIEW_COMMAND_CRAFT;
    region->objects = &ship;
    region->object_count = 1;
    region->next_active = nullptr;
    active_regions = region;
    player_object = &ship;
}

// Undoes what the stand-in scenario start built.
void free_world()
{
    ORVAX_PENDING();
    for (Region* r = active_regions; r;) {
        Region* next = r->next_active;
        r->objects = nullptr;
        r->object_count = 0;
        r->flags = 0;
        r->next_active = nullptr;
        r = next;
    }
    active_regions = nullptr;
    for (ShipRecord& record : fleet_records) {
        record.slot_state = 0;
        record.region = nullptr;
        record.next = nullptr;
    }
}

void anomaly_update(Region*, int)
{
    ORVAX_PENDING();
}
void launch_from_station()
{
    ORVAX_PENDING();
}
int save_game()
{
    ORVAX_PENDING();
    return 0;
}
void waypoints_detach_object(WorldObject*)
{
    ORVAX_PENDING();
}

WorldObject* route_first_gate(DynamicObject*, Region*, Region*)
{
    ORVAX_PENDING();
    return nullptr;
}
void waypoint_list_reset(int)
{
    ORVAX_PENDING();
}

std::int8_t crew_waypoint_map[CREW_WAYPOINT_MAP_SIZE] = {};

char probe_report_text[PROBE_REPORT_TEXT_SIZE] = {};
void probe_report_in_region(int code, Region*)
{
    ORVAX_PENDING();
    pending_record("probe_report_in_region", nullptr, nullptr, code, probe_report_text);
}
// A test may hand in a list.
WaypointList* waypoint_list_of_object(DynamicObject*)
{
    ORVAX_PENDING();
    return reinterpret_cast<WaypointList*>(static_cast<std::intptr_t>(pending_answer("waypoint_list_of_object", 0)));
}
Region* waypoint_region(WaypointList*, int)
{
    ORVAX_PENDING();
    return nullptr;
}
