#pragma once
// The menus through which the player reaches an object or a destination to command it: the three
// jump-destination levels, Fleet Orders with the recently-ordered list, the object menu of a picked
// object with its group, bay craft-type, missile and system-control menus, and the HUD's weapon, mine
// and probe menus. Every menu here is a menu function (commands/menus.h); the orders they ask for run
// through the order executor (commands/order_menus.h).
#include <string>

struct DynamicObject;
struct Menu;

// The jump destination: quadrant, star system within it, region within the system. The caller sets
// order_code (23 jump, 24 view on the tactical display, 12 a fleet object's jump), the selection and
// order_region = null; the region chosen runs the order.
Menu* menu_hsd_quadrant(Menu* menu, int choice);
Menu* menu_hsd_system(Menu* menu, int choice);
Menu* menu_hsd_locale(Menu* menu, int choice);
// The quadrant and system chosen at the first two levels (the regions' own interned names).
extern const char* hsd_quadrant;
extern const char* hsd_system;

// Fleet Orders: the reasons why the commander holds no fleet command, or the ways to an object.
Menu* menu_fleet_orders(Menu* menu, int choice);
Menu* menu_recently_ordered(Menu* menu, int choice);
// The menu of commanded_object; a crew person, a commandable craft, a probe of the capital ship and the
// fleet craft get their own menus instead.
Menu* menu_object_orders(Menu* menu, int choice);
Menu* menu_group_orders(Menu* menu, int choice);
// The craft types in orders_object's bay of kind craft_kind_filter, and the orders for one of them.
Menu* menu_bay_craft_types(Menu* menu, int choice);
Menu* menu_craft_type_orders(Menu* menu, int choice);
Menu* menu_select_missile(Menu* menu, int choice);
Menu* menu_system_controls(Menu* menu, int choice);

// What the object menu's lower items do: 0 shuttles collect a cargo carrier, 1 shuttles collect a
// disabled fighter, 2 observe a region feature, 3 fighters or shuttles for a planet feature, 4 fighters
// or shuttles for another object.
extern int object_menu_mode;
constexpr int OBJECT_MENU_SHUTTLES = 17;
// The shuttle (0.. for SC-1..) of each shuttle item of the object menu, from its first one.
extern int object_menu_shuttles[OBJECT_MENU_SHUTTLES];

// The free bay slots of the carrier whose craft is of kind craft_kind_filter, one pair of definition
// index and count per type in order of first appearance, at most `capacity` pairs; returns the pairs.
int carrier_craft_types(const DynamicObject* carrier, int* definitions, int* counts, int capacity);
// Shuttle n (fleet slot 17 + n) fetches commanded_object when it can take an order: a disabled fighter
// by tow, a cargo carrier by recovery. False when it could not be ordered.
bool shuttle_collect(int n);
// Appends "|SC-n (class)" and the suffix for every shuttle in its bay or in use and notes it in
// object_menu_shuttles; returns the number of shuttles of the player's ship class.
int append_shuttle_items(std::string& text, const char* suffix);
// The tactical display's pick: the object menu of commanded_object becomes the root menu.
Menu* open_object_menu();

// The HUD's weapon and probe menus: the mine-launch question, the weapon slot selected_weapon, the probe
// slot current_probe_slot, its detach question, and the choice of a probe slot.
Menu* menu_launch_mine(Menu* menu, int choice);
Menu* menu_weapon_select(Menu* menu, int choice);
Menu* menu_probe(Menu* menu, int choice);
Menu* menu_detach_confirm(Menu* menu, int choice);
Menu* menu_probe_select(Menu* menu, int choice);

// Forgets the menus' state (a new world).
void object_menus_reset();
