#pragma once
// The order request: what the HUD hot spots and the menus fill in for the order executor, and the
// diagnostic menu's choice.
#include <cstdint>

struct Region;
struct ShipRecord;
struct WorldObject;

constexpr int ORDER_SELECTION_SIZE = 67;

extern int order_code;                                     // the order asked for (0 none)
extern ShipRecord* selected_objects[ORDER_SELECTION_SIZE]; // the fleet records the order is for
extern int selected_count;
extern Region* order_region;          // the region the order names, null for none
extern int order_launch_craft;        // the ordered craft are launched first
extern int order_groups;              // the craft groups the order menus offer (bits)
extern int orders_show_systems;       // the order menus offer "Systems@"
extern Region* menu_region;           // the region the target menus list
extern std::uint8_t zoom_back_available;
extern int selected_weapon;           // the player's weapon slot the weapon menus act on
extern int current_probe_slot;        // the probe slot the probe menu acts on
extern WorldObject* commanded_object; // the object the last order went to
// The diagnostic menu: its mode (2 on the tactical screen), region and object.
extern int diagnostic_mode;
extern Region* diagnostic_region;
extern WorldObject* diagnostic_object;

// Forgets the request (a new world).
void order_request_reset();
