// A landed craft's people set down on foot as one team, people moved between a shuttle and the other
// craft it carries, and a carried drone's cargo unloaded into the shuttle.
#include "flight/transporter_beam.h"

#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/item_defs.h"
#include "data/language_texts.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/launch.h"
#include "dynamics/orders.h"
#include "flight/orders.h"
#include "onfoot/person_actions.h"
#include "world/fleet_records.h"
#include "world/waypoints.h"

#include <cstdio>

namespace {

constexpr int PLANET_ROOM = 107;
constexpr int FIRST_SHUTTLE_SLOT = 17;
constexpr int DRONE_SLOTS = 10;

// A null pointer stays null through both casts, so the result of launch_object can be tested after
// the conversion.
DynamicObject* as_dynamic_object(MovingObject* o)
{
    return static_cast<DynamicObject*>(static_cast<WorldObject*>(o));
}

// The shuttle number of a shuttle object, -1 for anything else.
int shuttle_number(const DynamicObject* shuttle)
{
    // Without gamer there are no shuttle records to index, so a result of 0 or more also tells the
    // callers that gamer can be dereferenced.
    if (!shuttle || !gamer) return -1;
    // Slot 17 gives shuttle 0 and slot 19 gives shuttle 2; slots below 17 come out negative and
    // are turned into -1.
    const int k = shuttle->fleet_slot - FIRST_SHUTTLE_SLOT;
    return k >= 0 && k < CRAFT_RECORD_COUNT ? k : -1;
}

// Expects a valid shuttle index. A negative stored number is handed on as it is, so callers test
// for below zero rather than for -1.
int carried_drone_of(int k)
{
    const int d = gamer->shuttles[k].carried_drone;
    return d < CRAFT_RECORD_COUNT ? d : -1;
}

void shuttle_cargo_message(int k, const char* key)
{
    char text[128];
    // Shuttle indexes count from 0 but the message counts from 1: index 0 is shown as SC-1.
    std::snprintf(text, sizeof text, "SC-%d: %s", k + 1, message_text(key));
    crew_message(0, text, nullptr, 1000, 15, 0);
}

Vector3d forward_axis(const DynamicObject* o)
{
    return matrix_column(o->orientation.rotation, 0);
}

} // namespace

// Walks the craft's crew entries and launches a person object for each one the roster lets go. The
// first person placed leads the team and the later ones escort that leader.
void deploy_team_on_foot(int team_code, DynamicObject* craft)
{
    if (!craft || !gamer || !craft->region || !craft->region->planet_surface) return;
    // The cast holds only for an object that lies in fleet_records, so the next test compares
    // addresses before record is read.
    ShipRecord* record = static_cast<ShipRecord*>(craft);
    if (craft->fleet_slot < 0 || craft->fleet_slot >= FLEET_RECORD_COUNT || craft != &fleet_records[craft->fleet_slot])
        return;
    Region* region = craft->region;
    const Vector3d f = forward_axis(craft);
    const double reach = 2.0 * craft->radius;
    const Vector3d origin(craft->position.x - f.x * reach, craft->position.y + f.y * reach, 0.0);

    DynamicObject* leader = nullptr;
    int placed = 0;
    // The entry is taken by reference because a person who leaves is struck from the craft's own
    // list.
    for (std::uint8_t& entry : record->crew_ids) {
        const int p = entry;
        // Empty entries, roster index 0 and the marines of kind 3 stay aboard.
        if (p == ROSTER_NOBODY || p == 0 || marine_is_kind3(p)) continue;
        CrewMember* m = crew_member_by_index(p);
        // The move comes before any other change, so a person it refuses keeps the entry and the
        // old location.
        if (!m || !gamer->move_crew_to_location(m, PLANET_ROOM)) continue;
        if (p < CREW_WAYPOINT_MAP_SIZE) crew_waypoint_map[p] = static_cast<std::int8_t>(team_code);
        entry = ROSTER_NOBODY;
        m->set_deploy_region(static_cast<std::int16_t>(planet_content_of_region(region)));
        m->set_location(LOCATION_SET_DOWN);

        DynamicObject* o =
            as_dynamic_object(launch_object(region, LAUNCH_AHEAD, 0, nullptr, craft, 0, crew_model_file(p), 1.0f, p));
        if (!o) continue;
        o->fleet_slot = -1;
        order_halt(o);
        o->velocity = Vector3d();
        o->thrust = 0.0f;
        object_set_crew_link(o, 0, crew_role_code(p));
        // The grid has three places to a row, three body radii apart. The fifth person (placed =
        // 4) stands in column 1 of row 1. A failed launch does not raise placed, so it leaves no
        // gap.
        const float g = o->radius * 3.0f;
        const float x = static_cast<float>(origin.x) + g * static_cast<float>(placed % 3);
        const float y = static_cast<float>(origin.y) + g * static_cast<float>(placed / 3);
        // This must run before the animation is chosen, since it may set NAV_FLOATING, which the
        // test below reads.
        set_down_person(o, region, x, y);
        if (!leader)
            leader = o;
        else
            order_escort(o, leader);
        if (o->nav_mode != NAV_FLOATING) choose_person_animation(o, 0);
        ++placed;
    }
}

int craft_transfer_to_carried_oc(DynamicObject* shuttle, int person)
{
    const int k = shuttle_number(shuttle);
    return k < 0 ? 0 : gamer->transfer_to_carried_oc(person, k);
}

int craft_transfer_from_carried_oc(DynamicObject* shuttle, int person)
{
    const int k = shuttle_number(shuttle);
    return k < 0 ? 0 : gamer->transfer_from_carried_oc(person, k);
}

// Looks at the counts alone, not at the item kinds, and answers 0 for an object that is no
// shuttle.
int drone_has_cargo(DynamicObject* shuttle)
{
    const int k = shuttle_number(shuttle);
    const int d = k < 0 ? -1 : carried_drone_of(k);
    if (d < 0) return 0;
    for (const std::int16_t count : gamer->drones[d].held_counts)
        if (count != 0) return 1;
    return 0;
}

void load_drone_cargo(DynamicObject* shuttle)
{
    const int k = shuttle_number(shuttle);
    const int d = k < 0 ? -1 : carried_drone_of(k);
    if (d < 0) return;
    DroneRecord& drone = gamer->drones[d];
    ShuttleRecord& hold = gamer->shuttles[k];
    // The free space is read once and then kept up to date here, unit by unit, as items move.
    int space = gamer->shuttle_cargo_space(k);
    for (int i = 0; i < DRONE_SLOTS; ++i) {
        const int item = drone.held_items[i];
        // A slot without an item kind holds nothing that could be moved, whatever its count says.
        if (drone.held_counts[i] == 0 || item < 0 || item >= ITEM_KIND_COUNT) continue;
        while (drone.held_counts[i] > 0) {
            const int size = item_component_disp(item);
            // A unit that fits exactly is still taken. With 10 free and three units of size 4, two
            // move (10, 6, 2) and the third ends the whole transfer, leaving the rest in the drone
            // even if a later item were smaller.
            if (space - size < 0) {
                shuttle_cargo_message(k, "DYN_AI_FULL");
                return;
            }
            --drone.held_counts[i];
            space -= size;
            ++hold.cargo[item];
        }
    }
    shuttle_cargo_message(k, "TRANSIT_DRONE_CARGO_LOADED");
}
