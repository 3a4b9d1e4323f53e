// The menus of the HUD's weapon and probe hot spots: the mine-launch question, Weapon Select with the
// missile target designations, the menu of one of the capital ship's probe slots with its detach
// question, and the choice of a probe slot.
#include "commands/object_menus.h"

#include "commands/craft_orders.h"
#include "commands/menus.h"
#include "commands/order_menus.h"
#include "commands/order_request.h"
#include "commands/tacops.h"
#include "crew/craft_weapons.h"
#include "crew/gamer.h"
#include "crew/ship_actions.h"
#include "data/connect.h"
#include "data/item_defs.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "hud/contact_list.h"
#include "hud/panel_text.h"
#include "hud/view_state.h"
#include "terrain/planets.h"
#include "world/fleet_records.h"
#include "world/probes.h"
#include "world/region_load.h"

#include <string>

namespace {

// Builds and answers the menus for mines, weapon selection and probes; a null menu asks a handler
// to build, an open one to act on the choice. The mine and weapon menus work on the player's
// mtd_states with selected_weapon. The probe menus work on the capital ship's slot given by
// current_probe_slot, which menu_probe_select sets before opening menu_probe. Orders that need a
// target are passed on by filling shared order variables and then opening the target category
// menu.
ShipRecord* command_ship()
{
    return &fleet_records[FLEET_CAPITAL_SHIP];
}

bool fleet_view()
{
    return view_mode == VIEW_FLEET_COMMAND;
}

std::string region_name(const Region* r)
{
    return region_display_name(r ? r->name : nullptr);
}

ProbeSlot* current_slot()
{
    // The ten slots are numbered 0 to 9; any other index gives null, which the callers test for.
    if (current_probe_slot < 0 || current_probe_slot >= 10) return nullptr;
    return &command_ship()->probe_slots[current_probe_slot];
}

// Shows a region on the tactical display.
void view_region(Region* region)
{
    if (!region) return;
    // The new region is stored before TacopsResetView runs. The menus are closed here too, so a
    // caller must not go on using its menu pointer afterwards.
    command_view_region = region_load(region, 1, 1);
    menu_close_all();
    planet_texture_cache_clear();
    TacopsResetView(1);
}

// Holds one character per selectable line of menu_probe, in line order; separators get none.
std::string probe_codes;

} // namespace

Menu* menu_launch_mine(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) return menu_build(&result, "Launch Mine?|-|Confirm|Cancel", menu_launch_mine);
    // Only Confirm, the first line, fires; any other choice closes the chain without a launch.
    if (choice != 1) return menu_close_chain();
    ShipRecord* p = player_object;
    if (p && p->mtd_states) {
        MtdState& main = p->mtd_states[0];
        // Entry 0's weapon index is borrowed for this one shot and then restored, so the player's
        // weapon choice survives the launch. It is saved before weapons_arm, so a change made
        // there would be undone as well.
        const std::uint8_t saved = main.weapon_index;
        weapons_arm(p);
        main.weapon_index = static_cast<std::uint8_t>(selected_weapon);
        ship_fire_weapon(p, 8);
        main.weapon_index = saved;
    }
    return menu_close_chain();
}

Menu* menu_weapon_select(Menu* menu, int choice)
{
    static int result = 0;
    ShipRecord* p = player_object;
    if (!menu) {
        const int item = p ? loadout_slot_class(p, selected_weapon) : EMPTY_ITEM;
        const ItemDefinition* definition = item == EMPTY_ITEM ? nullptr : item_at(item);
        const std::string name = definition ? definition->item_name : "UNKNOWN";
        std::string text = "Weapon Select (" + name + ")|-";
        // The wording depends on whether the weapon sits on a hard point. Choice 1 repeats that
        // test when picked instead of remembering which wording was shown.
        text += p && slot_on_hard_point(p, selected_weapon) ? "|Cancel FATAL Designation" : "|Select";
        text += "|Designate FATAL Target@";
        return menu_build(&result, text, menu_weapon_select);
    }
    MtdState* designations = p ? p->mtd_states : nullptr;
    if (choice == 1) {
        if (designations && slot_on_hard_point(p, selected_weapon)) {
            // Starts at 1 because entry 0 holds the main weapon choice. With a designation count
            // of 4, entries 1 to 3 are searched, and only the first match is cleared.
            for (int i = 1; i < fleet_designation_count(p) && i <= 8; ++i)
                if (designations[i].weapon_index == selected_weapon) {
                    designations[i].Clear();
                    break;
                }
        } else if (designations) {
            designations[0].weapon_index = static_cast<std::uint8_t>(selected_weapon);
        }
        return menu_close_chain();
    }
    if (choice != 2) return menu;
    if (designations) {
        designations[0].weapon_index = static_cast<std::uint8_t>(selected_weapon);
        // Weapon index 0 leaves the rest of entry 0 untouched; other indexes have the entry
        // cleared after being stored.
        if (designations[0].weapon_index != 0) designations[0].Clear();
    }
    // The category menu is opened with a null menu and no other details, so the order variables
    // have to be in place before that call.
    menu_region = radar_region();
    target_category = 13;
    order_code = 31;
    order_select_principal(nullptr, 0);
    order_launch_craft = 0;
    order_preset_target = nullptr;
    menu_target_category(nullptr, 0);
    return menu;
}

