// The order executor, the readiness of a receiver and the orders menu of one object.
#include "commands/order_menus.h"

#include "commands/diagnostics.h"
#include "commands/menus.h"
#include "commands/object_queries.h"
#include "commands/order_request.h"
#include "commands/recent_objects.h"
#include "commands/tacops.h"
#include "core/start_switches.h"
#include "crew/gamer.h"
#include "crew/launch_control.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/capture.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/orders.h"
#include "dynamics/towing.h"
#include "flight/carrier_ai.h"
#include "flight/launch_craft.h"
#include "flight/orders.h"
#include "flight/region_transit.h"
#include "hud/contact_list.h"
#include "hud/contact_selection.h"
#include "commands/crew_menus.h"
#include "commands/fleet_craft_menus.h"
#include "commands/object_menus.h"
#include "terrain/planets.h"
#include "world/fleet_records.h"
#include "world/region_load.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Bit of ShipRecord::order_flags: launched by the player's order. Losing Fleet Command and Control
// orders every craft with it home (crew/fleet_command.cpp).
constexpr std::uint8_t ORDERED_BY_PLAYER = 0x08;

// Gives -1 for null, for an object that is not dynamic and for one without a definition. Range
// tests such as 19 to 26 reject -1, while tests by exclusion such as kind != 25 let it through.
int kind_of(const WorldObject* o)
{
    const DynamicObject* d = as_dynamic(o);
    return d && d->definition ? d->definition->kind : -1;
}

int kind_at(int index)
{
    const ObjectDefinition* d = object_definition_at(index);
    return d ? d->kind : -1;
}

int region_index_of(const DynamicObject* o)
{
    return o && o->region ? o->region->index : -1;
}

// The capital ship's record sits in a fixed slot, so the pointer is never null; whether the ship
// exists at the moment is a question for record_in_use.
ShipRecord* command_ship()
{
    return &fleet_records[FLEET_CAPITAL_SHIP];
}

// SLOT_FREE does not count here, though a free fighter or shuttle may still be launched by
// order_object_ready.
bool record_in_use(const ShipRecord& r)
{
    return r.state == SLOT_IN_USE || r.state == SLOT_IN_FLIGHT;
}

// Shows the target's region on the tactical display and follows the target at `zoom` radii; nothing
// unless the region is one around the capital ship.
void zoom_tactical_to(WorldObject* target, float radii)
{
    if (!target || !target->region || !(target->region->flags & 0x10)) return;
    // Loading, clearing the texture cache and resetting the view happen only on a change of
    // region. A target in the region already shown is just followed and zoomed to.
    if (target->region != command_view_region) {
        command_view_region = region_load(target->region, 1, 1);
        planet_texture_cache_clear();
        TacopsResetView(1);
    }
    tacops_follow_object = target;
    TacopsSetZoom(target->radius * radii);
}

// The receivers that can take the order now.
template <typename F> void for_each_ready(F&& f)
{
    // The smaller of the count and the vector's size bounds the loop, so a count that is too large
    // cannot read past the end. Null entries, which menus_forget_object leaves behind, are turned
    // away by order_object_ready. That test can launch a craft, so it runs once per receiver and
    // directly before the order.
    const int n = std::min<int>(selected_count, static_cast<int>(selected_objects.size()));
    for (int i = 0; i < n; ++i)
        if (DynamicObject* o = selected_objects[static_cast<std::size_t>(i)]; order_object_ready(o)) f(o);
}

// The orders menu's item-to-code table and its result cell.
std::string orders_codes;
int orders_result = 0;

} // namespace

void zoom_tactical_display_to(WorldObject* target, float radii)
{
    zoom_tactical_to(target, radii);
}

// Not a pure test: a free fighter or shuttle with a pilot is launched from the capital ship here,
// and counts as ready only if the launch succeeds. Objects outside the fleet are ready at once.
bool order_object_ready(DynamicObject* o)
{
    if (!o) return false;
    if (o->fleet_slot < 0) return true;
    // Must come before the record is fetched, as the slot is used as an array index.
    if (o->fleet_slot >= FLEET_RECORD_COUNT) return false;
    ShipRecord& r = fleet_records[o->fleet_slot];
    const int slot = o->fleet_slot;
    if (r.is_fighter || r.is_shuttle) {
        if (record_in_use(r)) return true;
        if (r.state != SLOT_FREE) return false;
        // Fighters are numbered from slot 1 and shuttles from slot 17, and both pilot queries
        // count from 0: slot 3 asks for fighter 2, slot 18 for shuttle 1. The pilot is checked
        // first, so no launch is tried without one.
        const bool pilot = r.is_fighter ? fighter_has_pilot(slot - 1) : shuttle_has_pilot(slot - 17);
        return pilot && LaunchCraft(&r, command_ship(), nullptr) != nullptr;
    }
    // These are never launched from here, so they can take an order only while their record is in
    // use.
    if (r.is_command_craft || r.is_other_craft || r.on_foot) return record_in_use(r);
    return false;
}

