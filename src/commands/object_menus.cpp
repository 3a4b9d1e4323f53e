// Fleet Orders, the recently-ordered list, the object menu of a picked object and the menus it leads to:
// the group menu of crew persons, the craft types in a carrier's bay with their orders, the missile list
// and the system controls of a commanded ship.
#include "commands/object_menus.h"

#include "commands/hud_hot_spots.h"
#include "commands/menus.h"
#include "commands/object_queries.h"
#include "commands/order_menus.h"
#include "commands/order_request.h"
#include "commands/recent_objects.h"
#include "commands/tacops.h"
#include "crew/craft_readiness.h"
#include "crew/fleet_command.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/asset_classes.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/capture.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/orders.h"
#include "dynamics/towing.h"
#include "flight/carrier_ai.h"
#include "flight/orders.h"
#include "flight/region_transit.h"
#include "hud/view_state.h"
#include "commands/crew_menus.h"
#include "commands/fleet_craft_menus.h"
#include "terrain/planets.h"
#include "world/fleet_records.h"
#include "world/region_load.h"

#include <algorithm>
#include <string>
#include <vector>

// Set by build_object_menu and read back when a choice arrives: 0 means a shuttle recovers the
// object, 1 a shuttle tows it, 2 Observe, 3 and 4 the fighter and shuttle submenus.
// shuttle_collect also reads it to choose between recovering and towing.
int object_menu_mode = 0;
// Shuttle number, counted from 0, behind each shuttle row of the menu, filled by
// append_shuttle_items. It is needed because rows are left out for shuttles that cannot be
// ordered.
int object_menu_shuttles[OBJECT_MENU_SHUTTLES] = {};

