#pragma once
// The menus of the capital ship's craft: one fighter, shuttle or vehicle (launch, orders, target, gag,
// crew), the missile loadout a fighter launches with, the orders of one craft or of a ticked wing, the
// capital ship's own menu and orders and the fighter and shuttle selection lists. Every menu here is a
// menu function (commands/menus.h); the craft they act on is menu_craft_index of
// commands/hud_hot_spots.h and the receivers are the order request's (commands/order_request.h).

struct Menu;

// One craft of the capital ship: fighter, shuttle or vehicle menu_craft_index.
Menu* menu_fc(Menu* menu, int choice);
Menu* menu_sc(Menu* menu, int choice);
Menu* menu_oc(Menu* menu, int choice);
// The profile that the selected fighters launch with; fighters already out keep theirs.
Menu* menu_missile_loadout(Menu* menu, int choice);
// The orders of one fighter or shuttle (menu_craft_index) or of the wing in the selection, offering the
// groups of order_groups; the vehicle's orders go to vehicle menu_craft_index alone.
Menu* menu_fc_orders(Menu* menu, int choice);
Menu* menu_sc_orders(Menu* menu, int choice);
Menu* menu_oc_orders(Menu* menu, int choice);
// The capital ship: the root of fleet command, and its own orders.
Menu* menu_command_craft(Menu* menu, int choice);
Menu* menu_command_craft_orders(Menu* menu, int choice);
// Tick fighters or shuttles (launched ones start ticked) and give them one order as a wing.
Menu* menu_select_fighters(Menu* menu, int choice);
Menu* menu_select_shuttles(Menu* menu, int choice);

// The profile code of each item of the missile loadout menu, in item order.
constexpr int LOADOUT_PROFILES[10] = {1, 7, 3, 8, 5, 9, 2, 0, 6, 4};
