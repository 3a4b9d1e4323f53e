// Goals reached, orders and waypoint actions.
#include "flight/goals.h"

#include "core/integer_math.h"
#include "commands/craft_orders.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/capture.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/object_release.h"
#include "dynamics/orders.h"
#include "flight/carrier_ai.h"
#include "flight/docking.h"
#include "flight/orders.h"
#include "hud/screen_effects.h"
#include "commands/craft_groups.h"
#include "dynamics/docking.h"
#include "dynamics/surface_operations.h"
#include "dynamics/towing.h"
#include "flight/cargo_transfer.h"
#include "flight/player_control.h"
#include "flight/region_transit.h"
#include "world/awards.h"
#include "world/fleet_records.h"
#include "world/probes.h"
#include "world/region_lists.h"
#include "world/script_signals.h"
#include "world/waypoints.h"

#include <cstdio>

namespace {

ShipRecord* fleet_craft(WorldObject* object)
{
    return is_fleet_record(object) ? static_cast<ShipRecord*>(object) : nullptr;
}

// A cargo object: its cargo byte is set or its definition is of the cargo kind 4.
bool is_cargo_object(const DynamicObject* object)
{
    return object && (object->cargo_pairs != 0 || (object->definition && object->definition->kind == 4));
}

// Ends the current mission and resumes following waypoints. The mission is cleared so that
// goal_reached does not handle the finished one again; an immobile object keeps its nav_mode.
void follow_orders_again(DynamicObject* o)
{
    o->mission = MISSION_NONE;
    o->action = ACTION_WAYFOLLOW;
    if (!object_is_immobile(o)) o->nav_mode = NAV_FOLLOW;
}

// The route step takes precedence over the target, so an object bound for a distant target jumps
// through the features on its way first.
void goal_jump(DynamicObject* o, int mission)
{
    // Planets, stations and bases are entered, not jumped through; gates, flux fields and wormholes are.
    WorldObject* j = o->route_step ? o->route_step : o->target;
    if (!j || object_is_base_feature(j)) return;
    RegionContent* feature = object_region_feature(j);
    if (!feature) return;
    RegionJump(o, feature, nullptr);
    // Only a jump whose own target was this feature ends here. After an intermediate step the
    // target stays, and navigation_goal works on towards it.
    if (mission == MISSION_JUMP && o->target == j) {
        o->action = ACTION_HALT;
        o->target = nullptr;
    }
    // Must be cleared before the next goal is worked out, since goal_reached treats arrival at
    // route_step as a jump whatever the mission is.
    o->route_step = nullptr;
    navigation_goal(o);
}

// A goal that is not dynamic cannot be docked with and is passed to goal_jump; a dynamic one is
// docked with directly, except by the craft the commander is aboard.
void goal_dock(DynamicObject* o, WorldObject* x, int mission)
{
    if (!x->IsDynamic()) {
        goal_jump(o, mission);
        return;
    }
    ShipRecord* record = fleet_craft(o);
    // The commander's own craft goes through the player's docking request, which may ask questions
    // or hold the craft, so dock_with is not called here.
    if (record && commander_is_aboard(o)) {
        record->dock_target = x;
        RequestDocking();
        object_set_target(o, nullptr);
        return;
    }
    dock_with(o, x);
}

// Handles a person, a cargo object or another target in turn. A person found in a launch slot of
// its home frees that slot and ends the method early; the other paths drop the target and resume
// the waypoints.
void goal_recover(DynamicObject* o)
{
    WorldObject* reached = o->target;
    if (!reached) return;
    DynamicObject* t = as_dynamic(reached);
    if (object_is_person(reached)) {
        DynamicObject* home = t && t->crew_index < 0 ? as_dynamic(t->home) : nullptr;
        LaunchSlot* slot = nullptr;
        for (int i = 0; home && home->launch_slots && i < home->n_launch_slots && !slot; ++i)
            if (home->launch_slots[i].object == reached) slot = &home->launch_slots[i];
        if (slot) {
            // The person's home slot is free again once the recovery time, longer when worn, has passed.
            const int recovery = o->definition ? o->definition->recovery_time : 0;
            slot->object = nullptr;
            slot->state = 3;
            // The wait shrinks as condition approaches 120: a recovery_time of 12000 at condition
            // 60 gives 12000 * 60 / 120000 = 6 game minutes, and at condition 120 there is no
            // wait.
            slot->timer = game_minutes() + muldiv_saturating(recovery, 120 - o->condition, 120000);
            vanish_object(reached);
            order_return_to_base(o);
            return;
        }
        order_return_to_base(o);
    } else if (is_cargo_object(t)) {
        load_cargo_craft(o, t, 0, 0);
        // The mission was MISSION_RECOVER on entry, so MISSION_DOCK here was set by the loading.
        // Returning keeps that new mission and its target, which the lines below would clear.
        if (is_fleet_record(o) && o->mission == MISSION_DOCK) return;
    }
    object_set_target(o, nullptr);
    follow_orders_again(o);
    if (t) script_signal_captured(t, o);
    own_position = o->position;
    // Fleet craft stay in the world, as does anything recovered with parameter 1. Parameter 0
    // removes the object, other values only deactivate it.
    if (is_fleet_record(reached) || o->mission_parameter == 1) return;
    if (o->mission_parameter == 0)
        vanish_object(reached);
    else if (t)
        deactivate_object(t);
}

void goal_leave(DynamicObject* o)
{
    if (player_object && player_object->region == o->region) flash_screen(1);
    // The report is built before the transfer because it names the region being left, read from
    // o->region.
    std::snprintf(probe_report_text, sizeof probe_report_text, "%s %s %s", object_name(o),
                  message_text("DYN_TAC_LEFT"), region_name(o->region));
    probe_report_in_region(4, o->region);
    // A destination outside the region table, such as the -1 set below after a transfer, means
    // that the object leaves without a new region.
    if (o->destination_region >= 0 && o->destination_region < region_count) {
        Region* destination = &regions[o->destination_region];
        const Vector3d facing = matrix_column(o->orientation.rotation, 0);
        transfer_object_to_region(o, o->position, facing, o->region, destination);
        // When a feature is found, the object arrives there. Its position, the translation of its
        // orientation and own_position are set together, as movement code such as float_and_sink
        // works on own_position.
        if (WorldObject* feature = random_region_feature(o, 1, 0)) {
            o->position = feature->position;
            o->orientation.translation = feature->position;
            own_position = feature->position;
        }
        o->destination_region = -1;
        if (o->script_order)
            waypoint_navigate(o);
        else
            o->action = ACTION_TARGET_SEARCH;
        return;
    }
    if (o->target)
        vanish_object(o);
    else
        ai_leave_region(o, o->mission);
}

// Serves both ends of a tow. Arrival at anything but tow_target is the pick-up, which clears the
// target and returns to the waypoints; arrival at tow_target is the delivery, followed by the
// tow_order.
void goal_tow(DynamicObject* o, WorldObject* x)
{
    if (x != o->tow_target) {
        DynamicObject* towed = as_dynamic(o->towed);
        // The link must hold from both sides. If the towed object names another tower, nothing
        // changes and the mission stands.
        if (towed && towed->towed_by != o) return;
        if (is_fleet_record(o) && o->towed) craft_full_stop(o);
        object_set_target(o, nullptr);
        follow_orders_again(o);
        return;
    }
    if (DynamicObject* towed = as_dynamic(o->towed)) {
        // Parameter 1 lets the load go on the spot, 2 keeps it in tow, and any other value hands
        // it over to x.
        if (o->mission_parameter == 1) {
            towed->towed_by = nullptr;
            o->towed = nullptr;
        } else if (o->mission_parameter != 2) {
            // A refusal returns before the resets at the end, so tow_target and tow_order survive
            // for another arrival.
            if (!dock_allowed(o, x)) return;
            if (x->IsDynamic()) {
                if (tow_transfer_allowed(o, towed, x)) award_points(towed);
                towed->towed_by = nullptr;
                if (ShipRecord* craft = fleet_craft(towed)) {
                    // A fleet craft that has towed another one halts, and if the load was the
                    // capital ship it then docks with that ship.
                    if (is_fleet_record(o)) {
                        order_halt(o);
                        if (craft->is_capital_ship) dock_with(o, &fleet_records[FLEET_CAPITAL_SHIP]);
                    }
                    if (commander_is_aboard(craft)) {
                        craft->dock_target = x;
                        RequestDocking();
                    }
                    o->towed = nullptr;
                } else {
                    dock_with(towed, x);
                }
            }
            towed->towed_by = nullptr;
            o->towed = nullptr;
        }
    }
    // What the tower does after delivery: 1 halts, 2 docks with x if it is dynamic, 3 escorts x, 4
    // asks the player and halts, anything else returns to base.
    switch (o->tow_order) {
    case 1: order_halt(o); break;
    case 2:
        if (x->IsDynamic()) dock_with(o, x);
        break;
    case 3:
        object_set_target(o, x);
        o->escort_threat = x;
        o->escorted = x;
        break;
    case 4:
        ask_for_orders(o);
        order_halt(o);
        break;
    default: order_return_to_base(o); break;
    }
    // With tow_target empty, the next arrival on a tow mission counts as a pick-up again.
    o->tow_target = nullptr;
    o->mission_parameter = 0;
    o->tow_order = 0;
}

} // namespace

