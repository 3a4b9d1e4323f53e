// The menus of one fighter, shuttle or vehicle of the capital ship, the missile loadout a fighter
// launches with, and the orders menus of one craft or a wing.
#include "commands/fleet_craft_menus.h"

#include "commands/hud_hot_spots.h"
#include "commands/menus.h"
#include "commands/order_menus.h"
#include "commands/order_request.h"
#include "commands/tacops.h"
#include "crew/craft_readiness.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/launch_control.h"
#include "data/connect.h"
#include "dynamics/orders.h"
#include "flight/launch_craft.h"
#include "flight/orders.h"
#include "commands/crew_menus.h"
#include "commands/object_menus.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds and answers the menus of single fleet craft, the missile loadout and the orders menus.
// Each handler has two uses: with a null menu it writes the items and opens the menu, with a menu
// and an ordinal it carries out the choice. Where the items depend on the craft's state, a list of
// codes is kept beside the text so that an ordinal can be turned back into its action.
// menu_craft_index names the craft, while most orders run over selected_objects. Orders that need
// a target leave order_code and menu_region for the target menu they open.
constexpr int FIRST_FIGHTER_SLOT = 1;
// Craft k of a kind sits at its first slot plus k, so shuttle 2 is record 19.
constexpr int FIRST_SHUTTLE_SLOT = 17;
constexpr int FIRST_VEHICLE_SLOT = 33;
// The crew number that stands for an unfilled seat; pilot_person turns it into null.
constexpr int NOBODY = 255;

// A menu text with the action code of each item, by ordinal.
struct ItemTable {
    // Rule: one code for each item that can be chosen, in the order of the text. The title and the
    // "|-" separators take no ordinal and so get no code. Whoever appends an item to text directly
    // must push its code too, or all later choices shift.
    std::string text;
    std::vector<int> codes;

    void item(const std::string& field, int code)
    {
        text += "|" + field;
        codes.push_back(code);
    }
    void key(const char* message, int code, bool submenu = false)
    {
        // A trailing "@" marks an item that leads to a further menu.
        item(menu_text_or_key(message) + (submenu ? "@" : ""), code);
    }
};

// The code of the item of that ordinal, 0 when there is none.
int code_of(const std::vector<int>& codes, int choice)
{
    // Ordinals start at 1: with codes {3, 5, 7}, choice 2 gives 5 and choice 4 gives 0. No item
    // may use 0 as its code, since it means no item.
    return choice >= 1 && choice <= static_cast<int>(codes.size()) ? codes[static_cast<std::size_t>(choice - 1)] : 0;
}

Menu* build(int* result, const ItemTable& table, std::vector<int>& codes, MenuHandler handler)
{
    // The list is replaced at each build, so choices are read against the menu built last.
    codes = table.codes;
    return menu_build(result, table.text, handler);
}

// Index 0 shows as number 1: "FC-1 (name)". A null class name leaves the brackets empty.
std::string craft_name(const char* prefix, int k, const char* class_name)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s-%d", prefix, k + 1);
    return std::string(buffer) + " (" + (class_name ? class_name : "") + ")";
}

bool valid_index(int k)
{
    return k >= 0 && k < CRAFT_RECORD_COUNT;
}

// Does no range test. Callers check the index with valid_index first or fall back to 0.
ShipRecord& fleet_craft(int first_slot, int k)
{
    return fleet_records[first_slot + k];
}

// -1 for a null object or one without a region.
int region_index(const DynamicObject* o)
{
    return o && o->region ? o->region->index : -1;
}

// The craft is in the region of the player's craft.
bool in_player_region(const ShipRecord& craft)
{
    // The craft's region is tested by itself because two null regions would compare equal.
    return player_object && craft.region && craft.region == player_object->region;
}

// Each receiver that can take an order now (a fighter or shuttle in its bay with a pilot is launched).
template <class F> void for_each_ready(F f)
{
    // The smaller of the two counts guards against a selected_count larger than the list.
    // order_object_ready is more than a test, as it can launch a craft from its bay, so it is
    // asked just once per object and order.
    const int count = std::min(selected_count, static_cast<int>(selected_objects.size()));
    for (int i = 0; i < count; ++i)
        if (DynamicObject* o = selected_objects[static_cast<std::size_t>(i)]; order_object_ready(o)) f(o);
}

// The target menus list the craft's region; without one the region of an earlier menu stays.
void region_of_craft(const ShipRecord& craft)
{
    if (craft.region) menu_region = craft.region;
}

