#pragma once
// The menu functions by name (without "menu_"), so that tools can open any built menu.
#include "commands/menus.h"

#include <string>
#include <vector>

struct MenuRegistryEntry {
    const char* name;
    MenuHandler handler;
};

// Every registered menu, in the order of the registry.
const std::vector<MenuRegistryEntry>& menu_registry();
// The menu function of that name, null when none is registered.
MenuHandler menu_by_name(const std::string& name);