namespace {

// Bit of ShipRecord::order_flags: launched by the player's order.
constexpr std::uint8_t ORDERED_BY_PLAYER = 0x08;
// The flag bit that asks a crew person to evacuate: OBJECT_RECALLED, the same "fetch him back" mark the
// game sets on one that cannot reach his destination on his own (see world_object.h).
constexpr std::uint32_t PERSON_EVACUATE = OBJECT_RECALLED;
// Limit on distinct craft types in one bay list, not on craft; carrier_craft_types gets it as the
// size of both arrays below.
constexpr int CRAFT_TYPE_CAPACITY = 50;

ShipRecord* command_ship()
{
    return &fleet_records[FLEET_CAPITAL_SHIP];
}

// Gives -1 for an object that is not dynamic or has no definition, so the kind tests and ranges in
// the menus fail without a separate null check.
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

// Text for a menu row: "?" for an index outside the table, and the model file name when the
// display name is empty, so a row is not left blank.
std::string definition_name(int index)
{
    if (index < 0 || index >= static_cast<int>(object_definitions.names.size())) return "?";
    const ObjectDefinitionName& n = object_definitions.names[static_cast<std::size_t>(index)];
    return n.display_name.empty() ? n.model_file : n.display_name;
}

int region_index_of(const DynamicObject* o)
{
    return o && o->region ? o->region->index : -1;
}

bool fleet_view()
{
    return view_mode == VIEW_FLEET_COMMAND;
}

// Gate for the shuttle and bay items. It is tested when the menu is built and, for modes 3 and 4,
// again when a choice is carried out.
bool commander_unrestricted()
{
    return gamer && gamer->career == 0;
}

// The capital ship is in use and its class carries fighters, or shuttles.
bool bay_offers(bool fighters)
{
    if (command_ship()->state != SLOT_IN_USE) return false;
    const AssetClass* c = player_asset_record();
    // Without a class record the bay offers nothing. The inner conditional picks which count is
    // compared with 0.
    return c && (fighters ? asset_fc_count(c) : asset_sc_count(c)) > 0;
}

bool carries_cargo(const DynamicObject* d)
{
    // Pairs may exist with a count of 0, so having pairs is not enough; one pair with a positive
    // count makes the object a cargo carrier.
    if (d->cargo_pairs > 0 && d->cargo_packed)
        for (int i = 0; i < d->cargo_pairs; ++i)
            if (d->cargo_packed[i].count > 0) return true;
    return false;
}

// The region the orders of the principal name: its own, else the one the tactical display shows, else
// the player's.
Region* principal_region()
{
    DynamicObject* p = order_principal();
    if (p && p->region) return p->region;
    if (command_view_region) return command_view_region;
    return player_object ? player_object->region : nullptr;
}

// Unlike principal_region, this ignores the principal and starts from the region on display. Null
// when nothing is shown and there is no player object.
Region* view_or_player_region()
{
    if (command_view_region) return command_view_region;
    return player_object ? player_object->region : nullptr;
}

// Opens a child below `menu`, which stays open.
Menu* child(Menu* menu, MenuHandler open)
{
    // The null menu makes the handler build its own menu, which chains itself below the open ones,
    // so its return value is not needed. Globals the new menu reads must be set before this call.
    open(nullptr, 0);
    return menu;
}

// The item-to-code tables and result cells of the menus.
std::string group_codes;
// Each byte is the action code of one numbered item: choice n is looked up at n - 1. The codes
// stay fixed while item numbers shift with the optional rows.
std::string craft_type_codes;
std::string system_codes;
// Objects behind the rows of the recently-ordered list, in row order. The pointers are not owned.
std::vector<WorldObject*> ordered_rows;
int bay_definitions[CRAFT_TYPE_CAPACITY] = {};
int bay_counts[CRAFT_TYPE_CAPACITY] = {};
int bay_type_count = 0;
std::vector<int> missile_rows; // the missile list entry of each item

// Adds the item and its code together so the two stay in step. Separators go straight into the
// text instead, as they get no item number and must not use up a code. The code has to fit in a
// char.
void code_item(std::string& text, std::string& codes, const std::string& field, int code)
{
    text += "|" + field;
    codes += static_cast<char>(code);
}

// The menus another one hands the object to; null when the object menu itself is shown.
MenuHandler handover(WorldObject* object)
{
    DynamicObject* d = as_dynamic(object);
    if (!d) return nullptr;
    const int slot = d->fleet_slot;
    // Slots 0 to 48 are the fleet records handled further down. Everything else is told apart by
    // crew index or kind.
    if (slot < 0 || slot > 48) {
        // The principal is selected before the handler is returned because menu_group_orders takes
        // its title and marks from order_principal().
        if (d->crew_index >= 0) {
            order_select_principal(d, 1);
            order_preset_target = nullptr;
            return d->crew_index == 0 ? menu_group_orders : menu_team_orders;
        }
        const int kind = kind_of(d);
        // Prepares the globals for the ship's own orders menu. orders_object matters later too:
        // menu_bay_craft_types lists the bay of that object.
        if (kind >= 19 && kind <= 26 && object_is_commandable(d)) {
            orders_object_kind = kind;
            recent_object_push(1, d);
            orders_object = d;
            order_select_principal(d, 1);
            menu_region = d->region ? d->region : view_or_player_region();
            order_preset_target = nullptr;
            return menu_orders_for;
        }
        // A probe is found by comparing pointers with the ten slots of the command ship, and its
        // slot index is left for menu_probe. A probe in none of them falls through to the plain
        // object menu.
        if (kind == 12) {
            for (int s = 0; s < 10; ++s)
                if (command_ship()->probe_slots[s].probe == d) {
                    current_probe_slot = s;
                    return menu_probe;
                }
        }
        return nullptr;
    }
    // Tested before the in-flight check, so slot 0 gets its own menu whatever its state.
    if (slot == 0) return menu_command_craft;
    // A craft in flight gets the object menu, so null is returned before the craft record globals
    // are touched.
    if (fleet_records[slot].state == SLOT_IN_FLIGHT) return nullptr;
    menu_craft_record = &fleet_records[slot];
    // Three blocks of 16 slots share one index range of 0 to 15. Slot 16 gives index 15 in
    // menu_fc, slot 20 gives index 3 in menu_sc, and slot 33 gives index 0 in menu_oc.
    if (slot <= 16) {
        menu_craft_index = slot - 1;
        return menu_fc;
    }
    if (slot <= 32) {
        menu_craft_index = slot - 17;
        return menu_sc;
    }
    menu_craft_index = slot - 33;
    return menu_oc;
}

// The fighter and shuttle items of modes 3 and 4.
void append_bay_items(std::string& text)
{
    if (command_ship()->state != SLOT_IN_USE) return;
    // Either row may be missing, so the shuttle row moves up when there are no fighters.
    // menu_object_orders asks bay_offers again to decode the choice, and the two must agree.
    if (bay_offers(true)) text += "|" + menu_text_or_key("MENU_GEN_FIGHTERS") + "@";
    if (bay_offers(false)) text += "|" + menu_text_or_key("MENU_GEN_SHUTTLES") + "@";
}

// Builds the title, the fleet-view rows and the rows for the object's type, and records the type
// in object_menu_mode. In the fleet view Zoom Back and priority are items 1 and 2, so the rows
// that depend on the mode start at 3; elsewhere they start at 1.
Menu* build_object_menu()
{
    // Static because the menu is handed its address and stays open after this function returns.
    static int result = 0;
    WorldObject* o = commanded_object;
    if (!o) return nullptr;
    const std::string name = object_name(o);
    std::string text;
    if (fleet_view()) {
        text = menu_text_or_key("MENU_GEN_ORDERS_FOR") + " " + name + "|-|" + menu_text_or_key("MENU_GEN_ZOOM_BACK");
        priority_item_text(text, nullptr, 2, o);
        text += "|-";
    } else {
        text = menu_text_or_key("MENU_GEN_ORDERS_FOR") + " " + name;
    }
    DynamicObject* d = as_dynamic(o);
    const std::string collect = menu_text_or_key("MENU_GEN_COLLECT");
    if (d && d->fleet_slot >= 1 && d->fleet_slot <= 16) {
        // For slots 1 to 16, any state other than 2 means no menu at all, not even the title.
        if (fleet_records[d->fleet_slot].state != 2) return nullptr;
        object_menu_mode = 1;
        if (commander_unrestricted()) append_shuttle_items(text, collect.c_str());
    } else if (d) {
        // Mode 4 is the default for a dynamic object. It drops to 0 only when the object carries
        // cargo or is of kind 4, where shuttle rows replace the bay submenus.
        object_menu_mode = 4;
        if (commander_unrestricted()) {
            if (carries_cargo(d) || kind_of(d) == 4) {
                object_menu_mode = 0;
                if (bay_offers(false)) append_shuttle_items(text, collect.c_str());
            } else {
                append_bay_items(text);
            }
        }
    } else if (object_is_base_feature(o)) {
        text += "|" + menu_text_or_key("MENU_GEN_OBSERVE");
        object_menu_mode = 2;
    } else if (object_is_planet_feature(o)) {
        object_menu_mode = 3;
        append_bay_items(text);
    } else {
        object_menu_mode = 4;
    }
    return menu_build(&result, text, menu_object_orders);
}

// Observe: the region the feature stands for goes on the tactical display.
void observe_feature(WorldObject* o)
{
    RegionContent* feature = object_region_feature(o);
    Region* region = nullptr;
    // With a player object the region is reached through its planet data: the feature is set
    // there, read back, and its first link taken. No links means no region, and the display is
    // then set to null.
    if (player_object) {
        set_planet_data_of_object(player_object, feature);
        const RegionContent* data = planet_data_of_object(player_object);
        region = data && data->links && data->link_count > 0 ? data->links[0] : nullptr;
    } else {
        region = region_feature_object(o);
    }
    command_view_region = region ? region_load(region, 1, 1) : nullptr;
    menu_close_all();
    planet_texture_cache_clear();
    TacopsResetView(1);
}

// The craft launched for a direct order of the craft-type menu: false when none could be launched.
bool launch_ordered_craft()
{
    // Nothing queued means the order goes to the present principal, which counts as success.
    if (order_launch_craft == 0) return true;
    DynamicObject* carrier = order_principal();
    DynamicObject* craft = carrier ? launch_from_carrier(carrier, nullptr, 0, order_launch_craft, 1) : nullptr;
    // Cleared whether or not the launch worked, so one choice launches at most one craft.
    order_launch_craft = 0;
    if (!craft) {
        order_select_clear();
        return false;
    }
    recent_object_push(1, craft);
    // order_flags exists only in fleet records, so the cast is valid only after this test.
    if (is_fleet_record(craft)) static_cast<ShipRecord*>(craft)->order_flags |= ORDERED_BY_PLAYER;
    // The new craft replaces its carrier as principal; menu_craft_type_orders reads
    // order_principal() afterwards and so gives the order to the craft.
    order_select_principal(craft, 1);
    return true;
}

} // namespace

