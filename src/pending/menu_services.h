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
// The tactical screen's menus.
Menu* menu_select_craft(Menu* menu, int choice);
Menu* menu_fc_mission(Menu* menu, int choice);
Menu* menu_select_waypoint(Menu* menu, int choice);
Menu* menu_waypoint_action(Menu* menu, int choice);
Menu* menu_tacops_filter(Menu* menu, int choice);
