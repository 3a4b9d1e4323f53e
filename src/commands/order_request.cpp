/*
 * Keeps the global order request that menus fill in and the order executor reads, and returns it
 * to its empty state for a new world. The receivers occupy the first selected_count entries of
 * selected_objects, and the vector itself may be longer. Clearing or resetting only drops the
 * pointers; the objects are not deleted.
 */
#include "commands/order_request.h"

#include "commands/object_menus.h"
#include "commands/order_menus.h"

int order_code = 0;
std::vector<DynamicObject*> selected_objects(1, nullptr);
int selected_count = 0;
WorldObject* commanded_object = nullptr;
WorldObject* order_target = nullptr;
Region* order_region = nullptr;
int order_launch_craft = 0;
WorldObject* order_preset_target = nullptr;
WorldObject* orders_object = nullptr;
int orders_object_kind = 0;
int craft_kind_filter = 0;
int order_groups = 0;
int orders_show_systems = 0;
Region* menu_region = nullptr;
std::uint8_t zoom_back_available = 0;
int selected_weapon = 0;
int current_probe_slot = 0;
int diagnostic_mode = 0;
Region* diagnostic_region = nullptr;
WorldObject* diagnostic_object = nullptr;

DynamicObject* order_principal()
{
    return selected_objects.empty() ? nullptr : selected_objects[0];
}

// Grows the vector when needed but never shrinks it: count 3 on a one-entry vector adds two null
// entries, while count 1 on a longer one leaves the later entries in place but out of use.
void order_select_principal(DynamicObject* object, int count)
{
    if (selected_objects.empty()) selected_objects.push_back(nullptr);
    selected_objects[0] = object;
    selected_count = count;
    if (static_cast<int>(selected_objects.size()) < count) selected_objects.resize(static_cast<std::size_t>(count));
}

void order_select_add(DynamicObject* object)
{
    if (selected_count < 0) selected_count = 0;
    // The write goes to index selected_count, not to the vector's end: after a clear, the first
    // receiver replaces the null at entry 0 and the second grows the vector to two.
    if (static_cast<int>(selected_objects.size()) <= selected_count)
        selected_objects.resize(static_cast<std::size_t>(selected_count) + 1);
    selected_objects[static_cast<std::size_t>(selected_count)] = object;
    ++selected_count;
}

void order_select_clear()
{
    selected_objects.assign(1, nullptr);
    selected_count = 0;
}

void order_request_reset()
{
    order_code = 0;
    order_select_clear();
    order_target = nullptr;
    order_region = nullptr;
    order_launch_craft = 0;
    order_preset_target = nullptr;
    orders_object = nullptr;
    orders_object_kind = 0;
    craft_kind_filter = 0;
    order_groups = 0;
    orders_show_systems = 0;
    menu_region = nullptr;
    zoom_back_available = 0;
    selected_weapon = 0;
    current_probe_slot = 0;
    commanded_object = nullptr;
    diagnostic_mode = 0;
    diagnostic_region = nullptr;
    diagnostic_object = nullptr;
    view_order_region = nullptr;
    order_menus_reset();
    object_menus_reset();
}