// Groups the launch slots by class, in order of first appearance, and returns the number of types.
// Slots with class ids 7, 9, 7 give definitions 7, 9 and counts 2, 1, and the result is 2.
int carrier_craft_types(const DynamicObject* carrier, int* definitions, int* counts, int capacity)
{
    std::fill(definitions, definitions + capacity, 0);
    std::fill(counts, counts + capacity, 0);
    if (!carrier || !carrier->launch_slots) return 0;
    int pairs = 0;
    for (int i = 0; i < carrier->n_launch_slots; ++i) {
        const LaunchSlot& s = carrier->launch_slots[i];
        // Counts only slots in state 0 whose class has the kind held in craft_kind_filter, so the
        // caller must set that filter first.
        if (s.state != 0 || kind_at(s.class_id) != craft_kind_filter) continue;
        int k = 0;
        while (k < pairs && definitions[k] != s.class_id) ++k;
        if (k == pairs) {
            // A full table drops new types but keeps counting craft of the types already listed.
            if (pairs == capacity) continue;
            definitions[pairs++] = s.class_id;
        }
        ++counts[k];
    }
    return pairs;
}

// Sends shuttle n, 0 to 15, which is fleet record 17 + n, to the commanded object. False when the
// number is out of range, there is no object, the shuttle is not ready or the order is refused.
bool shuttle_collect(int n)
{
    if (n < 0 || n >= 16) return false;
    ShipRecord* shuttle = &fleet_records[17 + n];
    WorldObject* object = commanded_object;
    if (!object || !order_object_ready(shuttle)) return false;
    // Depends on the mode left by the last object menu: only mode 0 recovers, every other mode
    // tows.
    if (object_menu_mode != 0) return tow_object(shuttle, object, 0, nullptr, 1) != nullptr;
    return order_recover(shuttle, object, kind_of(object) == 4 ? 0 : 1);
}