// Entry point for an arrival: x is what o has reached, and the mission picks the handler. Missions
// without a case are ignored.
void goal_reached(DynamicObject* o, WorldObject* x)
{
    if (!o || !x) return;
    // An inactive goal no longer counts, except for a person reaching an object whose definition
    // leaves a wreck.
    if (!x->IsActive()) {
        const DynamicObject* wreck = as_dynamic(x);
        const bool leaves_wreck = wreck && wreck->definition && wreck->definition->wreck_minutes != 0;
        if (!(object_is_person(o) && leaves_wreck)) return;
    }
    int m = o->mission;
    // Only the local copy changes, so the real mission continues after the jump.
    if (x == o->route_step) m = MISSION_JUMP;
    if (m == MISSION_SWEEP && o->mission_parameter == 4) {
        DynamicObject* t = as_dynamic(o->target);
        if (is_cargo_object(t)) load_cargo_craft(o, t, 445, 461);
        return;
    }
    switch (m) {
    case MISSION_DOCK: goal_dock(o, x, m); break;
    case MISSION_CAPTURE: {
        DynamicObject* d = as_dynamic(x);
        // Capture needs x to be both goal and dock_target, disabled (bit 0) and free of its
        // capture lock. Otherwise the arrival is handled as plain docking.
        if (d && x == o->goal && x == o->dock_target && (d->disabled_state & 1) && d->capture_lock_ms == 0) {
            capture_object(d, o);
            o->dock_stay_ms = 900000;
            dock_with(o, x);
            order_return_to_base(o);
        } else {
            goal_dock(o, x, m);
        }
        break;
    }
    case MISSION_RECOVER: goal_recover(o); break;
    case MISSION_JUMP: goal_jump(o, m); break;
    case MISSION_LEAVE: goal_leave(o); break;
    case MISSION_TOW: goal_tow(o, x); break;
    default: break;
    }
}

