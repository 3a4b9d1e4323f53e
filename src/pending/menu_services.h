#pragma once
// Temporary: the menu functions and HUD hover hooks whose menus are not built yet. Their placeholders
// live in pending/menus.cpp: each records its call and opens nothing; each moves to the commands area
// when its menu lands.

struct HudHotSpot;
struct Menu;

// Built: the order executor's menus, the object, destination, weapon and probe menus, the fleet craft
// menus and a shuttle's crew, cargo, vehicle and drone menus.
#include "commands/crew_menus.h"
#include "commands/fleet_craft_menus.h"
#include "commands/object_menus.h"
#include "commands/order_menus.h"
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