// Opens a child menu and keeps this one open.
Menu* child(Menu* menu, MenuHandler open)
{
    // A null menu makes the handler build its menu. Returning the parent is how a handler stays
    // open; returning menu_close_chain() ends the whole chain.
    open(nullptr, 0);
    return menu;
}

// The player makes the craft his HUD target and shows it on the target page.
Menu* target_craft(ShipRecord& craft)
{
    // Reached from the Target item, which is offered only while the craft shares the player's
    // region. The menus close even without a player craft.
    if (player_object) {
        player_object->hud_target = &craft;
        player_object->display_page = 1;
        player_object->selection_class = 2;
        player_object->selection_class_allowed[2] = 1;
    }
    return menu_close_chain();
}

CrewMember* pilot_person(int n)
{
    return n == NOBODY ? nullptr : crew_pilot(n);
}

// True when either seat is silenced, which also decides whether the menu item reads gag or ungag.
bool fighter_crew_gagged(int k)
{
    if (!gamer) return false;
    const CrewMember* p = pilot_person(gamer->assigned_fighter_pilot(k));
    const CrewMember* c = pilot_person(gamer->assigned_fighter_copilot(k));
    return (p && p->gagged) || (c && c->gagged);
}

// Silences fighter k's pilot and copilot, or lets both speak again when either is silenced.
void toggle_fighter_gag(int k)
{
    if (!gamer) return;
    // Worked out once before the loop. Asked again for the second person, it would see the flag
    // just changed on the first and the two could end up different. With only the pilot silenced,
    // both get 0.
    const std::uint8_t gag = fighter_crew_gagged(k) ? 0 : 1;
    for (int n : {gamer->assigned_fighter_pilot(k), gamer->assigned_fighter_copilot(k)})
        if (CrewMember* person = pilot_person(n)) person->gagged = gag;
}

// The items the three one-craft menus share: zoom back and the priority item.
void zoom_and_priority(ItemTable& t, ShipRecord& craft)
{
    // Without a view to go back to, neither item nor the separator appears, and codes 1 and 2 are
    // not in the list.
    if (!zoom_back_available) return;
    t.key("MENU_GEN_ZOOM_BACK", 1);
    // This call writes its item straight into the text, so code 2 is pushed by hand to keep text
    // and codes in step.
    priority_item_text(t.text, nullptr, 2, &craft);
    t.codes.push_back(2);
    t.text += "|-";
}

// The choices the three one-craft menus share; `handled` stays false for a code each menu handles itself.
Menu* shared_choice(Menu* menu, int code, ShipRecord& craft, bool& handled)
{
    handled = true;
    switch (code) {
    case 1:
        TacopsPopView();
        return menu_close_chain();
    case 2:
        // A true result keeps the menu open; otherwise the chain closes.
        if (priority_toggle(&craft)) return menu;
        return menu_close_chain();
    default:
        handled = false;
        return menu;
    }
}

// Each menu needs its own list because a parent stays open beside its child, and both can still be
// chosen from. The loadout and the vehicle orders have fixed items and need none.
std::vector<int> fc_codes, sc_codes, oc_codes, fc_order_codes, sc_order_codes;
// Kept at file level because their addresses are handed to menu_build and the menus outlive the
// call that builds them.
int fc_result = 0, sc_result = 0, oc_result = 0, loadout_result = 0;
int fc_orders_result = 0, sc_orders_result = 0, oc_orders_result = 0;

} // namespace

