#pragma once
// The order request: what the HUD hot spots and the menus fill in for the order executor
// (commands/order_menus.h), and the diagnostic menu's choice.
#include <cstdint>
#include <vector>

struct DynamicObject;
struct Region;
struct ShipRecord;
struct WorldObject;

extern int order_code; // the order asked for, 1..31 (0 none)
// The receivers of the order; entry 0 is the principal object, which may be null while selected_count
// is not 0 (a launch that found no craft). The vector always holds at least one entry and grows as a
// fill needs (a team of crew persons may hold 117).
extern std::vector<DynamicObject*> selected_objects;
extern int selected_count;
extern WorldObject* order_target;        // the chosen target (null clears a target for the codes that accept it)
extern Region* order_region;             // the region the order names, null for none
extern int order_launch_craft;           // definition index of a craft type launched first (0 none)
extern WorldObject* order_preset_target; // a target known before the order: the target menus use it at once
extern WorldObject* orders_object;       // the object whose orders menu is open
extern int orders_object_kind;           // its definition kind (19..26)
extern int craft_kind_filter;            // the definition kind the craft-selection menu lists
extern int order_groups;                 // the craft groups the order menus offer (bits)
extern int orders_show_systems;          // the order menus offer "Systems@"
extern Region* menu_region;              // the region the target menus list
extern std::uint8_t zoom_back_available; // a list menu zoomed the tactical display to an object
extern int selected_weapon;              // the player's weapon slot the weapon menus act on
extern int current_probe_slot;           // the probe slot the probe menu acts on
// The object the open object menus are about, which is the object selected on the tactical screen
// (tacops_selected_object is its other name).
extern WorldObject* commanded_object;
inline WorldObject*& tacops_selected_object = commanded_object;
// The diagnostic menu: its mode (2 on the tactical screen), region and object.
extern int diagnostic_mode;
extern Region* diagnostic_region;
extern WorldObject* diagnostic_object;

// The principal object (entry 0), null when none.
DynamicObject* order_principal();
// Sets the principal object; with `count` the number of receivers (1 for the usual single craft).
void order_select_principal(DynamicObject* object, int count = 1);
// Appends a receiver after the ones in use.
void order_select_add(DynamicObject* object);
// No receiver: the principal null, the count 0.
void order_select_clear();

// Forgets the request and the state of the order menus (a new world).
void order_request_reset();