// Gives 1 when the question was sent, 0 for objects outside the fleet, which never ask.
int ask_for_orders(DynamicObject* o)
{
    if (!is_fleet_record(o)) return 0;
    char text[160];
    std::snprintf(text, sizeof text, "%s %s", craft_group_label(o->fleet_slot), message_text("DYN_TAC_ORDERS?"));
    crew_message(0, text, nullptr, 1000, 15, 0);
    return 1;
}

// reached is the index of the last waypoint done, -1 before the first. Past the eight entries the
// result is 200, which waypoint_action_step answers with its default.
int waypoint_next_action(const WaypointList* list)
{
    const int i = list->reached + 1;
    return i >= 0 && i < 8 ? list->actions[i] : 200;
}

int waypoint_dwell_ms(const WaypointList* list)
{
    const int i = list->reached + 1;
    if (i < 0 || i >= 8 || !list->regions[i] || !list->regions[i]->planet_surface) return 0;
    const int a = list->actions[i];
    // Retrievals get five minutes; the order question, deliveries and drops below get ten seconds.
    // Away from a planet surface there is no dwell.
    if ((a >= 176 && a <= 199) || (a >= 216 && a <= 230)) return 300000;
    if (a == 202 || (a >= 212 && a <= 215) || a == 245) return 10000;
    return 0;
}