Menu* menu_fc(Menu* menu, int choice)
{
    const int k = menu_craft_index;
    // An index out of range opens nothing, and closes the chain if the menu is already open. It
    // must be tested before fleet_craft forms a reference.
    if (!valid_index(k)) return menu ? menu_close_chain() : nullptr;
    ShipRecord& craft = fleet_craft(FIRST_FIGHTER_SLOT, k);
    // Done at every call, before any child opens, because the loadout and orders menus work on the
    // selection.
    order_select_principal(&craft, 1);
    if (!menu) {
        ItemTable t{craft_name("FC", k, fc_class_name(k)) + "|-", {}};
        zoom_and_priority(t, craft);
        // Launch needs a free record and a pilot, orders need a craft in use. In any other state
        // neither appears, so the ordinals of the later items move and only the codes stay fixed.
        if (craft.state == SLOT_FREE && fighter_has_pilot(k)) t.key("MENU_GEN_LAUNCH", 3, true);
        if (craft.state == SLOT_IN_USE) {
            t.key("MENU_GEN_ORDERS", 5, true);
            if (in_player_region(craft)) t.key("MENU_GEN_TARGET", 6);
        }
        t.key(fighter_crew_gagged(k) ? "MENU_GEN_UNGAG" : "MENU_GEN_GAG", 7);
        return build(&fc_result, t, fc_codes, menu_fc);
    }
    const int code = code_of(fc_codes, choice);
    bool handled = false;
    Menu* kept = shared_choice(menu, code, craft, handled);
    if (handled) return kept;
    switch (code) {
    case 3:
        return child(menu, menu_missile_loadout);
    case 5:
        // 7 is 4 + 2 + 1, so the orders menu shows all its groups; the Systems item is left out.
        order_groups = 7;
        orders_show_systems = 0;
        return child(menu, menu_fc_orders);
    case 6:
        return target_craft(craft);
    case 7:
        toggle_fighter_gag(k);
        return menu_close_chain();
    default:
        return menu;
    }
}

// Works like the fighter's menu, but Launch starts the shuttle at once, with no loadout to choose,
// and the last item opens the crew list.
Menu* menu_sc(Menu* menu, int choice)
{
    const int k = menu_craft_index;
    if (!valid_index(k)) return menu ? menu_close_chain() : nullptr;
    ShipRecord& craft = fleet_craft(FIRST_SHUTTLE_SLOT, k);
    order_select_principal(&craft, 1);
    if (!menu) {
        ItemTable t{craft_name("SC", k, sc_class_name(k)) + "|-", {}};
        zoom_and_priority(t, craft);
        if (craft.state == SLOT_FREE && shuttle_has_pilot(k)) t.key("MENU_GEN_LAUNCH", 3);
        if (craft.state == SLOT_IN_USE) {
            t.key("MENU_GEN_ORDERS", 5, true);
            if (in_player_region(craft)) t.key("MENU_GEN_TARGET", 6);
        }
        t.key("MENU_GEN_CREW", 7, true);
        return build(&sc_result, t, sc_codes, menu_sc);
    }
    const int code = code_of(sc_codes, choice);
    bool handled = false;
    Menu* kept = shared_choice(menu, code, craft, handled);
    if (handled) return kept;
    switch (code) {
    case 3:
        launch_shuttle_craft(k);
        return menu_close_chain();
    case 5:
        order_groups = 7;
        orders_show_systems = 0;
        return child(menu, menu_sc_orders);
    case 6:
        return target_craft(craft);
    case 7:
        return child(menu, menu_sc_crew_list);
    default:
        return menu;
    }
}

// Vehicles have no Launch item, and their codes differ from the other two menus: 4 is orders, 5
// target, 6 crew. order_groups is not set because the vehicle orders menu does not read it.
Menu* menu_oc(Menu* menu, int choice)
{
    menu_craft_class = 3;
    const int k = menu_craft_index;
    if (!valid_index(k)) return menu ? menu_close_chain() : nullptr;
    ShipRecord& craft = fleet_craft(FIRST_VEHICLE_SLOT, k);
    order_select_principal(&craft, 1);
    if (!menu) {
        ItemTable t{craft_name("OC", k, oc_class_name(k)) + "|-", {}};
        zoom_and_priority(t, craft);
        if (craft.state == SLOT_IN_USE) {
            t.key("MENU_GEN_ORDERS", 4, true);
            if (in_player_region(craft)) t.key("MENU_GEN_TARGET", 5);
        }
        t.key("MENU_GEN_CREW", 6, true);
        return build(&oc_result, t, oc_codes, menu_oc);
    }
    const int code = code_of(oc_codes, choice);
    bool handled = false;
    Menu* kept = shared_choice(menu, code, craft, handled);
    if (handled) return kept;
    switch (code) {
    case 4:
        orders_show_systems = 0;
        return child(menu, menu_oc_orders);
    case 5:
        return target_craft(craft);
    case 6:
        return child(menu, menu_oc_crew_list);
    default:
        return menu;
    }
}

