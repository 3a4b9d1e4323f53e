#include "commands/menu_registry.h"

#include "commands/hud_hot_spots.h"
#include "commands/settings_menus.h"

const std::vector<MenuRegistryEntry>& menu_registry()
{
    // Each menu area adds its menus here.
    static const std::vector<MenuRegistryEntry> entries = {
        {"systems", menu_systems},
        {"mission", menu_mission},
        {"iod_set", menu_iod_set},
        {"pta_set", menu_pta_set},
        {"commlink", menu_commlink},
        {"com_delay", menu_com_delay},
        {"com_lines", menu_com_lines},
        {"com_icons", menu_com_icons},
        {"shield_set", menu_shield_set},
        {"cloak", menu_cloak},
        {"reactor", menu_reactor},
        {"engine", menu_engine},
    };
    return entries;
}

MenuHandler menu_by_name(const std::string& name)
{
    for (const MenuRegistryEntry& e : menu_registry())
        if (name == e.name) return e.handler;
    return nullptr;
}