Menu* menu_probe(Menu* menu, int choice)
{
    static int result = 0;
    ProbeSlot* slot = current_slot();
    DynamicObject* probe = slot ? slot->probe : nullptr;
    if (!menu) {
        if (!slot) return nullptr;
        std::string text = menu_text_or_key("MENU_GEN_PROBE") + " " + std::to_string(current_probe_slot + 1);
        if (probe) text += " " + menu_text_or_key("MENU_GEN_IN") + " " + region_name(probe->region);
        text += "|-";
        probe_codes.clear();
        // Adds the line and its code together; a line added to the text alone would shift every
        // later choice onto the wrong action.
        const auto item = [&](const std::string& field, int code) {
            text += "|" + field;
            probe_codes += static_cast<char>(code);
        };
        if (zoom_back_available) {
            item(menu_text_or_key("MENU_GEN_ZOOM_BACK"), 1);
            priority_item_text(text, &probe_codes, 2, probe);
            text += "|-";
        }
        // A slot in use offers orders when its probe is out, or a launch when it has none and the
        // capital ship has no anomaly_link. A slot with state 0 offers neither.
        if (slot->state != 0 && probe) {
            // Done while building, because the jump order under code 4 does not select a principal
            // itself.
            order_select_principal(probe, 1);
            item(menu_text_or_key("MENU_GEN_JUMP_AT") + "@", 4);
            item(menu_text_or_key("MENU_GEN_NORMAL"), 5);
            item(menu_text_or_key("MENU_GEN_SILENT"), 6);
            item(menu_text_or_key("MENU_GEN_DETACH") + "@", 7);
            if (fleet_view()) {
                // The view lines appear only when they would change the region on display.
                if (probe->region != command_view_region) {
                    text += "|-";
                    item(menu_text_or_key("MENU_VIEW_PROBE_R") + " (" + region_name(probe->region) + ")", 8);
                }
                Region* own = player_object ? player_object->region : nullptr;
                if (own != command_view_region) {
                    text += "|-";
                    item(menu_text_or_key("MENU_VIEW_LOCAL_R") + " (" + region_name(own) + ")", 9);
                }
            }
        } else if (slot->state != 0 && !command_ship()->anomaly_link) {
            item(menu_text_or_key("MENU_GEN_LAUNCH"), 3);
        }
        return menu_build(&result, text, menu_probe);
    }
    // The choice counts from 1 and is checked before it indexes the codes. For a probe that is
    // out, with no zoom back, the codes begin 4, 5, 6, 7, so choice 3 means code 6 and sets busy
    // to 1.
    if (!slot || choice < 1 || choice > static_cast<int>(probe_codes.size())) return menu;
    switch (probe_codes[static_cast<std::size_t>(choice - 1)]) {
    case 1: TacopsPopView(); return menu_close_chain();
    case 2:
        if (priority_toggle(probe)) return menu;
        return menu_close_chain();
    case 3:
        launch_probe(current_probe_slot);
        return menu_close_chain();
    case 4:
        order_code = 2;
        menu_region = probe && probe->region ? probe->region : radar_region();
        target_category = 2;
        order_preset_target = nullptr;
        menu_target_category(nullptr, 0);
        return menu;
    case 5:
    case 6:
        // The slot's mode: 1 silent keeps the probe out of reports and cover.
        slot->busy = probe_codes[static_cast<std::size_t>(choice - 1)] == 6 ? 1 : 0;
        return menu_close_chain();
    case 7: menu_detach_confirm(nullptr, 0); return menu;
    // Switching the view has already closed the menus, so null is returned instead of the old
    // menu.
    case 8: view_region(probe ? probe->region : nullptr); return nullptr;
    case 9: view_region(player_object ? player_object->region : nullptr); return nullptr;
    default: return menu;
    }
}

Menu* menu_detach_confirm(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) return menu_build(&result, menu_text_or_key("MENU_DETACH_CONFIRM"), menu_detach_confirm);
    ProbeSlot* slot = current_slot();
    if (choice == 1 && slot && slot->probe) {
        // The slot's number and probe pointer are both used before probe_slot_reset, which
        // therefore has to come last.
        if (gamer) gamer->reload_probe(slot->number);
        DynamicObject* probe = slot->probe;
        kill_object(probe, nullptr, 0, "Probe Detach");
        probe_slot_reset(slot);
        if (fleet_view()) {
            planet_texture_cache_clear();
            TacopsResetView(1);
        }
    }
    return menu_close_chain();
}

Menu* menu_probe_select(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) return menu_build(&result, menu_text_or_key("MENU_PROBE_SELECT"), menu_probe_select);
    if (choice < 1 || choice > 10) return menu;
    // The probe chosen is the one the Probe Link page shows.
    if (player_object) player_object->info_list_index[3] = static_cast<std::uint8_t>(choice - 1);
    // Set before menu_probe builds, since that menu takes its slot from here: choice 3 opens slot
    // 2, titled with number 3.
    current_probe_slot = choice - 1;
    menu_probe(nullptr, 0);
    return menu;
}
