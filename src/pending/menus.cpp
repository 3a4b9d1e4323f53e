// Placeholders of the menus that are not built yet: each records its call and opens nothing.
#include "pending/menu_services.h"

#include "commands/tacops.h"
#include "pending/pending.h"


Menu* menu_bay_craft_types(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_bay_craft_types", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_select_missile(Menu* menu, int choice)
{
    ORVAX_PENDING();
    // The null fills the second object argument, so that the choice lands in the entry's number
    // field; it is stored unchecked, negative or out-of-range values included.
    pending_record("menu_select_missile", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_system_controls(Menu* menu, int choice)
{
    ORVAX_PENDING();
    // The entry keeps only the menu's address and does not own it, so it must not be followed once
    // the menu is gone.
    pending_record("menu_system_controls", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_hsd_quadrant(Menu* menu, int choice)
{
    ORVAX_PENDING();
    // The name is a plain literal that the compiler does not tie to the function; when renaming
    // the function, change it too, or tests that look for the entry will miss it.
    pending_record("menu_hsd_quadrant", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_fleet_orders(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_fleet_orders", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_launch_mine(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_launch_mine", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_weapon_select(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_weapon_select", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_probe(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_probe", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_probe_select(Menu* menu, int choice)
{
    ORVAX_PENDING();
    // This name begins with the one menu_probe records, so a search of the entries has to compare
    // whole names, not prefixes.
    pending_record("menu_probe_select", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_command_craft(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_command_craft", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_fc(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_fc", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_sc(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_sc", menu, nullptr, choice);
    // Null comes back whether or not recording is on; the caller has to cope with getting no menu.
    return nullptr;
}
Menu* menu_oc(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_oc", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_fc_orders(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_fc_orders", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_sc_orders(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_sc_orders", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_oc_orders(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_oc_orders", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_sc_crew(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_sc_crew", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_oc_crew(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_oc_crew", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_sc_cargo(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_sc_cargo", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_oc_cargo(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_oc_cargo", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_atv_options(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_atv_options", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_drone_options(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_drone_options", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_select_craft(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_select_craft", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_fc_mission(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_fc_mission", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_select_waypoint(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_select_waypoint", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_waypoint_action(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_waypoint_action", menu, nullptr, choice);
    return nullptr;
}
Menu* menu_tacops_filter(Menu* menu, int choice)
{
    ORVAX_PENDING();
    pending_record("menu_tacops_filter", menu, nullptr, choice);
    return nullptr;
}

// Until the tactical screen's buttons are built, none of them may be used.
bool TacopsButtonEnabled(int code)
{
    ORVAX_PENDING();
    // Recorded before the reply is looked up, so queries about buttons that turn out disabled
    // leave an entry as well. The code is kept here because the reply does not depend on it.
    pending_record("TacopsButtonEnabled", nullptr, nullptr, code);
    // The key leaves out the button code, so all buttons draw on one list of answers: with 1 and 0
    // set, the first query is true and every later one false, whichever buttons were asked about.
    return pending_answer("TacopsButtonEnabled", 0) != 0;
}
