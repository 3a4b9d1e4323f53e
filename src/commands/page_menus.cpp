/*
 * Builds the menus of the HUD pages and turns the chosen item into route, zoom and display-page
 * settings. Called with a null menu, a function builds its item text and passes its own address to
 * menu_build, so that the same function also handles the choice. It then returns the given menu to
 * keep it open, or the result of menu_close_chain when the choice is finished. The settings are
 * written to player_object, which is checked for null first.
 */
#include "commands/page_menus.h"

#include "commands/menus.h"
#include "commands/order_menus.h"
#include "commands/order_request.h"
#include "commands/ship_commands.h"
#include "core/frame_state.h"
#include "crew/craft_readiness.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "data/connect.h"
#include "data/routes.h"
#include "hud/contact_list.h"
#include "hud/info_panel.h"
#include "hud/panel_text.h"
#include "hud/view_state.h"
#include "world/fleet_records.h"

#include <string>

namespace {

constexpr int kNavitronScreen = 8;
constexpr int kFlightScreen = 20;

bool route_set()
{
    return hud_cached_route != nullptr;
}

void clear_route()
{
    cancel_destination();
    hud_route_clear();
}

} // namespace

Menu* menu_nid_map(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        // Neither the title nor a "-" separator takes a choice number: Select Target is 1, the
        // Zoom Factor heading 2, the seventeen factors 3 to 19, and the optional route item 20.
        std::string text = "NID MAP|-|Select Target@|-|Zoom Factor";
        for (int factor = 1; factor <= 65536; factor *= 2) text += "|" + std::to_string(factor);
        if (route_set()) text += "|Clear Navigation Route";
        return menu_build(&result, text, menu_nid_map);
    }
    if (choice == 1) {
        order_code = 13;
        menu_region = radar_region();
        menu_nav_targets(nullptr, 0);
        return menu;
    }
    if (choice == 2) return menu;
    if (choice >= 3 && choice <= 19) {
        // The step falls as the factor rises: factor 1 is choice 3 and gives 26, factor 65536 is
        // choice 19 and gives 10. Changing the number of factors means changing this range and the
        // constant.
        if (ShipRecord* p = player_object) p->radar_range_step = 29 - choice;
    } else {
        clear_route();
    }
    return menu_close_chain();
}

Menu* menu_nid_wts(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        std::string text = "NID WTS|-|Set Navigation Route";
        if (route_set()) text += "|Clear Navigation Route";
        return menu_build(&result, text, menu_nid_wts);
    }
    if (choice == 1) {
        // The screen keeps a pointer to its message until it reads it.
        static std::string region_name;
        const ShipRecord* p = player_object;
        region_name = p && p->region ? region_display_name(p->region->name) : std::string();
        goto_screen(kNavitronScreen, region_name.c_str(), kFlightScreen);
        view_mode = VIEW_FLEET_COMMAND;
        ship_voice(4, "JXV82ONO");
        return menu_close_chain();
    }
    if (choice == 2) {
        clear_route();
        return menu_close_chain();
    }
    return menu;
}

Menu* menu_craft(Menu* menu, int choice)
{
    // Choices are numbered straight through the three groups, although the labels restart at 1 in
    // each. With four FC and two SC entries, SC-1 is choice 5 and selects detail index 4. Without
    // an asset record the counts are 0 and only the title remains.
    static int result = 0;
    if (!menu) {
        std::string text = "Craft|-";
        const AssetClass* c = player_asset_record();
        const int counts[3] = {c ? asset_fc_count(c) : 0, c ? asset_sc_count(c) : 0, c ? asset_oc_count(c) : 0};
        static const char* const prefixes[3] = {"FC", "SC", "OC"};
        const char* (*const names[3])(int) = {fc_class_name, sc_class_name, oc_class_name};
        for (int group = 0; group < 3; ++group)
            for (int i = 0; i < counts[group]; ++i) {
                const char* name = names[group](i);
                text += "|" + std::string(prefixes[group]) + "-" + std::to_string(i + 1) + " (" + (name ? name : "") + ")";
            }
        return menu_build(&result, text, menu_craft);
    }
    if (choice < 1 || choice > 48) return menu;
    if (ShipRecord* p = player_object) {
        p->display_page = 5;
        p->display_subpage[5] = static_cast<std::int8_t>(choice - 1);
    }
    return menu_close_chain();
}

Menu* menu_person_class(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) return menu_build(&result, menu_text_or_key("MENU_CVD_PERSON_CLASS"), menu_person_class);
    if (choice != 1 && choice != 2) return menu;
    // The page is switched as soon as the class is picked, before a person is chosen. Officers and
    // pilots share the detail index in display_subpage[4], so officer_page has to be set to tell
    // them apart.
    if (ShipRecord* p = player_object) p->officer_page = static_cast<std::int8_t>(choice - 1);
    (choice == 1 ? menu_officer : menu_pilot)(nullptr, 0);
    return menu;
}

namespace {

// Shared end of the officer and pilot menus: stores the choice as a zero-based index, so nine
// officers give 0 to 8. A choice outside 1 to count changes nothing and keeps the menu open.
Menu* person_choice(Menu* menu, int choice, int count)
{
    if (choice < 1 || choice > count) return menu;
    if (ShipRecord* p = player_object) p->display_subpage[4] = static_cast<std::int8_t>(choice - 1);
    return menu_close_chain();
}

} // namespace

Menu* menu_officer(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) return menu_build(&result, menu_text_or_key("MENU_OFFICER"), menu_officer);
    return person_choice(menu, choice, 9);
}

Menu* menu_pilot(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) return menu_build(&result, menu_text_or_key("MENU_PILOT"), menu_pilot);
    return person_choice(menu, choice, 8);
}