Menu* menu_missile_loadout(Menu* menu, int choice)
{
    // The order matters: item n takes LOADOUT_PROFILES[n - 1], so a key that moves here has to
    // move in that table too.
    static const char* const keys[10] = {"MENU_FC_INTERCEPT", "MENU_FC_INTERCEPT2", "MENU_FC_SAD",    "MENU_FC_SAD2",
                                         "MENU_FC_ESCORT",    "MENU_FC_ESCORT2",    "MENU_FC_PATROL", "MENU_FC_STRIKE",
                                         "MENU_FC_CAP",       "MENU_FC_SEAD"};
    if (!menu) {
        std::string text = "Missile Loadout|-";
        for (const char* key : keys) text += "|" + menu_text_or_key(key);
        return menu_build(&loadout_result, text, menu_missile_loadout);
    }
    // Bounds the index: choices 1 to 10 read entries 0 to 9, anything else leaves the menu open.
    if (choice < 1 || choice > 10) return menu;
    const int profile = LOADOUT_PROFILES[choice - 1];
    const int count = std::min(selected_count, static_cast<int>(selected_objects.size()));
    for (int i = 0; i < count; ++i) {
        const DynamicObject* o = selected_objects[static_cast<std::size_t>(i)];
        // Only fighters take a profile; one already out keeps the one it left with.
        const int s = o ? o->fleet_slot : -1;
        if (s < FIRST_FIGHTER_SLOT || s >= FIRST_FIGHTER_SLOT + CRAFT_RECORD_COUNT) continue;
        if (fleet_records[s].state == SLOT_IN_USE) continue;
        // Stored before the launch so that the profile is in place when the fighter leaves.
        if (gamer) gamer->fighters[s - FIRST_FIGHTER_SLOT].mission = static_cast<std::int16_t>(profile);
        launch_fighter_craft(s - FIRST_FIGHTER_SLOT);
    }
    return menu_close_chain();
}

// Serves one fighter or a wing, told apart by selected_count. The order items go to the whole
// selection; fighter n supplies only the single craft's title and the region for the target menus.
Menu* menu_fc_orders(Menu* menu, int choice)
{
    const int n = valid_index(menu_craft_index) ? menu_craft_index : 0;
    ShipRecord& fighter = fleet_craft(FIRST_FIGHTER_SLOT, n);
    if (!menu) {
        const std::string orders = menu_text_or_key("MENU_GEN_ORDERS");
        ItemTable t;
        t.text = selected_count > 1 ? "Fighter Wing " + orders + "|-"
                                    : craft_name("FC", n, fc_class_name(n)) + " " + orders + "|-";
        t.key("MENU_GEN_LAUNCH", 1, true);
        t.text += "|-";
        // Bits choose the groups: 4 the orders without a target, 2 those aimed at an object, 1 the
        // jump; Fly to appears with either 1 or 2. With 2 alone the codes are {1, 3, 5, 6, 7}, so
        // the third item is code 5, Escort.
        const int set = order_groups;
        if (set & 4) t.key("MENU_GEN_RESUME_WAY", 2);
        if (set & 3) t.key("MENU_GEN_FLYTO", 3, true);
        if (set & 1) t.key("MENU_GEN_JUMP_AT", 4, true);
        if (set & 2) {
            t.key("MENU_GEN_ESCORT", 5, true);
            t.key("MENU_GEN_DEFEND", 6, true);
            t.key("MENU_GEN_ATTACK", 7, true);
        }
        if (set & 4) {
            t.text += "|-";
            t.key("MENU_GEN_SAD", 8);
            t.key("MENU_GEN_CAP", 9);
            t.key("MENU_GEN_SEAD", 10);
            t.key("MENU_GEN_PATROL", 11);
            t.key("MENU_GEN_MINESWEEP", 12);
            t.text += "|-";
            t.key("MENU_GEN_HALT", 13);
            t.key("MENU_GEN_RTB", 14);
        }
        if (orders_show_systems) {
            t.text += "|-";
            t.item("Systems@", 16);
        }
        return build(&fc_orders_result, t, fc_order_codes, menu_fc_orders);
    }
    const int code = code_of(fc_order_codes, choice);
    switch (code) {
    case 1:
        return child(menu, menu_missile_loadout);
    case 2:
        for_each_ready([](DynamicObject* o) { resume_waypoints(o); });
        return menu_close_chain();
    case 3:
    case 5:
    case 6:
    case 7:
        // Item codes become order codes: Fly to 1, Escort 4, Defend 5, Attack 3. The shuttle and
        // vehicle menus use the same numbers for the same orders.
        order_code = code == 3 ? 1 : code == 5 ? 4 : code == 6 ? 5 : 3;
        region_of_craft(fighter);
        // With no region from the craft or an earlier menu there is nothing to list, so this menu
        // just stays open.
        if (menu_region) menu_target_types(nullptr, 0);
        return menu;
    case 4:
        order_code = 2;
        target_category = 2;
        // A target named before (the object menu's) is no gate: jump at asks for one.
        order_preset_target = nullptr;
        region_of_craft(fighter);
        if (menu_region) menu_target_category(nullptr, 0);
        return menu;
    case 8:
    case 9:
    case 10:
        for_each_ready([code](DynamicObject* o) {
            // Looked up for each craft, since a wing may be spread over several regions.
            const int r = region_index(o);
            if (code == 8) order_sad(o, r, -1);
            if (code == 9) order_cap(o, r, -1);
            if (code == 10) order_sead(o, r, -1);
        });
        return menu_close_chain();
    case 11:
        for_each_ready([](DynamicObject* o) { order_patrol(o, region_index(o)); });
        return menu_close_chain();
    case 12:
        // The last argument tells the sweeps apart: 10 for mines here, 4 for cargo in the shuttle
        // and vehicle menus.
        for_each_ready([](DynamicObject* o) { order_sweep(o, region_index(o), 10); });
        return menu_close_chain();
    case 13:
        for_each_ready([](DynamicObject* o) { order_halt(o); });
        return menu_close_chain();
    case 14:
        for_each_ready([](DynamicObject* o) { order_return_to_base(o); });
        return menu_close_chain();
    case 16:
        return child(menu, menu_systems);
    default:
        return menu;
    }
}

