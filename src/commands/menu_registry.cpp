/*
 * Ties menu names to the functions that open them, so that a menu can be reached from a string.
 * menu_registry owns the single table and hands out a read-only reference to it, and menu_by_name
 * walks that table from the front until a name matches. The table is built on the first call of
 * menu_registry and stays unchanged until the program ends, so no set-up call is needed before a
 * lookup.
 */
#include "commands/menu_registry.h"

#include "commands/crew_menus.h"
#include "commands/fleet_craft_menus.h"
#include "commands/diagnostics.h"
#include "commands/hud_hot_spots.h"
#include "commands/object_menus.h"
#include "commands/order_menus.h"
#include "commands/page_menus.h"
#include "commands/settings_menus.h"
#include "commands/tacops.h"

// The function-local static is filled once, on the first call, and later calls return the same
// vector. An entry keeps only the pointer to its name, so names must be string literals or other
// storage that lives as long as the program. To add a menu, add a line here whose handler has the
// MenuHandler signature; a name must not be null, since the lookup compares its characters.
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
        {"hsd_quadrant", menu_hsd_quadrant},
        {"hsd_system", menu_hsd_system},
        {"hsd_locale", menu_hsd_locale},
        {"fleet_orders", menu_fleet_orders},
        {"recently_ordered", menu_recently_ordered},
        {"object_orders", menu_object_orders},
        {"group_orders", menu_group_orders},
        {"bay_craft_types", menu_bay_craft_types},
        {"craft_type_orders", menu_craft_type_orders},
        {"select_missile", menu_select_missile},
        {"system_controls", menu_system_controls},
        {"launch_mine", menu_launch_mine},
        {"weapon_select", menu_weapon_select},
        {"probe", menu_probe},
        {"detach_confirm", menu_detach_confirm},
        {"probe_select", menu_probe_select},
        {"sc_crew", menu_sc_crew},
        {"oc_crew", menu_oc_crew},
        {"sc_crew_list", menu_sc_crew_list},
        {"oc_crew_list", menu_oc_crew_list},
        {"crew_transfer", menu_crew_transfer},
        {"away_team", menu_away_team},
        {"deploy_team", menu_deploy_team},
        {"deployed_teams", menu_deployed_teams},
        {"team_orders", menu_team_orders},
        {"sc_cargo", menu_sc_cargo},
        {"oc_cargo", menu_oc_cargo},
        {"cargo_transfer", menu_cargo_transfer},
        {"atv_options", menu_atv_options},
        {"atv_extract", menu_atv_extract},
        {"drone_options", menu_drone_options},
        {"target_drone", menu_target_drone},
        {"drone_extract", menu_drone_extract},
        {"drone_cargo_list", menu_drone_cargo_list},
        {"drone_cargo", menu_drone_cargo},
        // The fleet craft menus; fc, sc, oc and their orders take the craft index K.
        {"command_craft", menu_command_craft},
        {"command_craft_orders", menu_command_craft_orders},
        {"select_fighters", menu_select_fighters},
        {"select_shuttles", menu_select_shuttles},
        {"fc", menu_fc},
        {"sc", menu_sc},
        {"oc", menu_oc},
        {"missile_loadout", menu_missile_loadout},
        {"fc_orders", menu_fc_orders},
        {"sc_orders", menu_sc_orders},
        {"oc_orders", menu_oc_orders},
        {"tacops_filter", menu_tacops_filter},
        {"select_craft", menu_select_craft},
        {"fc_mission", menu_fc_mission},
        {"select_waypoint", menu_select_waypoint},
        {"waypoint_action", menu_waypoint_action},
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
    // The reference may be kept by the caller: nothing adds to or removes from the vector after it
    // is built, so its entries do not move.
    return entries;
}

// The comparison is between characters, not pointers, and is exact: "cloak" finds menu_cloak,
// while "Cloak" and "menu_cloak" find nothing. If a name were listed twice, the earlier entry
// would win.
MenuHandler menu_by_name(const std::string& name)
{
    for (const MenuRegistryEntry& e : menu_registry())
        if (name == e.name) return e.handler;
    // An unknown or empty name ends here, so the caller has to test the result before calling it.
    return nullptr;
}
