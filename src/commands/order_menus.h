#pragma once
// The order executor, the orders menu of one object, the priority list's menus and the target menus.
// Every menu here is a menu function (commands/menus.h). The request they fill is commands/order_request.h.
#include <string>

struct DynamicObject;
struct Menu;
struct Region;
struct WorldObject;

// Carries out order_code for the request: the craft to launch first, then the order for every ready
// receiver; the selection is cleared afterwards. Returns the menu it opened as the next step (the
// orders menu of an object for code 25, the priority items to replace for code 29) or null.
Menu* order_selected_objects();
// Whether the object can take an order now; a fleet fighter or shuttle in its bay with a pilot aboard
// is launched first.
bool order_object_ready(DynamicObject* object);
// The orders menu of orders_object.
Menu* menu_orders_for(Menu* menu, int choice);

// The priority list (list 2 of commands/recent_objects.h) and its menus.
extern int priority_menu_mode;                // the priority items: 1 remove, 2 replace, 3 view, 4 order target
extern WorldObject* priority_pending_object;  // the object waiting to replace a priority item
extern int priority_filter_mode;              // 1 adding all, 2 removing all, 0 otherwise
// Removes a listed object, adds one while there is room, else opens the items to replace (returned).
Menu* priority_toggle(WorldObject* object);
// Appends the priority item of an object menu; with a code table the code is noted for the item.
void priority_item_text(std::string& text, std::string* codes, int code, WorldObject* object);
Menu* menu_priority_list(Menu* menu, int choice);
Menu* menu_priority_items(Menu* menu, int choice);
Menu* menu_priority_filter(Menu* menu, int choice);
Menu* menu_priority_race(Menu* menu, int choice);
Menu* menu_priority_caste(Menu* menu, int choice);
Menu* menu_priority_class(Menu* menu, int choice);

// The target menus.
extern int target_category;   // what the target-category menu lists (0..15)
extern int recent_filter;     // the recently-observed menu: 0 all, 1 static objects, 2 dynamic objects
extern double scene_point[3]; // category 14: objects within scene_range of this point
extern double scene_range;
constexpr int TARGET_MENU_CAPACITY = 1024;
// The objects of the target-category menu's items (item n in entry n; entry 0 unused).
extern WorldObject* target_menu_objects[TARGET_MENU_CAPACITY + 1];
bool recently_observed_any(bool static_only, bool dynamic_only);
bool recently_ordered_any();
Menu* menu_target_types(Menu* menu, int choice);
Menu* menu_target_category(Menu* menu, int choice);
Menu* menu_recently_observed(Menu* menu, int choice);
Menu* menu_tac_targets(Menu* menu, int choice);
Menu* menu_nav_targets(Menu* menu, int choice);
Menu* menu_select_region_type(Menu* menu, int choice);
Menu* menu_select_zone(Menu* menu, int choice);
Menu* menu_select_scene(Menu* menu, int choice);
// A language text used as a title format: the first "%s" becomes the region name, every other '%' stays.
std::string title_with_region(const std::string& format, const std::string& region_name);

// Shows the object's region on the tactical display and follows the object at `radii` times its radius;
// nothing unless its region is one around the capital ship (flag 0x10). menus_forget_object
// (commands/menus.h) clears the objects these menus hold.
void zoom_tactical_display_to(WorldObject* object, float radii);
// The region the tactical-operations screen was asked to show by a view order (code 24).
extern Region* view_order_region;
// Forgets the menus' state (a new world).
void order_menus_reset();