// Returns the number of shuttles the ship's class carries, which can be more than the number of
// rows added.
int append_shuttle_items(std::string& text, const char* suffix)
{
    const AssetClass* c = player_asset_record();
    const int count = c ? std::min(asset_sc_count(c), 16) : 0;
    int noted = 0;
    for (int n = 0; n < count; ++n) {
        const ShipRecord& r = fleet_records[17 + n];
        // Skipped shuttles leave no gap in the item numbers. If the second of three is skipped,
        // the rows read SC-1 and SC-3 and object_menu_shuttles starts with 0, 2.
        if (r.state != SLOT_FREE && r.state != SLOT_IN_USE) continue;
        text += "|SC-" + std::to_string(n + 1) + " (" + sc_class_name(n) + ")";
        if (suffix && *suffix) text += std::string(" ") + suffix;
        if (noted < OBJECT_MENU_SHUTTLES) object_menu_shuttles[noted++] = n;
    }
    return count;
}

// Old menus are closed before the new one is built, as it would otherwise be chained below them.
// No launch is left queued, so orders concern the picked object itself.
Menu* open_object_menu()
{
    zoom_back_available = 1;
    order_launch_craft = 0;
    recent_object_push(0, commanded_object);
    menu_close_all();
    return menu_object_orders(nullptr, 0);
}

Menu* menu_fleet_orders(Menu* menu, int choice)
{
    static int result = 0;
    // Worked out again on each call, so a choice is judged by the reasons that hold at that
    // moment.
    const bool refused = fleet_command_reasons[0] != nullptr;
    if (!menu) {
        std::string text;
        if (refused) {
            // Each reason ends with the field separator, so the first becomes the title, later
            // ones become items and OK comes last. Any choice then closes the chain.
            for (int i = 0; i < FLEET_COMMAND_REASON_COUNT && fleet_command_reasons[i]; ++i)
                text += std::string(fleet_command_reasons[i]) + "|";
            text += "OK";
        } else {
            text = "Fleet Orders|-|Objects in region@";
            // The optional row comes last, so leaving it out does not renumber the item above it.
            if (recently_ordered_any()) text += "|Recently Ordered@";
        }
        return menu_build(&result, text, menu_fleet_orders);
    }
    if (refused) return menu_close_chain();
    switch (choice) {
    case 1:
        order_code = 25;
        target_category = 4;
        menu_region = view_or_player_region();
        order_preset_target = nullptr;
        return child(menu, menu_target_category);
    case 2:
        menu_region = view_or_player_region();
        return child(menu, menu_recently_ordered);
    default: return menu;
    }
}

