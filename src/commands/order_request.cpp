#include "commands/order_request.h"

int order_code = 0;
ShipRecord* selected_objects[ORDER_SELECTION_SIZE] = {};
int selected_count = 0;
Region* order_region = nullptr;
int order_launch_craft = 0;
int order_groups = 0;
int orders_show_systems = 0;
Region* menu_region = nullptr;
std::uint8_t zoom_back_available = 0;
int selected_weapon = 0;
int current_probe_slot = 0;
WorldObject* commanded_object = nullptr;
int diagnostic_mode = 0;
Region* diagnostic_region = nullptr;
WorldObject* diagnostic_object = nullptr;

void order_request_reset()
{
    order_code = 0;
    for (ShipRecord*& r : selected_objects) r = nullptr;
    selected_count = 0;
    order_region = nullptr;
    order_launch_craft = 0;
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
}