// Laid out like the fighter orders and steered by the same order_groups bits, but a wing and a
// single shuttle get different items, so the codes are essential here.
Menu* menu_sc_orders(Menu* menu, int choice)
{
    const int k = valid_index(menu_craft_index) ? menu_craft_index : 0;
    ShipRecord& shuttle = fleet_craft(FIRST_SHUTTLE_SLOT, k);
    const bool wing = selected_count > 1;
    if (!menu) {
        const std::string orders = menu_text_or_key("MENU_GEN_ORDERS");
        ItemTable t;
        t.text = wing ? "Shuttle Wing " + orders + "|-" : craft_name("SC", k, sc_class_name(k)) + " " + orders + "|-";
        // Only a wing gets Launch; a single shuttle has it in its own menu.
        if (wing) {
            t.key("MENU_GEN_LAUNCH", 1);
            t.text += "|-";
        }
        const int set = order_groups;
        if (set & 4) t.key("MENU_GEN_RESUME_WAY", 2);
        if (set & 3) t.key("MENU_GEN_FLYTO", 3, true);
        if (set & 1) t.key("MENU_GEN_JUMP_AT", 4, true);
        if (set & 4) t.key("MENU_GEN_CARGOSWEEP", 5);
        // Collect and Tow are offered to a single shuttle only, while Deliver to and Escort also
        // go to a wing.
        if ((set & 2) && !wing) {
            t.key("MENU_GEN_COLLECT", 7, true);
            t.key("MENU_GEN_TOW", 8, true);
        }
        if (set & 2) {
            t.key("MENU_GEN_DELIVER_TO", 9, true);
            t.item("Escort@", 10);
        }
        if (set & 4) {
            t.text += "|-";
            t.key("MENU_GEN_HALT", 11);
            t.key("MENU_GEN_RTB", 12);
        }
        if (orders_show_systems) {
            t.text += "|-";
            t.item("Systems@", 14);
        }
        return build(&sc_orders_result, t, sc_order_codes, menu_sc_orders);
    }
    // The item table covers the numbers 1..13; higher ones leave the menu as it is.
    if (choice < 1 || choice > 13) return menu;
    // The longest form has 11 items (one shuttle, all groups, Systems), so 12 and 13 pass the
    // range test, give code 0 and reach the default, which here closes the chain.
    const int code = code_of(sc_order_codes, choice);
    switch (code) {
    case 1: {
        const int count = std::min(selected_count, static_cast<int>(selected_objects.size()));
        for (int i = 0; i < count; ++i) {
            const DynamicObject* o = selected_objects[static_cast<std::size_t>(i)];
            const int s = o ? o->fleet_slot : -1;
            if (s < FIRST_SHUTTLE_SLOT || s >= FIRST_SHUTTLE_SLOT + CRAFT_RECORD_COUNT) continue;
            // Shuttles already out are passed over, and the rest of the wing still launches.
            if (fleet_records[s].state != SLOT_IN_USE) launch_shuttle_craft(s - FIRST_SHUTTLE_SLOT);
        }
        return menu_close_chain();
    }
    case 2:
        for_each_ready([](DynamicObject* o) { resume_waypoints(o); });
        return menu_close_chain();
    case 3:
    case 10:
        order_code = code == 3 ? 1 : 4;
        region_of_craft(shuttle);
        if (menu_region) menu_target_types(nullptr, 0);
        return menu;
    case 4:
    case 7:
        // Jump at is order 2 with target category 2, Collect is order 8 with category 12. Clearing
        // the preset target makes both ask for one.
        order_code = code == 4 ? 2 : 8;
        region_of_craft(shuttle);
        target_category = code == 4 ? 2 : 12;
        order_preset_target = nullptr;
        if (menu_region) menu_target_category(nullptr, 0);
        return menu;
    case 5:
        for_each_ready([](DynamicObject* o) { order_sweep(o, region_index(o), 4); });
        return menu_close_chain();
    case 8:
    case 9:
        // Tow is order 6 and Deliver to order 7; both pick their object in menu_tac_targets, not
        // by type or category.
        order_code = code == 8 ? 6 : 7;
        region_of_craft(shuttle);
        if (menu_region) menu_tac_targets(nullptr, 0);
        return menu;
    case 11:
        for_each_ready([](DynamicObject* o) { order_halt(o); });
        return menu_close_chain();
    case 12:
        for_each_ready([](DynamicObject* o) { order_return_to_base(o); });
        return menu_close_chain();
    case 14:
        return child(menu, menu_systems);
    default:
        return menu_close_chain();
    }
}