// Runs order_code on the selected receivers. The first switch decides whether a principal is
// required and settles the priority list; the second gives the order. A menu comes back only when
// the player must choose further, otherwise the result is null. A missing principal ends the call
// before the selection is cleared.
Menu* order_selected_objects()
{
    // A craft type in the principal's bay goes out first and takes the order.
    if (order_launch_craft != 0) {
        DynamicObject* carrier = order_principal();
        DynamicObject* craft = carrier ? launch_from_carrier(carrier, nullptr, 0, order_launch_craft, 1) : nullptr;
        if (craft) {
            recent_object_push(1, craft);
            // Only a ShipRecord has order_flags, so the check must come before the cast.
            if (is_fleet_record(craft)) static_cast<ShipRecord*>(craft)->order_flags |= ORDERED_BY_PLAYER;
        }
        // Cleared even when the launch failed, so that the next order does not launch again. The
        // craft replaces the carrier as principal; after a failed launch null is selected, so the
        // order does not pass to the carrier.
        order_launch_craft = 0;
        order_select_principal(craft, 1);
    }
    DynamicObject* principal = order_principal();
    // These codes act on the target, the region or the display and work without a principal; all
    // the others stop here without one.
    switch (order_code) {
    case 13:
    case 24:
    case 25:
    case 30:
    case 31:
        break;
    case 29:
        // A target already on the list needs nothing. When the list is full, the target waits in
        // priority_pending_object while the list menu opens in mode 2, and order_target is emptied
        // so that only the pending pointer holds it.
        if (order_target && !priority_contains(order_target)) {
            if (priority_has_room()) {
                recent_object_push(2, order_target);
            } else {
                priority_pending_object = order_target;
                order_target = nullptr;
                order_select_principal(nullptr, selected_count);
                priority_menu_mode = 2;
                return menu_priority_items(nullptr, 0);
            }
        }
        break;
    default:
        if (!principal) return nullptr;
        break;
    }

    WorldObject* target = order_target;
    // Codes run through for_each_ready reach every selected object that is ready. Those naming the
    // principal, such as tow, recover and jump, reach it alone however many are selected.
    switch (order_code) {
    case 1: for_each_ready([&](DynamicObject* o) { order_pursue(o, target); }); break;
    case 2: for_each_ready([&](DynamicObject* o) { order_use_gate(o, target); }); break;
    case 3: for_each_ready([&](DynamicObject* o) { order_strike(o, target); }); break;
    case 4: for_each_ready([&](DynamicObject* o) { order_escort(o, target); }); break;
    case 5: for_each_ready([&](DynamicObject* o) { order_join_escort(o, target); }); break;
    case 6: tow_object(principal, target, 0, principal->home, principal->fleet_slot >= 0 ? 4 : 0); break;
    // Delivers what each receiver already has in tow, so the target is the destination and not the
    // load.
    case 7: for_each_ready([&](DynamicObject* o) { tow_object(o, o->towed, 0, target, 0); }); break;
    case 8: order_recover(principal, target, kind_of(target) == 4 ? 0 : 1); break;
    case 9:
    case 10:
    case 11:
        object_set_target(principal, target);
        principal->goal = target;
        principal->action = ACTION_COLLIDE;
        // Codes 9, 10 and 11 map to MISSION_GET_DRONE plus 0, 1 and 2, so these three missions
        // must stay consecutive and in this order.
        principal->mission = static_cast<std::uint8_t>(MISSION_GET_DRONE + (order_code - 9));
        break;
    case 12: order_leave_region(principal, order_region ? order_region->index : -1); break;
    case 13:
        if (player_object) player_object->hud_target = target;
        commanded_object = target;
        break;
    // Codes 14 and 16 are the same sweep with a different last argument, matching the object
    // menu's mine sweep (10) and cargo sweep (4). Each receiver works in its own region, so a
    // selection spread over several regions stays spread.
    case 14: for_each_ready([](DynamicObject* o) { order_sweep(o, region_index_of(o), 10); }); break;
    case 15: for_each_ready([](DynamicObject* o) { order_lay(o, region_index_of(o), 10); }); break;
    case 16: for_each_ready([](DynamicObject* o) { order_sweep(o, region_index_of(o), 4); }); break;
    case 17: for_each_ready([](DynamicObject* o) { order_patrol(o, region_index_of(o)); }); break;
    case 18: for_each_ready([](DynamicObject* o) { order_cap(o, region_index_of(o), -1); }); break;
    case 19: for_each_ready([](DynamicObject* o) { order_sad(o, region_index_of(o), -1); }); break;
    case 20: for_each_ready([](DynamicObject* o) { order_sead(o, region_index_of(o), -1); }); break;
    case 21: for_each_ready([](DynamicObject* o) { order_halt(o); }); break;
    case 22:
        // The capital ship never docks by this order, and a craft whose home is already the target
        // gets no docking order.
        if (principal != command_ship() && principal->home != target) order_dock(principal, target, 10, 57);
        break;
    case 23:
        // Without a destination (its name was not found) the craft stays: a jump by no name would end
        // in nullspace.
        if (order_region) {
            RegionJump(principal, nullptr, order_region->name);
            if (cheat_mode) principal->jump_ms = 0;
        }
        break;
    case 24:
        if (order_region) {
            command_view_region = region_load(order_region, 1, 1);
            view_order_region = command_view_region;
            planet_texture_cache_clear();
            TacopsResetView(1);
        }
        break;
    case 25: {
        // Reset before the checks, so a rejected target does not leave the code standing. Here the
        // target becomes the receiver: it must be of kind 19 to 26 and commandable. The early
        // return skips the clearing at the end, which would drop the new principal before its menu
        // is used.
        order_code = 0;
        const int kind = kind_of(target);
        if (kind < 19 || kind > 26) break;
        orders_object = target;
        if (!object_is_commandable(target)) break;
        orders_object_kind = kind;
        order_select_principal(as_dynamic(target), 1);
        order_preset_target = nullptr;
        return menu_orders_for(nullptr, 0);
    }
    case 28: ai_break_off_all_with_id(object_id(principal)); break;
    case 30: zoom_tactical_to(target, 4.0f); break;
    case 31: {
        MtdState* designations = command_ship()->mtd_states;
        if (!designations) break;
        // The first of entries 1 to 8 without a target takes the designation; with 1 and 2
        // occupied, entry 3 gets it. Entry 0 is not considered, and when all eight are occupied
        // nothing changes.
        for (int i = 1; i <= 8; ++i) {
            if (designations[i].target) continue;
            // Leftovers of an earlier designation are wiped before the new target and weapon are
            // written.
            designations[i].Clear();
            designations[i].target = target;
            designations[i].weapon_index = static_cast<std::uint8_t>(selected_weapon);
            contact_count = -1;
            select_contact(0);
            break;
        }
        break;
    }
    default: break; // 26, 27 (a launch, done above) and 29 (done above)
    }
    // A finished order leaves no receivers selected, so the next one starts from a fresh
    // selection.
    order_select_principal(nullptr, 0);
    return nullptr;
}

