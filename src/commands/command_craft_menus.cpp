// The capital ship's menu and its own orders, and the fighter and shuttle selection lists that give one
// order to a ticked wing.
#include "commands/fleet_craft_menus.h"

#include "commands/hud_hot_spots.h"
#include "commands/menus.h"
#include "commands/order_menus.h"
#include "commands/order_request.h"
#include "commands/recent_objects.h"
#include "crew/craft_readiness.h"
#include "crew/fleet_command.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "data/connect.h"
#include "dynamics/orders.h"
#include "flight/orders.h"
#include "hud/contact_list.h"
#include "commands/crew_menus.h"
#include "commands/object_menus.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds the capital ship's menus and the two craft selection lists, and turns choices into orders
// or opens the next menu. Each handler works two ways: a null menu builds and opens it, otherwise
// `choice` is the 1-based ordinal of the picked item. Where the items vary, the build also fills a
// list of codes that the later choice is looked up in, so text and codes must be appended in the
// same order. Context for the next menu travels in globals, set before that menu is opened.
constexpr int CODE_ALL = 98;
constexpr int CODE_NONE = 99;
// These codes share a list with the craft indices 0..15, so they must stay above 15.
constexpr int CODE_ORDERS = 100;

ShipRecord& command_craft()
{
    return fleet_records[FLEET_CAPITAL_SHIP];
}

std::vector<int> command_codes;
int command_result = 0, command_orders_result = 0;

// What differs between the fighter and the shuttle selection lists.
struct CraftList {
    const char* title;
    const char* prefix;
    // Craft k of the list is fleet record first_slot + k: fighters fill 1..16, shuttles 17..32.
    int first_slot;
    const char* (*class_name)(int k);
    int (*count)(const AssetClass* c);
    MenuHandler orders;
    // The handler given to the built menu, so that later choices come back with the same list.
    MenuHandler self;
    int result;
    // Refilled at each opening; choice n is entry n - 1.
    std::vector<int> codes;
};

CraftList fighter_list{.title = "Select Fighters|-",
                       .prefix = "FC",
                       .first_slot = 1,
                       .class_name = fc_class_name,
                       .count = asset_fc_count,
                       .orders = menu_fc_orders,
                       .self = menu_select_fighters,
                       .result = 0,
                       .codes = {}};
CraftList shuttle_list{.title = "Select Shuttles|-",
                       .prefix = "SC",
                       .first_slot = 17,
                       .class_name = sc_class_name,
                       .count = asset_sc_count,
                       .orders = menu_sc_orders,
                       .self = menu_select_shuttles,
                       .result = 0,
                       .codes = {}};

int craft_count(const CraftList& list)
{
    // The cap of 16 keeps the fighters, from slot 1, from running into the shuttles at slot 17.
    return std::clamp(list.count(player_asset_record()), 0, 16);
}

Menu* select_craft(CraftList& list, Menu* menu, int choice)
{
    const int count = craft_count(list);
    if (!menu) {
        std::string text = list.title;
        list.codes.clear();
        for (int k = 0; k < count; ++k) {
            char line[32];
            // Only the prefix and number pass through the small buffer; the class name is appended
            // to the string, so its length does not matter.
            std::snprintf(line, sizeof line, "|%s-%d (", list.prefix, k + 1);
            const char* name = list.class_name(k);
            text += std::string(line) + (name ? name : "") + ") ~";
            // Craft that are out start ticked.
            if (fleet_records[list.first_slot + k].state == SLOT_IN_USE) text += "*";
            list.codes.push_back(k);
        }
        text += "|-|All|None|Orders@";
        // Separators get no code. With three craft the codes are 0, 1, 2, 98, 99, 100, so choice 6
        // is Orders.
        list.codes.insert(list.codes.end(), {CODE_ALL, CODE_NONE, CODE_ORDERS});
        return menu_build(&list.result, text, list.self);
    }
    if (choice < 1 || choice > static_cast<int>(list.codes.size())) return menu;
    const int code = list.codes[static_cast<std::size_t>(choice - 1)];
    if (code == CODE_ALL || code == CODE_NONE) {
        menu->SetAllMarks(code == CODE_ALL ? 1 : 0);
        return menu;
    }
    if (code != CODE_ORDERS) {
        // The toggle acts on the selected line, so the chosen one is selected first.
        menu->SelectByNumber(choice);
        menu->ToggleSelected();
        return menu;
    }
    // The ticked craft, in list order, become the wing.
    order_select_clear();
    // The 0-based index of the first ticked craft, -1 while none is found.
    int first = -1;
    int ordinal = 0;
    for (int i = 0; i < menu->used_count; ++i) {
        const MenuItem& item = menu->items[static_cast<std::size_t>(i)];
        if (item.kind != MENU_ITEM) continue;
        // Stops before All, None and Orders, so marks on those lines never add a craft.
        if (++ordinal > count) break;
        if (!item.marked) continue;
        if (first < 0) first = ordinal - 1;
        order_select_add(&fleet_records[list.first_slot + ordinal - 1]);
    }
    // With nothing ticked no order menu opens, though the earlier selection is already cleared.
    if (first < 0) return menu_close_chain();
    menu_craft_index = first;
    menu_region = radar_region();
    orders_show_systems = 0;
    list.orders(nullptr, 0);
    return menu;
}

} // namespace