Menu* menu_oc_orders(Menu* menu, int choice)
{
    const int k = valid_index(menu_craft_index) ? menu_craft_index : 0;
    ShipRecord& v = fleet_craft(FIRST_VEHICLE_SLOT, k);
    // Called here because this menu is always for one vehicle; the fighter and shuttle versions
    // leave it out, as it would be at odds with a wing selection.
    order_select_principal(&v, 1);
    if (!menu) {
        std::string text = craft_name("OC", k, oc_class_name(k)) + " " + menu_text_or_key("MENU_GEN_ORDERS");
        // Keeps no codes: the items are fixed, so the switch below goes by the ordinal itself. A
        // new item in the middle means renumbering the cases after it. Separators do not count, so
        // S.A.D., after five items and a separator, is 6.
        const auto key = [&text](const char* message, bool submenu = false) {
            text += "|" + menu_text_or_key(message) + (submenu ? "@" : "");
        };
        key("MENU_GEN_RESUME_WAY");
        key("MENU_GEN_DRIVE_TO", true);
        key("MENU_GEN_ESCORT", true);
        key("MENU_GEN_DEFEND", true);
        key("MENU_GEN_ATTACK", true);
        text += "|-";
        key("MENU_GEN_SAD");
        key("MENU_GEN_SEAD");
        key("MENU_GEN_CARGOSWEEP");
        text += "|-";
        key("MENU_GEN_HALT");
        key("MENU_GEN_RTB");
        // Last on purpose of numbering: whether item 11 is there or not, the ones before it keep
        // their ordinals.
        if (orders_show_systems) text += "|-|Systems@";
        return menu_build(&oc_orders_result, text, menu_oc_orders);
    }
    // The vehicle's one-click orders go to it alone, without the readiness test of the other menus.
    const int r = region_index(&v);
    switch (choice) {
    case 1:
        resume_waypoints(&v);
        return menu_close_chain();
    case 2:
    case 3:
    case 4:
    case 5:
        // Ordinals 2 to 5 (Drive to, Escort, Defend, Attack) become order codes 1, 4, 5 and 3.
        order_code = choice == 2 ? 1 : choice == 3 ? 4 : choice == 4 ? 5 : 3;
        region_of_craft(v);
        if (menu_region) menu_target_types(nullptr, 0);
        return menu;
    case 6:
        order_sad(&v, r, -1);
        return menu_close_chain();
    case 7:
        order_sead(&v, r, -1);
        return menu_close_chain();
    case 8:
        order_sweep(&v, r, 4);
        return menu_close_chain();
    case 9:
        order_halt(&v);
        return menu_close_chain();
    case 10:
        order_return_to_base(&v);
        return menu_close_chain();
    case 11:
        return child(menu, menu_systems);
    default:
        return menu;
    }
}
