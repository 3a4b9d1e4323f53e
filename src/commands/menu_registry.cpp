#include "commands/menu_registry.h"

#include "commands/diagnostics.h"
#include "commands/hud_hot_spots.h"
#include "commands/order_menus.h"
#include "commands/page_menus.h"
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
        {"orders_for", menu_orders_for},
        {"priority_list", menu_priority_list},
        {"priority_items", menu_priority_items},
        {"priority_filter", menu_priority_filter},
        {"priority_race", menu_priority_race},
        {"priority_caste", menu_priority_caste},
        {"priority_class", menu_priority_class},
        {"target_types", menu_target_types},
        {"target_category", menu_target_category},
        {"recently_observed", menu_recently_observed},
        {"tac_targets", menu_tac_targets},
        {"nav_targets", menu_nav_targets},
        {"select_region_type", menu_select_region_type},
        {"select_zone", menu_select_zone},
        {"select_scene", menu_select_scene},
        {"nid_map", menu_nid_map},
        {"nid_wts", menu_nid_wts},
        {"craft", menu_craft},
        {"person_class", menu_person_class},
        {"officer", menu_officer},
        {"pilot", menu_pilot},
        {"diagnostic", menu_diagnostic},
        {"modify", menu_modify},
        {"select_class", menu_select_class},
        {"select_object", menu_select_object},
        {"set_race", menu_set_race},
        {"set_caste", menu_set_caste},
        {"set_cargo", menu_set_cargo},
        {"switch_to", menu_switch_to},
        {"check_colours", menu_check_colours},
    };
    return entries;
}

MenuHandler menu_by_name(const std::string& name)
{
    for (const MenuRegistryEntry& e : menu_registry())
        if (name == e.name) return e.handler;
    return nullptr;
}