Menu* menu_command_craft(Menu* menu, int choice)
{
    ShipRecord& c = command_craft();
    order_select_principal(&c, 1);
    if (!menu) {
        std::string text = "Command Craft|-";
        command_codes.clear();
        // Appends text and code together, which keeps the two in step when items are left out.
        const auto item = [&](const char* field, int code) {
            text += field;
            command_codes.push_back(code);
        };
        const AssetClass* asset = craft_asset_class(&c);
        // Without fleet command, shuttles and a target, but with fighters, the codes are 3, 4, 6,
        // so choice 2 opens the ship's own orders.
        if (fleet_command_state != 0) item("|Fleet C&C@", 1);
        if (asset_sc_count(asset) > 0) item("|Shuttles@", 2);
        if (asset_fc_count(asset) > 0) item("|Fighters@", 3);
        item("|Command Craft Orders@", 4);
        const WorldObject* target = player_object ? player_object->hud_target : nullptr;
        if (target && target != player_object) item("|Current Target@", 5);
        item("|-|Systems@", 6);
        return menu_build(&command_result, text, menu_command_craft);
    }
    // A choice outside the list becomes code 0, which leaves the menu as it is.
    const int code =
        choice >= 1 && choice <= static_cast<int>(command_codes.size()) ? command_codes[std::size_t(choice - 1)] : 0;
    switch (code) {
    case 1:
        menu_fleet_orders(nullptr, 0);
        return menu;
    case 2:
    case 3:
        order_groups = 7;
        (code == 2 ? menu_select_shuttles : menu_select_fighters)(nullptr, 0);
        return menu;
    case 4:
        menu_command_craft_orders(nullptr, 0);
        return menu;
    case 5: {
        // The target is read again because it may have gone since the menu was built; then the
        // whole chain closes.
        WorldObject* target = player_object ? player_object->hud_target : nullptr;
        if (!target) return menu_close_chain();
        commanded_object = target;
        menu_object_orders(nullptr, 0);
        return menu;
    }
    case 6:
        menu_systems(nullptr, 0);
        return menu;
    default:
        return menu;
    }
}

// The items are fixed, so choices are matched directly without codes. The separator takes no
// number: Tow is 7 and Search and Destroy 8.
Menu* menu_command_craft_orders(Menu* menu, int choice)
{
    ShipRecord& c = command_craft();
    order_select_principal(&c, 1);
    if (!menu)
        return menu_build(&command_orders_result,
                          "Command Craft Orders|-|Resume Waypoints|Fly To@|Jump At@|Escort@|Defend@|Attack@|Tow@|-|"
                          "Search and Destroy|Patrol|Minelay|Minesweep|Halt",
                          menu_command_craft_orders);
    if (choice < 1 || choice > 13) return menu;
    recent_object_push(1, &c);
    // -1 stands for a ship in no region and is passed on to the orders as it is.
    const int i = c.region ? c.region->index : -1;
    // The ship's own region replaces `menu_region`; without one the earlier value stands. If both
    // are null, nothing opens and this menu stays.
    const auto region_then = [&](MenuHandler open) {
        if (c.region) menu_region = c.region;
        if (menu_region) open(nullptr, 0);
        return menu;
    };
    switch (choice) {
    case 1:
        resume_waypoints(&c);
        return menu_close_chain();
    case 2:
    case 4:
    case 5:
    case 6:
        // Order codes do not follow the item order: Fly To is 1, Escort 4, Defend 5 and Attack 3,
        // while Jump At (2) and Tow (6) are set in their own cases.
        order_code = choice == 2 ? 1 : choice == 4 ? 4 : choice == 5 ? 5 : 3;
        return region_then(menu_target_types);
    case 3:
        order_code = 2;
        if (c.region) menu_region = c.region;
        // Jump At fixes the category itself and so goes past the menu of target types.
        target_category = 2;
        order_preset_target = nullptr;
        if (menu_region) menu_target_category(nullptr, 0);
        return menu;
    case 7:
        order_code = 6;
        return region_then(menu_tac_targets);
    case 8:
        order_sad(&c, i, -1);
        return menu_close_chain();
    case 9:
        order_patrol(&c, i);
        return menu_close_chain();
    case 10:
        order_lay(&c, i, 10);
        return menu_close_chain();
    case 11:
        order_sweep(&c, i, 10);
        return menu_close_chain();
    case 12:
        order_halt(&c);
        return menu_close_chain();
    default:
        return menu;
    }
}

// A menu handler has no parameter for the list, so each list needs its own entry point.
Menu* menu_select_fighters(Menu* menu, int choice)
{
    return select_craft(fighter_list, menu, choice);
}

Menu* menu_select_shuttles(Menu* menu, int choice)
{
    return select_craft(shuttle_list, menu, choice);
}