// Called with a null menu it builds the orders menu of orders_object; called with a menu it
// carries out the chosen item. The two halves are linked only by orders_codes, so a new item needs
// both a code here and a case below.
Menu* menu_orders_for(Menu* menu, int choice)
{
    DynamicObject* a = as_dynamic(orders_object);
    if (!menu) {
        const int kind = kind_of(a);
        std::string text = menu_text_or_key("MENU_GEN_ORDERS_FOR") + " " + (orders_object ? object_name(orders_object) : "") + "|-";
        orders_codes.clear();
        // Adds an item's text and its code in one step, which keeps choice n at orders_codes[n -
        // 1]. The title and the separators get no code. A fleet craft of kind 20 without the zoom
        // item starts with codes 9, 10 and 11, so choice 2 means code 10. The @ marks an item that
        // opens a submenu.
        const auto item = [&](const char* key, int code, bool submenu) {
            text += "|" + menu_text_or_key(key) + (submenu ? "@" : "");
            orders_codes += static_cast<char>(code);
        };
        if (zoom_back_available) {
            item("MENU_GEN_ZOOM_BACK", 1, false);
            priority_item_text(text, &orders_codes, 2, orders_object);
            text += "|-";
        }
        // The placeholder item still needs a code to keep the table in step; 31 has no case below,
        // so choosing it just closes the menus.
        if (!a || !a->IsActive() || a->disabled) {
            text += "|-|Not Operational";
            orders_codes += static_cast<char>(31);
        } else {
            // Bay and missile items are offered only for objects outside the fleet.
            if (a->fleet_slot < 0) {
                if (!(a->launches_off & 1) && a->structure_rating > 15 && a->launch_slots) {
                    static const int kinds[5] = {24, 23, 22, 21, 20};
                    static const char* const keys[5] = {"MENU_GEN_CARRIERS", "MENU_GEN_CRUISERS", "MENU_GEN_FIGHTERS",
                                                        "MENU_GEN_TRANSPORTS", "MENU_GEN_SHUTTLES"};
                    for (int k = 0; k < 5; ++k) {
                        // Counts the bay slots in state 0 whose craft is of this kind; a kind with
                        // none gets no item. The code is 3 + k, and the handler reads the kind
                        // back from its own copy of the table: fighters are k = 2, code 5, and
                        // kinds[5 - 3] is 22. Both tables must keep the same order.
                        int count = 0;
                        for (int i = 0; i < a->n_launch_slots; ++i)
                            if (a->launch_slots[i].state == 0 && kind_at(a->launch_slots[i].class_id) == kinds[k]) ++count;
                        if (count == 0) continue;
                        text += "|" + menu_text_or_key(keys[k]) + " (" + std::to_string(count) + ")@";
                        orders_codes += static_cast<char>(3 + k);
                    }
                }
                if (!(a->weapons_off & 1) && a->weapons_rating > 15 && a->missiles) {
                    // Adds up the rounds of all missile entries, so the item vanishes when the
                    // last one is spent.
                    int sum = 0;
                    for (int i = 0; i < a->n_missiles; ++i) sum += a->missiles[i].count;
                    if (sum > 0) {
                        text += "|" + menu_text_or_key("MENU_GEN_MISSILES") + " (" + std::to_string(sum) + ")@";
                        orders_codes += static_cast<char>(8);
                    }
                }
            }
            if (kind != 25 && kind != 26) {
                item("MENU_GEN_FLYTO", 9, true);
                item("MENU_GEN_JUMP_AT", 10, true);
                item("MENU_GEN_ESCORT", 11, true);
            }
            if (kind != 20 && kind != 21 && kind != 25 && kind != 26) {
                // Defending the capital ship is offered only in career 0 and while that ship's
                // record is in use; its order needs no target menu.
                if (gamer && gamer->career == 0 && record_in_use(*command_ship())) item("MENU_GEN_DEFENDJX", 12, false);
                item("MENU_GEN_DEFEND", 13, true);
                item("MENU_GEN_ATTACK", 14, true);
                text += "|-";
                item("MENU_GEN_SAD", 15, false);
                if (kind == 22) item("MENU_GEN_CAP", 16, false);
                item("MENU_GEN_SEAD", 17, false);
                item("MENU_GEN_PATROL", 18, false);
                if (kind == 23 || kind == 24) item("MENU_GEN_MINELAY", 19, false);
                item("MENU_GEN_MINESWEEP", 20, false);
            }
            if (kind == 20 || kind == 21) {
                item("MENU_GEN_TOW", 21, true);
                // Delivery makes sense only with something in tow, since the order passes on the
                // object's towed pointer.
                if (object_is_towing(a)) item("MENU_GEN_DELIVER_TO", 30, true);
                item("MENU_GEN_CARGOSWEEP", 23, false);
                item("MENU_GEN_COLLECT", 25, true);
            }
            if (kind != 25 && kind != 26) {
                text += "|-";
                item("MENU_GEN_HALT", 26, false);
                // The capital ship gets no return to base.
                if (a != command_ship()) item("MENU_GEN_RTB", 27, false);
            }
            if (kind >= 22 && kind <= 26) {
                text += "|Systems Controls@";
                orders_codes += static_cast<char>(29);
            }
        }
        Menu* m = menu_from_text(&orders_result, menu_new(1), text.c_str(), menu_anchor.x, menu_anchor.y, 1, 0);
        if (m) m->handler = menu_orders_for;
        return m;
    }

    // A choice outside the table is ignored and the menu stays open.
    if (choice < 1 || choice > static_cast<int>(orders_codes.size())) return menu;
    DynamicObject* principal = order_principal();
    // The target menus search menu_region: the principal's region if it has one, else the region
    // on the tactical display, else the player's.
    menu_region = principal && principal->region ? principal->region : command_view_region;
    if (!menu_region && player_object) menu_region = player_object->region;
    const int code = static_cast<unsigned char>(orders_codes[static_cast<std::size_t>(choice - 1)]);
    Region* region_of_a = a ? a->region : nullptr;
    // Opens the submenu but returns the current menu, so that this one stays open beneath it.
    const auto child = [&](Menu* (*open)(Menu*, int)) {
        open(nullptr, 0);
        return menu;
    };
    switch (code) {
    case 1:
        TacopsPopView();
        return menu_close_chain();
    case 2:
        if (priority_toggle(commanded_object)) return menu;
        return menu_close_chain();
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 32: {
        static const int kinds[5] = {24, 23, 22, 21, 20};
        craft_kind_filter = code == 32 ? 7 : kinds[code - 3];
        return child(menu_bay_craft_types);
    }
    case 8:
        // The missile menu works on commanded_object, so it must be set before the menu opens.
        commanded_object = principal;
        return child(menu_select_missile);
    case 9:
    case 11:
    case 13:
    case 14:
        // Turns the item's code into the executor's: 9 becomes 1 (pursue), 11 becomes 4 (escort),
        // 13 becomes 5 (join escort) and 14 becomes 3 (strike). The order itself runs once a
        // target is picked.
        order_code = code == 9 ? 1 : code == 11 ? 4 : code == 13 ? 5 : 3;
        return child(menu_target_types);
    case 10:
        order_code = 2;
        target_category = 2;
        order_preset_target = nullptr;
        return child(menu_target_category);
    case 12:
        if (a) order_escort(a, command_ship());
        return menu_close_chain();
    case 15:
    case 16:
    case 17:
    case 18:
        // Orders that need no target go straight to the object and bypass order_selected_objects,
        // so they neither launch a craft nor touch the selection.
        if (a) {
            const int r = region_index_of(a);
            if (code == 15) order_sad(a, r, -1);
            if (code == 16) order_cap(a, r, -1);
            if (code == 17) order_sead(a, r, -1);
            if (code == 18) order_patrol(a, r);
        }
        return menu_close_chain();
    case 19:
    case 20:
    case 23:
        if (a) {
            const int r = region_index_of(a);
            if (code == 19) order_lay(a, r, 10);
            if (code == 20) order_sweep(a, r, 10);
            if (code == 23) order_sweep(a, r, 4);
        }
        return menu_close_chain();
    case 21:
    case 30:
        order_code = code == 21 ? 6 : 7;
        // Tow and delivery targets come from the object's own region, replacing the fallback
        // chosen above, even when that leaves null.
        menu_region = region_of_a;
        return child(menu_tac_targets);
    case 22:
        order_code = 22;
        return child(menu_target_types);
    case 25:
        order_code = 8;
        menu_region = region_of_a;
        target_category = 12;
        order_preset_target = nullptr;
        return child(menu_target_category);
    case 26:
        if (a) order_halt(a);
        return menu_close_chain();
    case 27:
        if (a) order_return_to_base(a);
        return menu_close_chain();
    case 29:
        return child(menu_system_controls);
    default:
        return menu_close_chain();
    }
}

// Drops the menus' pointers to an object that is going away, so that a menu still open cannot
// order it or aim at it.
void menus_forget_object(WorldObject* object, int)
{
    if (!object) return;
    // Entries are set to null instead of erased, which keeps selected_count and the positions of
    // the others valid; for_each_ready skips the gaps.
    for (DynamicObject*& o : selected_objects)
        if (o == object) o = nullptr;
    const auto clear = [object](WorldObject*& slot) {
        if (slot == object) slot = nullptr;
    };
    clear(order_target);
    clear(order_preset_target);
    clear(orders_object);
    clear(priority_pending_object);
    clear(diagnostic_object);
    diagnostics_forget_object(object);
    // Nulled in place as well, so the remaining targets keep their positions in the list.
    for (WorldObject*& o : target_menu_objects) clear(o);
}
