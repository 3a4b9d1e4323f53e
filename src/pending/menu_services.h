#pragma once
// Temporary: the menu functions and HUD hover hooks whose menus are not built yet. Their placeholders
// live in pending/menus.cpp: each records its call and opens nothing; each moves to the commands area
// when its menu lands.

struct HudHotSpot;
struct Menu;

// The order executor's menus and the object, destination, weapon and probe menus are built
// (commands/order_menus.h, commands/object_menus.h).
#include "commands/crew_menus.h"
#include "commands/object_menus.h"
#include "commands/order_menus.h"
// The fleet craft menus.
Menu* menu_command_craft(Menu* menu, int choice);
Menu* menu_fc(Menu* menu, int choice);
Menu* menu_sc(Menu* menu, int choice);
Menu* menu_oc(Menu* menu, int choice);
Menu* menu_fc_orders(Menu* menu, int choice);
Menu* menu_sc_orders(Menu* menu, int choice);
Menu* menu_oc_orders(Menu* menu, int choice);
// s121: the fleet craft choices that the object menu opens.
Menu* menu_select_fighters(Menu* menu, int choice);
Menu* menu_select_shuttles(Menu* menu, int choice);
// The navigation and display-page menus and the diagnostics.
Menu* menu_nid_map(Menu* menu, int choice);
Menu* menu_nid_wts(Menu* menu, int choice);
Menu* menu_person_class(Menu* menu, int choice);
Menu* menu_officer(Menu* menu, int choice);
Menu* menu_craft(Menu* menu, int choice);
Menu* menu_diagnostic(Menu* menu, int choice);
Menu* menu_select_class(Menu* menu, int choice);
// The tactical screen's menus.
Menu* menu_select_craft(Menu* menu, int choice);
Menu* menu_fc_mission(Menu* menu, int choice);
Menu* menu_select_waypoint(Menu* menu, int choice);
Menu* menu_waypoint_action(Menu* menu, int choice);
Menu* menu_tacops_filter(Menu* menu, int choice);

// The hover of a HUD hot spot: page previews and the highlight of its group.
void hud_hotspot_hover(HudHotSpot* spot);
// The highlight of the hot spot under the cursor while a menu is open.
void hud_hotspot_highlight(HudHotSpot* spot);
// Puts back the panel pages that hovering changed (bits 1 radar, 2 information, 4 display).
void hud_restore_pages(int which);
