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