Menu* menu_recently_ordered(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        std::string text = "Recently Ordered Objects|-";
        ordered_rows.clear();
        for (WorldObject* o : recently_ordered_objects) {
            // Empty entries are skipped in both the text and ordered_rows, which keeps choice n at
            // index n - 1.
            if (!o) continue;
            append_object_row(text, o);
            ordered_rows.push_back(o);
        }
        Menu* m = menu_build(&result, text, menu_recently_ordered);
        if (m) m->strip_column = 3;
        return m;
    }
    if (choice < 1 || choice > static_cast<int>(ordered_rows.size())) return menu;
    zoom_back_available = 1;
    order_launch_craft = 0;
    // Must be set before child(), because the object menu is built at once from commanded_object.
    commanded_object = ordered_rows[static_cast<std::size_t>(choice - 1)];
    return child(menu, menu_object_orders);
}

Menu* menu_object_orders(Menu* menu, int choice)
{
    // Checked first on every call, so an object with a menu of its own never reaches the modes
    // below.
    if (MenuHandler other = handover(commanded_object)) return other(menu, choice);
    if (!menu) return build_object_menu();

    int a = choice;
    // Brings both layouts to the fleet-view numbering: outside that view item 1 becomes 3. The
    // test for a positive choice keeps 0 and -1 from turning into the priority and Zoom Back
    // codes.
    if (!fleet_view() && a > 0) a += 2;
    if (a == 1) {
        TacopsPopView();
        return menu_close_chain();
    }
    if (a == 2) {
        if (priority_toggle(commanded_object)) return menu;
        return menu_close_chain();
    }
    switch (object_menu_mode) {
    case 2:
        if (a != 3) return menu;
        observe_feature(commanded_object);
        // Null tells the caller that the chain is gone; observe_feature has already closed it.
        return nullptr;
    case 3:
    case 4: {
        if (!commander_unrestricted()) return menu;
        order_groups = object_menu_mode == 3 ? 1 : 2;
        // With fighters on offer, 3 is fighters and 4 is shuttles; without them, 3 is shuttles.
        if (bay_offers(true)) {
            if (a == 3) {
                order_preset_target = commanded_object;
                menu_select_fighters(nullptr, 0);
            } else if (a == 4) {
                menu_select_shuttles(nullptr, 0);
            }
        } else if (a == 3) {
            menu_select_shuttles(nullptr, 0);
        }
        return menu;
    }
    default:
        // Modes 0 and 1 have shuttle rows from number 3 on, so choices 3 to 6 map to table entries
        // 0 to 3.
        if (a < 3 || a > 6) return menu;
        if (as_dynamic(commanded_object)) shuttle_collect(object_menu_shuttles[a - 3]);
        return menu_close_chain();
    }
}

Menu* menu_group_orders(Menu* menu, int choice)
{
    static int result = 0;
    DynamicObject* principal = order_principal();
    if (!menu) {
        const std::string orders = menu_text_or_key("MENU_GEN_ORDERS");
        std::string text = selected_count > 1 ? "Group " + orders + "|-"
                                              : std::string(principal ? object_name(principal) : "") + " " + orders + "|-";
        group_codes.clear();
        // These rows are optional, which is why choices go through group_codes. Without them
        // Evacuate is item 1, yet its code is still 3.
        if (zoom_back_available) {
            code_item(text, group_codes, menu_text_or_key("MENU_GEN_ZOOM_BACK"), 1);
            priority_item_text(text, &group_codes, 2, principal);
            text += "|-";
        }
        // The tilde makes the item a toggle and the star marks it. The mark shows the state of the
        // principal, not of the whole group.
        code_item(text, group_codes, std::string("Evacuate ~") + (principal && (principal->flags & PERSON_EVACUATE) ? "*" : ""),
                  3);
        return menu_build(&result, text, menu_group_orders);
    }
    if (choice < 1 || choice > static_cast<int>(group_codes.size())) return menu;
    switch (group_codes[static_cast<std::size_t>(choice - 1)]) {
    case 1: TacopsPopView(); return menu_close_chain();
    case 2:
        if (priority_toggle(principal)) return menu;
        return menu_close_chain();
    case 3: {
        menu->ToggleSelected();
        // Takes the smaller of the counter and the list size so the index stays inside the list.
        // Persons who are not ready for orders keep their flag.
        const int n = std::min<int>(selected_count, static_cast<int>(selected_objects.size()));
        for (int i = 0; i < n; ++i)
            if (DynamicObject* o = selected_objects[static_cast<std::size_t>(i)]; order_object_ready(o))
                o->flags ^= PERSON_EVACUATE;
        return menu;
    }
    default: return menu;
    }
}

