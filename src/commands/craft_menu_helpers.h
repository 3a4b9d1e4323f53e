#pragma once
// Steps the crew, cargo, vehicle and drone menus share: the craft of a shuttle's group, and the code of
// each item of a menu built from text whose codes skip numbers (a choice is the item's ordinal).
#include "commands/menus.h"
#include "crew/gamer.h"
#include "world/fleet_records.h"

#include <string>

constexpr int FIRST_SHUTTLE_SLOT = 17;
constexpr int FIRST_VEHICLE_SLOT = 33;

inline ShipRecord* shuttle_record(int k)
{
    return craft_index_valid(k) ? &fleet_records[FIRST_SHUTTLE_SLOT + k] : nullptr;
}

inline ShipRecord* vehicle_record(int k)
{
    return craft_index_valid(k) ? &fleet_records[FIRST_VEHICLE_SLOT + k] : nullptr;
}

// The vehicle that shuttle k carries, -1 for none.
inline int shuttle_vehicle(int k)
{
    if (!gamer || !craft_index_valid(k)) return -1;
    const int v = gamer->shuttles[k].carried_oc;
    return craft_index_valid(v) ? v : -1;
}

// The drone that shuttle k carries, -1 for none.
inline int shuttle_drone(int k)
{
    if (!gamer || !craft_index_valid(k)) return -1;
    const int d = gamer->shuttles[k].carried_drone;
    return craft_index_valid(d) ? d : -1;
}

// Appends an item field to a menu text and notes its code.
inline void menu_code_item(std::string& text, std::string& codes, const std::string& field, int code)
{
    text += "|" + field;
    codes += static_cast<char>(code);
}

// The code of the chosen item, 0 when the ordinal names none.
inline int menu_code_of(const std::string& codes, int choice)
{
    if (choice < 1 || choice > static_cast<int>(codes.size())) return 0;
    return static_cast<unsigned char>(codes[static_cast<std::size_t>(choice - 1)]);
}

// Opens a submenu below `menu`, which stays open.
inline Menu* menu_open_child(Menu* menu, MenuHandler handler)
{
    handler(nullptr, 0);
    return menu;
}