bool waypoint_set_advance(WaypointList* list)
{
    const int c = list->reached;
    // Action 211 closes a loop: with reached back at -1, entry 0 is next again.
    if (c + 1 >= 0 && c + 1 < 8 && list->actions[c + 1] == 211) {
        list->reached = -1;
        return true;
    }
    // Advancing needs both the next entry and the one after it in use. From reached 5, entries 6
    // and 7 are tested and reached becomes 6; from 6 there is no entry 8, so the result is false.
    if (c + 2 < 8 && c + 1 >= 0 && list->kinds[c + 1] != 0 && list->kinds[c + 2] != 0) {
        list->reached = static_cast<std::int8_t>(c + 1);
        return true;
    }
    return false;
}

namespace {

// The first passenger who suits the region: a marine of kind 3 only in space, anyone else only on a planet.
bool team_to_drop(DynamicObject* o)
{
    if (!gamer) return false;
    const bool on_planet = o->region && o->region->planet_surface;
    for (int n = 0; n < 20; ++n) {
        int person = 255;
        // Slots 17 to 32 map to shuttles 0 to 15, and 33 to 48 to other craft 0 to 15. Any other
        // slot leaves person at 255, so no team is found.
        if (o->fleet_slot >= 17 && o->fleet_slot <= 32)
            person = gamer->shuttle_occupant(o->fleet_slot - 17, n);
        else if (o->fleet_slot >= 33 && o->fleet_slot <= 48)
            person = gamer->oc_occupant(o->fleet_slot - 33, n);
        if (person == 0 || person == 255) continue;
        const bool space_marine = crew_role_code(person) == 0x100B; // marine kind 3
        // The two flags must differ: a space marine off a planet, or someone else on one.
        if (space_marine != on_planet) return true;
    }
    return false;
}

} // namespace

int waypoint_action_step(DynamicObject* o, WaypointList* list)
{
    const int a = waypoint_next_action(list);
    // The sixteen drone numbers are split over two ranges: 176 to 187 give 4 to 15, and 218 to 221
    // give 0 to 3. The vehicle actions 188 to 199 and 222 to 225 are split the same way.
    if (a >= 176 && a <= 187) {
        retrieve_drone(o, a - 172);
        return 1;
    }
    if (a >= 188 && a <= 199) {
        retrieve_atv(o, a - 184);
        return 1;
    }
    if (a >= 218 && a <= 221) {
        retrieve_drone(o, a - 218);
        return 1;
    }
    if (a >= 222 && a <= 225) {
        retrieve_atv(o, a - 222);
        return 1;
    }
    switch (a) {
    case 202:
        // Limits how often the question repeats: asked at minute 10, wait_until becomes 11, and it
        // is asked again only once the clock has passed 11.
        if (list->wait_until < game_minutes()) {
            list->wait_until = game_minutes() + 1;
            ask_for_orders(o);
        }
        return 0;
    case 212: deliver_cargo(o); return 2;
    case 213:
        // With nobody suited to the region the drop is skipped, giving the same result as a
        // completed delivery.
        if (!team_to_drop(o)) return 2;
        o->deploy_timer_ms = 500;
        o->action = ACTION_DEPLOY_TEAM;
        return 0;
    case 214: deploy_drone(o); return 2;
    case 215: deploy_atv(o); return 2;
    case 237: o->action = ACTION_HALT; [[fallthrough]];
    // Each call halves the speed, so 80 falls to 40 and then 20 instead of stopping at once.
    // Action 237 also sets the halt action first.
    case 245:
        o->goal_distance = 0.0f;
        o->velocity.Scale(0.5f);
        return 0;
    default: return 1;
    }
}

// Both ids are stored in 16 bits, so they must lie between -32768 and 32767 to be kept unchanged.
void object_set_crew_link(DynamicObject* object, int id, int second_id)
{
    object->script_id = static_cast<std::int16_t>(id);
    object->script_id2 = static_cast<std::int16_t>(second_id);
}