Menu* menu_bay_craft_types(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        std::string text = menu_text_or_key("MENU_SELECT_CRAFT") + "|-";
        bay_type_count = carrier_craft_types(as_dynamic(orders_object), bay_definitions, bay_counts, CRAFT_TYPE_CAPACITY);
        for (int i = 0; i < bay_type_count; ++i)
            text += "|" + definition_name(bay_definitions[i]) + " (" + std::to_string(bay_counts[i]) + ")@";
        return menu_build(&result, text, menu_bay_craft_types);
    }
    // An invalid choice closes the whole chain here, where most of these handlers keep their menu
    // open.
    if (choice < 1 || choice > bay_type_count) return menu_close_chain();
    // Only queues the type. The launch waits until a direct order is chosen in the next menu.
    order_launch_craft = bay_definitions[choice - 1];
    order_code = 27;
    order_preset_target = nullptr;
    return child(menu, menu_craft_type_orders);
}

Menu* menu_craft_type_orders(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        std::string text = definition_name(order_launch_craft) + " " + menu_text_or_key("MENU_GEN_ORDERS");
        craft_type_codes.clear();
        const auto item = [&](const char* key, int code, bool submenu) {
            code_item(text, craft_type_codes, menu_text_or_key(key) + (submenu ? "@" : ""), code);
        };
        const int kind = craft_kind_filter;
        item("MENU_GEN_FLYTO", 1, true);
        item("MENU_GEN_JUMP_AT", 2, true);
        item("MENU_GEN_ESCORT", 3, true);
        // Kinds 20 and 21 get towing, collecting and cargo sweeps; all other kinds get the combat
        // and mine orders. For kind 20 the codes are 1, 2, 3, 13, 14, 15, 17, so choice 7 is Halt.
        if (kind != 20 && kind != 21) {
            if (commander_unrestricted() && (command_ship()->state == SLOT_IN_USE || command_ship()->state == SLOT_IN_FLIGHT))
                item("MENU_GEN_DEFENDJX", 4, false);
            item("MENU_GEN_DEFEND", 5, true);
            item("MENU_GEN_ATTACK", 6, true);
            item("MENU_GEN_SAD", 7, false);
            if (kind == 22) item("MENU_GEN_CAP", 8, false);
            item("MENU_GEN_SEAD", 9, false);
            item("MENU_GEN_PATROL", 10, false);
            if (kind == 23 || kind == 24) item("MENU_GEN_MINELAY", 11, false);
            item("MENU_GEN_MINESWEEP", 12, false);
        } else {
            item("MENU_GEN_TOW", 13, true);
            item("MENU_GEN_COLLECT", 14, true);
            item("MENU_GEN_CARGOSWEEP", 15, false);
        }
        text += "|-";
        item("MENU_GEN_HALT", 17, false);
        return menu_build(&result, text, menu_craft_type_orders);
    }
    if (choice < 1 || choice > static_cast<int>(craft_type_codes.size())) return menu;
    // Read before any launch, while the principal is still the carrier.
    menu_region = principal_region();
    const int code = craft_type_codes[static_cast<std::size_t>(choice - 1)];
    // These are exactly the items added without a submenu. The rest still need a target, so their
    // craft stays queued while the target menus open.
    const bool direct = code == 4 || (code >= 7 && code <= 12) || code == 15 || code == 17;
    if (direct && !launch_ordered_craft()) return menu_close_chain();
    // Fetched after the launch so that it is the new craft; its region index is -1 when it has no
    // region.
    DynamicObject* craft = order_principal();
    const int r = region_index_of(craft);
    switch (code) {
    case 1:
    case 3:
    case 5:
    case 6:
        // Item codes and order codes are separate numberings: 1 stays 1, 3 becomes 4, 5 stays 5
        // and 6 becomes 3.
        order_code = code == 1 ? 1 : code == 3 ? 4 : code == 5 ? 5 : 3;
        return child(menu, menu_target_types);
    case 2:
        order_code = 2;
        target_category = 2;
        order_preset_target = nullptr;
        return child(menu, menu_target_category);
    case 13:
        order_code = 6;
        return child(menu, menu_tac_targets);
    case 14:
        order_code = 8;
        target_category = 12;
        order_preset_target = nullptr;
        return child(menu, menu_target_category);
    default: break;
    }
    if (craft) {
        switch (code) {
        case 4: order_escort(craft, command_ship()); break;
        case 7: order_sad(craft, r, -1); break;
        case 8: order_cap(craft, r, -1); break;
        case 9: order_sead(craft, r, -1); break;
        case 10: order_patrol(craft, r); break;
        case 11: order_lay(craft, r, 10); break;
        case 12: order_sweep(craft, r, 10); break;
        // Both sweeps use the same order; the last argument, 10 or 4, separates the mine sweep
        // from the cargo sweep.
        case 15: order_sweep(craft, r, 4); break;
        case 17: order_halt(craft); break;
        default: break;
        }
    }
    order_select_principal(nullptr, 0);
    return menu_close_chain();
}

