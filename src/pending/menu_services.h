#pragma once
// Temporary: the menu functions and HUD hover hooks whose menus are not built yet. Their placeholders
// live in pending/menus.cpp: each records its call and opens nothing; each moves to the commands area
// when its menu lands.

struct HudHotSpot;
struct Menu;

// The order executor's menus are built (commands/order_menus.h); the craft-type, missile and system
// controls menus of an object's orders menu are not.
#include "commands/order_menus.h"
Menu* menu_bay_craft_types(Menu* menu, int choice);
Menu* menu_select_missile(Menu* menu, int choice);
Menu* menu_system_controls(Menu* menu, int choice);
// Jump destinations, fleet orders, object, weapon, mine and probe menus.
Menu* menu_hsd_quadrant(Menu* menu, int choice);
Menu* menu_fleet_orders(Menu* menu, int choice);
Menu* menu_launch_mine(Menu* menu, int choice);
Menu* menu_weapon_select(Menu* menu, int choice);
Menu* menu_probe(Menu* menu, int choice);
Menu* menu_probe_select(Menu* menu, int choice);
// The fleet craft menus.
Menu* menu_command_craft(Menu* menu, int choice);
Menu* menu_fc(Menu* menu, int choice);
Menu* menu_sc(Menu* menu, int choice);
Menu* menu_oc(Menu* menu, int choice);
Menu* menu_fc_orders(Menu* menu, int choice);
Menu* menu_sc_orders(Menu* menu, int choice);
Menu* menu_oc_orders(Menu* menu, int choice);
// A shuttle's and a vehicle's crew, cargo, vehicle and drone menus.
Menu* menu_sc_crew(Menu* menu, int choice);
Menu* menu_oc_crew(Menu* menu, int choice);
Menu* menu_sc_cargo(Menu* menu, int choice);
Menu* menu_oc_cargo(Menu* menu, int choice);
Menu* menu_atv_options(Menu* menu, int choice);
Menu* menu_drone_options(Menu* menu, int choice);
// The navigation and display-page menus and the diagnostics.
Menu* menu_nid_map(Menu* menu, int choice);
Menu* menu_nid_wts(Menu* menu, int choice);
Menu* menu_person_class(Menu* menu, int choice);
Menu* menu_officer(Menu* menu, int choice);
Menu* menu_craft(Menu* menu, int choice);
Menu* menu_diagnostic(Menu* menu, int choice);
Menu* menu_select_class(Menu* menu, int choice);
// The tactical screen's menus.

// The hover of a HUD hot spot: page previews and the highlight of its group.
void hud_hotspot_hover(HudHotSpot* spot);
// The highlight of the hot spot under the cursor while a menu is open.
void hud_hotspot_highlight(HudHotSpot* spot);
// Puts back the panel pages that hovering changed (bits 1 radar, 2 information, 4 display).
void hud_restore_pages(int which);

// s128: opens the orders menu of commanded_object (a pick on the tactical screen).
void open_object_menu();