Menu* menu_select_missile(Menu* menu, int choice)
{
    static int result = 0;
    DynamicObject* o = as_dynamic(commanded_object);
    if (!menu) {
        std::string text = menu_text_or_key("MENU_SELECT_MISSILE") + "|-";
        missile_rows.clear();
        for (int i = 0; o && o->missiles && i < o->n_missiles; ++i) {
            const MissileStore& m = o->missiles[i];
            // Empty stores get no row, so missile_rows keeps the store index. Counts of 2, 0, 4
            // give two rows with entries 0 and 2.
            if (m.count == 0) continue;
            text += "|" + definition_name(m.definition_index) + " (" + std::to_string(m.count) + ")@";
            missile_rows.push_back(i);
        }
        return menu_build(&result, text, menu_select_missile);
    }
    if (choice < 1 || choice > static_cast<int>(missile_rows.size())) return menu_close_chain();
    // No missile launch is carried out by an order yet: the choice must not launch a bay craft, so
    // nothing is queued to launch first.
    order_launch_craft = 0;
    order_code = 26;
    return child(menu, menu_tac_targets);
}

Menu* menu_system_controls(Menu* menu, int choice)
{
    static int result = 0;
    DynamicObject* p = order_principal();
    if (!menu) {
        const int kind = kind_of(p);
        std::string text = "System Controls|-";
        system_codes.clear();
        const auto toggle = [&](const char* label, std::uint8_t off, int code) {
            // The bytes record that a system is off, so the star marking it as on is added when
            // bit 0 is clear.
            code_item(text, system_codes, std::string(label) + ((off & 1) ? "~" : "~*"), code);
        };
        toggle("Weapons", p ? p->weapons_off : 0, 1);
        // Reading p without a null check relies on kind_of giving -1 when there is no principal,
        // which fails this range.
        if (kind >= 23 && kind <= 26) toggle("Launches", p->launches_off, 2);
        if (kind == 24) toggle("Cloaking", p->cloak_held, 3);
        if (kind == 22) code_item(text, system_codes, "Minelay~", 4);
        code_item(text, system_codes, "Done", 6);
        if (kind >= 23 && kind <= 26) {
            text += "|-";
            code_item(text, system_codes, "Recall ships", 7);
        }
        return menu_build(&result, text, menu_system_controls);
    }
    if (choice < 1 || choice > static_cast<int>(system_codes.size())) return menu;
    const int code = system_codes[static_cast<std::size_t>(choice - 1)];
    switch (code) {
    case 1:
    case 2:
    case 3:
        // Flips the mark on the open menu while the code below flips the ship's byte; both are
        // needed, as the menu is not rebuilt.
        menu->ToggleSelected();
        if (p) {
            std::uint8_t& byte = code == 1 ? p->weapons_off : code == 2 ? p->launches_off : p->cloak_held;
            // Writes exactly 0 or 1, which matches the bit 0 test used for the mark.
            byte = byte ? 0 : 1;
        }
        return menu;
    case 7:
        if (p) ai_break_off_all_with_id(object_id(p));
        return menu_close_chain();
    case 6: return menu_close_chain();
    default: return menu;
    }
}

// Puts the menu state of this unit back to empty and drops the object pointers held in
// ordered_rows.
void object_menus_reset()
{
    object_menu_mode = 0;
    std::fill(std::begin(object_menu_shuttles), std::end(object_menu_shuttles), 0);
    group_codes.clear();
    craft_type_codes.clear();
    system_codes.clear();
    ordered_rows.clear();
    // Enough to retire the bay list: with a count of 0 every choice is out of range, so the old
    // array contents are not read.
    bay_type_count = 0;
    missile_rows.clear();
    hsd_quadrant = nullptr;
    hsd_system = nullptr;
}
