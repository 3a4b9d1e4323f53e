// The HUD's hot spots at work: finding the hot spot under the cursor, performing its code, its hint,
// and the Systems Menu.
#include "commands/hud_hot_spots.h"

#include "commands/hud_layout.h"
#include "commands/craft_orders.h"
#include "commands/crew_menus.h"
#include "commands/diagnostics.h"
#include "commands/hud_hover.h"
#include "commands/page_menus.h"
#include "commands/keyboard.h"
#include "commands/menus.h"
#include "commands/object_queries.h"
#include "commands/order_request.h"
#include "commands/settings_menus.h"
#include "commands/ship_commands.h"
#include "commands/tacops.h"
#include "core/debug_log.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/input_queues.h"
#include "core/start_switches.h"
#include "crew/craft_readiness.h"
#include "crew/craft_weapons.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/asset_classes.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/launch.h"
#include "flight/supply_platforms.h"
#include "flight/transporter_beam.h"
#include "gfx/gfx_device.h"
#include "hud/contact_list.h"
#include "hud/g2d.h"
#include "hud/panel_text.h"
#include "hud/personnel_screen.h"
#include "hud/target_view.h"
#include "hud/view_state.h"
#include "commands/fleet_craft_menus.h"
#include "commands/object_menus.h"
#include "commands/order_menus.h"
#include "world/fleet_records.h"
#include "world/waypoints.h"

#include <algorithm>
#include <cstdlib>

// Turns the mouse into actions on the HUD. Each frame menu_dispatch_code lets an open menu take
// the mouse first, then looks up the hot spot under the cursor in the current layout and passes a
// fresh press to hot_spot_click. That places the menu anchor and routes the spot's code to the
// tactical bar or to the craft's own handlers. The handlers pass their choices to the menus
// through globals such as menu_anchor, menu_craft_index and order_code, so these must be set
// before open() runs. A hovered spot waits in hint_hotspot until menu_hint_draw, which therefore
// follows the dispatch.
int hover_timer = 0;
// Set by menu_dispatch_code and cleared by menu_hint_draw when it takes the spot, so a hint lasts
// only while the dispatch keeps renewing it.
HudHotSpot* hint_hotspot = nullptr;
HintText hint_text;
// The button mask of the last dispatch; a press counts only when the mask differs from it, so
// holding the button down does not click again each frame.
int menu_buttons_prev = 0;
// 0 capital ship, 1 fighter, 2 shuttle, 3 any other craft, 4 on foot, as frame_layout works it
// out. It picks the crew, cargo and orders menus in craft_click.
int menu_craft_class = 0;
// Counts from 0 within the craft's own bay. The fleet record is this plus 1 for a fighter, plus 17
// for a shuttle and plus 33 for a vehicle.
int menu_craft_index = 0;
ShipRecord* menu_craft_record = nullptr;
// The action code of each selectable item, so that choice n maps to entry n - 1 whichever items
// were left out. The fullest menu has 11 items; add() does not check the bound, so more items need
// a larger array.
int systems_menu_codes[12] = {};
int systems_menu_count = 0;
std::uint8_t display_full_screen = 0;
// For this and the two below, -1 means that no page is saved; a value of 0 or more is a page to go
// back to.
int saved_radar_mode = -1;
int saved_info_page = -1;
int saved_display_page = -1;
// Receives the text of each hint as it is drawn; null when nobody listens.
void (*hint_observer)(const char* text) = nullptr;

namespace {

// Hints are drawn through here so that the observer sees them; the ">" target marker goes straight
// to draw_text and is not reported.
void draw_hint(const char* text, int x, int y, int placement, int colours)
{
    draw_text(text, x, y, placement, 2, colours, false);
    if (hint_observer) hint_observer(text);
}

int last_mouse_x = -1, last_mouse_y = -1;

// False as well when there is no gamer, so the items that depend on it stay hidden until one
// exists.
bool career_unrestricted()
{
    return gamer && gamer->career == 0;
}

const AssetClass* ship_class()
{
    return player_asset_record();
}

// Any type other than the fighter or shuttle slot is counted as a vehicle bay. Without a ship
// class the count is 0, which hides the bay slots.
int bay_count(int type)
{
    const AssetClass* c = ship_class();
    if (!c) return 0;
    return type == HOT_SPOT_FIGHTER_SLOT ? asset_fc_count(c) : type == HOT_SPOT_SHUTTLE_SLOT ? asset_sc_count(c)
                                                                                            : asset_oc_count(c);
}

// Whether every condition bit of the hot spot holds (the group bits 1, 2 and 4 and the probe button's
// 0x1000000 are no tests).
bool conditions_hold(std::uint32_t c, ShipRecord* p)
{
    // Each bit that is set can only rule the spot out, so a spot with no condition bits passes at
    // once.
    const auto need = [c](std::uint32_t bit) { return (c & bit) != 0; };
    if (need(0x8) && !(p && p->info_panel_on)) return false;
    if (need(0x10) && !(p && p->radar_panel_on)) return false;
    if (need(0x20) && !(p && p->display_panel_on)) return false;
    if (need(0x40) && !cheat_mode) return false;
    if (need(0x80) && !career_unrestricted()) return false;
    if (need(0x200) && !(p && p->shield_max != 0)) return false;
    if (need(0x400) && !ship_record_active(&fleet_records[FLEET_CAPITAL_SHIP])) return false;
    if (need(0x800) && !(p && has_capital_system20(p))) return false;
    if (need(0x1000) && !fire_control_ok(&fleet_records[FLEET_CAPITAL_SHIP])) return false;
    if (need(0x2000) && !(p && guns_available(p))) return false;
    if (need(0x4000) && !(p && system27_group_usable(p))) return false;
    if (need(0x8000) && !(p && launchers_available(p))) return false;
    // Bit 0x10000 accepts any open button page, while the bits above it each demand one page:
    // 0x20000 is page 1, 0x40000 page 2, 0x80000 page 3 and 0x100000 page 4. A spot with two of
    // those page bits could not appear at all.
    if (need(0x10000) && tacops_button_page == 0) return false;
    for (int page = 1; page <= 4; ++page)
        if (need(0x10000u << page) && tacops_button_page != page) return false;
    if (need(0x200000) && bay_count(HOT_SPOT_FIGHTER_SLOT) <= 0) return false;
    if (need(0x400000) && bay_count(HOT_SPOT_SHUTTLE_SLOT) <= 0) return false;
    if (need(0x800000) && bay_count(HOT_SPOT_VEHICLE_SLOT) <= 0) return false;
    if (need(0x2000000) && !(p && p->definition && (p->definition->flags & 0x20))) return false;
    if (need(0x4000000) && !(p && launchers_alt_available(p))) return false;
    if (need(0x8000000) && !craft_can_carry_cargo(p)) return false;
    return true;
}

// The lists a slot hot spot belongs to must be shown, and a bay slot must exist in the ship's class.
bool type_test(const HudHotSpot& s, const ShipRecord* p)
{
    // hud_lists holds one bit per list: 1 fighters, 2 shuttles, 4 vehicles, 8 probes, 0x10
    // weapons. The mines have a flag of their own. Bay codes start at 52, 68 and 84, so with four
    // fighter bays codes 52 to 55 pass and 56 does not.
    const int lists = p ? p->hud_lists : 0;
    switch (s.type) {
    case HOT_SPOT_WEAPON_SLOT: return (lists & 0x10) != 0;
    case HOT_SPOT_MINE_SLOT: return p && p->mine_list_shown;
    case HOT_SPOT_FIGHTER_SLOT: return (lists & 0x01) && s.code - 52 < bay_count(s.type);
    case HOT_SPOT_SHUTTLE_SLOT: return (lists & 0x02) && s.code - 68 < bay_count(s.type);
    case HOT_SPOT_VEHICLE_SLOT: return (lists & 0x04) && s.code - 84 < bay_count(s.type);
    case HOT_SPOT_PROBE_SLOT: return (lists & 0x08) != 0;
    default: return true;
    }
}

bool fleet_view()
{
    return view_mode == VIEW_FLEET_COMMAND;
}

// The layout of this frame, with the class of the craft it belongs to (-1 for the fleet view).
HudHotSpot* frame_layout(int& craft_class)
{
    // Stays -1 for the fleet view and when there is no player object, which tells
    // hot_spot_under_cursor to leave the menu craft alone.
    craft_class = -1;
    if (fleet_view()) return hud_layout(HUD_LAYOUT_FLEET_VIEW);
    ShipRecord* p = player_object;
    if (!p) return nullptr;
    // On foot is tested first, so it wins over whatever the craft flags say.
    craft_class = p->on_foot ? 4 : p->is_capital_ship ? 0 : p->is_fighter ? 1 : p->is_shuttle ? 2 : 3;
    return craft_class == 4 ? hud_layout(HUD_LAYOUT_ON_FOOT) : hud_layout_for_craft();
}

// The first match in table order wins, so where spots overlap the earlier entry takes the mouse.
// The table must end with HOT_SPOT_END; a null table simply finds nothing.
HudHotSpot* find_hot_spot(HudHotSpot* table, int x, int y)
{
    ShipRecord* p = player_object;
    for (HudHotSpot* s = table; s && s->type != HOT_SPOT_END; ++s) {
        if (!conditions_hold(s->conditions, p) || !type_test(*s, p) || !hot_spot_hit(*s, x, y)) continue;
        // The readiness of item 435 has no condition bit of its own, so the spot with code 157 is
        // tested here.
        if (s->code == 157 && !(p && item435_ready(p))) continue;
        return s;
    }
    return nullptr;
}

// A null menu asks the handler to build its menu. The result becomes the root only when no root
// exists, and a handler that returns null leaves nothing open.
void open(MenuHandler handler)
{
    Menu* menu = handler(nullptr, 0);
    if (menu && !root_menu) root_menu = menu;
}

// The anchor moves by (dx, dy) screen pixels before a menu opens.
void nudge(int dx, int dy)
{
    menu_anchor.x += dx;
    menu_anchor.y += dy;
}

bool button_enabled(int code)
{
    return TacopsButtonEnabled(code);
}

// Pressing the button of the page already shown goes back to page 1, not to 0, so the bar itself
// stays open.
void toggle_page(int page)
{
    tacops_button_page = tacops_button_page == page ? 1 : page;
}

// index counts within the bay and slot is the fleet record. Both globals are set before the menu
// is built because the craft menus act on menu_craft_index.
void one_craft_menu(int index, int slot, int dy, MenuHandler handler)
{
    menu_craft_index = index;
    menu_craft_record = &fleet_records[slot];
    nudge(-1, dy);
    open(handler);
}

// Codes 110 to 139 stand for loadout slots 0 to 29. The tests run in order: an empty slot selects
// nothing, items 287 and 288 open the mine menu whatever their slot, and only then do slots from
// 20 up and flagged weapons drop out, though they are already the selected weapon by that point.
void weapon_slot_click(ShipRecord* p, int code)
{
    const int s = code - 110;
    const int item = loadout_slot_class(p, s);
    if (item == EMPTY_ITEM) {
        // 255 lies outside the slot range 0 to 29, so it cannot be mistaken for a real slot.
        if (p->mtd_states) p->mtd_states[0].weapon_index = 255;
        return;
    }
    selected_weapon = s;
    if (item == 287 || item == 288) {
        if (!root_menu) {
            nudge(1, 2);
            open(menu_launch_mine);
        }
        return;
    }
    if (s >= 20 || weapon_slot_class_flagged(p, s)) return;
    if (!p->weapons_armed) weapons_arm(p);
    if (root_menu) return;
    nudge(1, code < 120 ? 2 : 0);
    // These craft get no weapon menu: a click puts the slot into the first MTD state, and a second
    // click on the same slot clears it again.
    if (p->is_other_craft) {
        if (!p->mtd_states) return;
        MtdState& main = p->mtd_states[0];
        if (main.weapon_index == s)
            main.Clear();
        else
            main.weapon_index = static_cast<std::uint8_t>(s);
        return;
    }
    open(menu_weapon_select);
}

// Slots 0 to 19 are loadout slots and slot 20 draws on the gamer's stock of item 438. After an
// attempt the state and the slot are reset, except when the check for slot 20 fails: then the slot
// stays chosen.
void ots_launch(ShipRecord* p)
{
    const int slot = tacops_ots_slot;
    if (slot == 20 && !random_weapon_checks(p)) {
        tacops_ots_state = 0;
        return;
    }
    if (slot >= 0 && slot <= 20 && p->region) {
        const int item = weapon_slot_item(slot);
        MovingObject* launched = launch_object(p->region, LAUNCH_MISSILE, 0, nullptr, p, weapon_class_by_item(item),
                                               nullptr, 1.0f, -1);
        // Everything that follows a launch, including the sounds and the use of ammunition,
        // depends on getting a dynamic object back; otherwise nothing is charged.
        if (DynamicObject* missile = as_dynamic(static_cast<WorldObject*>(launched))) {
            player_missile = missile;
            build_craft_weapon_slots(p);
            ship_command_outputs.sound_play("MISSILE_LAUNCH3.WAV", nullptr, nullptr, 0.0f, 1.0f, 1.0f);
            ship_voice(8, "JXV86WTO");
            // launch_object was given no target, so the chosen point, the mission and the region
            // on view are written into the missile afterwards.
            missile->goal_position = tacops_ots_point;
            missile->mission = 16;
            if (command_view_region) missile->destination_region = command_view_region->index;
            if (craft_out_of_weapons(p, 1, 1)) ship_command_outputs.sound_queue_delayed("JXV28.WAV", 60000);
            if (gamer) {
                if (slot < 20)
                    gamer->reload_weapon_slot(slot);
                else
                    gamer->add_items(438, -1);
            }
        }
    }
    tacops_ots_state = 0;
    // With -1 the next search in next_ots_weapon begins at slot 0.
    tacops_ots_slot = -1;
}

// Handles codes 100 to 102 for both the buttons and the panel areas. selection_class becomes 0 for
// the radar, 1 for the info panel and 2 for the display.
void panel_click(ShipRecord* p, const HudHotSpot& s)
{
    const bool area = s.type >= HOT_SPOT_INFO_PANEL && s.type <= HOT_SPOT_DISPLAY_PANEL;
    if (s.code == 100 || s.code == 101) {
        const int cls = s.code == 100 ? 1 : 0;
        std::uint8_t& on = s.code == 100 ? p->info_panel_on : p->radar_panel_on;
        // A button switches the panel on and selects it. A click inside the panel tries to pick a
        // contact first, and selects the panel only if no contact was hit and the panel is on.
        if (!area) {
            on = 1;
            p->selection_class = static_cast<std::uint8_t>(cls);
        } else if (!select_contact_under_cursor() && on) {
            p->selection_class = static_cast<std::uint8_t>(cls);
        }
    } else if (!area) {
        p->display_panel_on = 1;
        p->selection_class = 2;
    } else if (display_full_screen) {
        display_full_screen = 0;
    } else if (p->display_panel_on) {
        p->selection_class = 2;
    }
    if (fleet_view()) TacopsExit();
}

// Code 161 sets mode 3 and opens no menu. The others set a mode and then open the target menu for
// the radar's region.
void radar_page_click(ShipRecord* p, int code)
{
    if (code == 161) {
        saved_radar_mode = -1;
        p->selection_class = 0;
        set_radar_mode(p, 3);
        return;
    }
    const bool surface = p->region && p->region->planet_surface;
    // Code 158 works only away from a planet surface, 159 and 160 only on one. In the wrong place
    // the click puts back the saved mode, if there is one, and opens nothing.
    if (code == 158 ? surface : !surface) {
        if (saved_radar_mode >= 0) set_radar_mode(p, saved_radar_mode);
        saved_radar_mode = -1;
        return;
    }
    p->selection_class = 0;
    saved_radar_mode = -1;
    // Code 158 gives mode 2, 159 gives mode 0 and 160 gives mode 1.
    set_radar_mode(p, code == 158 ? 2 : code == 159 ? 0 : 1);
    order_code = 13;
    menu_region = radar_region();
    nudge(2, code == 160 ? -2 : -4);
    open(menu_tac_targets);
}

void info_page_click(ShipRecord* p, int code)
{
    // Forgetting the saved page makes the clicked page the lasting one.
    saved_info_page = -1;
    p->selection_class = 1;
    switch (code) {
    case 162:
        p->info_page = 0;
        nudge(2, -4);
        open(menu_nid_map);
        break;
    case 163:
        p->info_page = 1;
        // Other craft still change to page 1, but get no menu with it.
        if (p->is_capital_ship) {
            nudge(2, -2);
            open(menu_nid_wts);
        }
        break;
    case 164:
        p->info_page = 3;
        nudge(2, -4);
        open(menu_probe_select);
        break;
    default:
        p->info_page = 2;
        break;
    }
}

void display_page_click(ShipRecord* p, int code)
{
    // Codes 166 to 173 give pages 0 to 7.
    const int page = code - 166;
    // Page 2 needs a dynamic target. Without one the click goes back to the saved page, if there
    // is one.
    if (page == 2 && !hud_target_is_dynamic()) {
        if (saved_display_page >= 0) p->display_page = static_cast<std::uint8_t>(saved_display_page);
        saved_display_page = -1;
    } else {
        saved_display_page = -1;
        p->selection_class = 2;
        p->display_page = static_cast<std::uint8_t>(page);
    }
    // Pages 4 to 6 also open a menu: page 6 on any craft, pages 4 and 5 only on the capital ship.
    if (page < 4 || page > 6) return;
    if (page != 6 && !p->is_capital_ship) return;
    nudge(-1, -3);
    if (page == 4) {
        // Without person classes in the ship's class the officer menu opens instead.
        const std::vector<int>* classes = ship_class() ? asset_person_classes(ship_class()) : nullptr;
        open(classes && !classes->empty() ? menu_person_class : menu_officer);
    } else {
        open(page == 5 ? menu_craft : menu_mission);
    }
}

// The buttons of the tactical screen's bar (codes 1..33).
void tactical_click(ShipRecord* p, const HudHotSpot& s)
{
    const int code = s.code;
    // Static so that the pointer given to goto_screen stays valid after this function returns; the
    // next click on code 7 overwrites the text.
    static std::string region_name;
    switch (code) {
    case 1:
        tacops_button_page = tacops_button_page == 1 ? 0 : 1;
        return;
    case 2:
        // Steps through three states: neither bit, then 0x80, then 0x80 with 0x800, then neither
        // again.
        if (tacops_display_flags & 0x800)
            tacops_display_flags &= ~0x880;
        else if (tacops_display_flags & 0x80)
            tacops_display_flags |= 0x800;
        else
            tacops_display_flags |= 0x80;
        return;
    case 3:
        tacops_display_flags ^= 0x10;
        return;
    case 4:
        // Pauses the world without a menu, and lets it run again.
        open_menu_count = open_menu_count == 0 ? 1 : 0;
        return;
    case 10:
        // When the view is on a planet surface where the player is not, this steps back to the
        // related region. In any other case it asks to leave the tactical screen.
        if (command_view_region && command_view_region->planet_surface &&
            (!p || p->region != command_view_region)) {
            command_view_region = command_view_region->related;
            TacopsResetView(1);
        } else {
            tacops_exit_request = 1;
        }
        return;
    case 14:
    case 15:
    case 16:
        // Codes 14 to 16 give pages 2 to 4, the same pages as codes 11 to 13, but without asking
        // button_enabled.
        toggle_page(code - 12);
        return;
    default:
        break;
    }
    if (!button_enabled(code)) return;
    // hot_spot_click has put the anchor at the spot's lower edge. The bar's menus are anchored
    // just above the button's top instead, so this must run before open().
    const auto bar_anchor = [&s] {
        menu_anchor.x = design_x(s.x0);
        menu_anchor.y = design_y(s.y0) - 1;
    };
    switch (code) {
    case 5:
        personnel_screen_open = 1;
        open_personnel_screen();
        break;
    case 6:
        goto_screen(17, nullptr, 20);
        view_mode = VIEW_FLEET_COMMAND;
        ship_voice(3, "JXV83ICM");
        break;
    case 7:
        region_name = p && p->region ? region_display_name(p->region->name) : std::string();
        goto_screen(8, region_name.c_str(), 20);
        view_mode = VIEW_FLEET_COMMAND;
        ship_voice(4, "JXV82ONO");
        break;
    case 8:
        goto_screen(18, nullptr, 20);
        view_mode = VIEW_FLEET_COMMAND;
        break;
    case 9:
        goto_screen(19, nullptr, 20);
        view_mode = VIEW_FLEET_COMMAND;
        ship_voice(8, "JXV88DTO");
        break;
    case 11:
    case 12:
    case 13:
        toggle_page(code - 9);
        break;
    case 17:
        if (career_unrestricted() && ship_record_active(&fleet_records[FLEET_CAPITAL_SHIP]) && !root_menu) {
            bar_anchor();
            open(menu_select_craft);
        }
        break;
    case 18:
        // Groups outside 1 to 16 have no mission menu.
        if (tacops_selected_group >= 1 && tacops_selected_group <= 16 && !root_menu) {
            bar_anchor();
            open(menu_fc_mission);
        }
        break;
    case 20:
        if (!root_menu) {
            bar_anchor();
            open(menu_select_waypoint);
        }
        break;
    case 21:
        waypoint_insert(tacops_selected_group);
        break;
    case 22:
        waypoint_delete(tacops_selected_group);
        break;
    case 23:
        tacops_click_mode = 5;
        break;
    case 24:
        tacops_click_mode = 4;
        break;
    case 25:
        if (!root_menu) {
            bar_anchor();
            open(menu_waypoint_action);
            // The menu ends at the button's right edge, above the anchor.
            if (Menu* m = current_menu) m->Move(design_x(s.x1) - m->x1, menu_anchor.y - m->y1 + 1);
        }
        break;
    // Codes 26, 27 and 28 form a sequence: choose the weapon, switch to picking a point, then
    // launch at tacops_ots_point. Choosing another weapon returns the state to 0.
    case 26:
        tacops_ots_state = 0;
        next_ots_weapon();
        break;
    case 27:
        tacops_ots_state = 1;
        tacops_click_mode = 3;
        break;
    case 28:
        if (p) ots_launch(p);
        break;
    case 29:
        tacops_click_mode = 2;
        break;
    case 32:
        if (command_view_region) {
            DynamicObject* placed = transporter_beam_down(command_view_region, tacops_set_position);
            // The placed object becomes the commanded one. The set position is dropped even if
            // nothing was placed.
            if (placed) {
                tacops_display_flags |= 0x80;
                commanded_object = placed;
            }
        }
        tacops_position_set = 0;
        break;
    case 33:
        // Lets a world paused through code 4 run again.
        open_menu_count = 0;
        if (command_view_region) transporter_beam_up(command_view_region);
        tacops_position_set = 0;
        tacops_click_mode = 0;
        break;
    default:
        break;
    }
}

void craft_click(ShipRecord* p, const HudHotSpot& s)
{
    const int code = s.code;
    if (code >= 52 && code <= 99) {
        // Each kind of craft has 16 codes. Code 70 gives (70 - 52) / 16 = 1, a shuttle, and 18 %
        // 16 = 2, the third bay; its fleet record is 2 + 1 + 16 = 19.
        const int group = (code - 52) / 16; // 0 fighters, 1 shuttles, 2 vehicles
        const int n = (code - 52) % 16;
        // The sum relies on the fighter, shuttle and vehicle slot types being consecutive values
        // in that order, as does the case for codes 35 to 37.
        if (!(p->hud_lists & (1 << group)) || n >= bay_count(HOT_SPOT_FIGHTER_SLOT + group)) return;
        static const MenuHandler menus[3] = {menu_fc, menu_sc, menu_oc};
        one_craft_menu(n, n + 1 + 16 * group, group == 0 ? 1 : 2, menus[group]);
        return;
    }
    if (code >= 110 && code <= 139) {
        weapon_slot_click(p, code);
        return;
    }
    if (code >= 140 && code <= 149) {
        current_probe_slot = code - 140;
        nudge(-1, 2);
        open(menu_probe);
        return;
    }
    if (code >= 158 && code <= 161) {
        radar_page_click(p, code);
        return;
    }
    if (code >= 162 && code <= 165) {
        info_page_click(p, code);
        return;
    }
    if (code >= 166 && code <= 173) {
        display_page_click(p, code);
        return;
    }
    switch (code) {
    case 35:
    case 36:
    case 37:
        // A list can be toggled only if the ship's class has bays of that kind.
        if (bay_count(HOT_SPOT_FIGHTER_SLOT + code - 35) > 0) p->hud_lists ^= static_cast<std::uint8_t>(1 << (code - 35));
        break;
    case 38:
        p->hud_lists ^= 0x08;
        break;
    case 39:
        open(menu_reactor);
        break;
    case 41:
        open(menu_shield_set);
        break;
    case 44:
        open(menu_engine);
        break;
    case 45:
        open(menu_iod_set);
        break;
    case 46:
        open(menu_pta_set);
        break;
    case 47:
        push_key(36);
        break;
    case 48:
        push_key(46);
        break;
    case 50:
        // Steps the two low bits through 0, 1, 3 and back to 0.
        if (p->autopilot_flags & 0x02)
            p->autopilot_flags &= static_cast<std::uint8_t>(~0x03);
        else if (p->autopilot_flags & 0x01)
            p->autopilot_flags |= 0x02;
        else
            p->autopilot_flags |= 0x01;
        break;
    case 51:
        open(menu_command_craft);
        break;
    case 100:
    case 101:
    case 102:
        panel_click(p, s);
        break;
    case 103:
        open(menu_cloak);
        break;
    case 105:
        open(menu_atv_options);
        break;
    case 106:
        if (menu_craft_class == 2) open(menu_sc_crew);
        if (menu_craft_class == 3) open(menu_oc_crew);
        break;
    case 107:
        open(menu_drone_options);
        break;
    case 108:
        if (menu_craft_class == 2) open(menu_sc_cargo);
        if (menu_craft_class == 3) open(menu_oc_cargo);
        break;
    case 109:
        // For a fighter or shuttle the craft becomes the selection before its orders menu opens:
        // index 4 selects record 5 for a fighter and 21 for a shuttle. A vehicle needs no
        // selection, since its menu acts on menu_craft_index alone.
        if (menu_craft_class == 1 || menu_craft_class == 2) {
            order_groups = 7;
            select_fleet_record(menu_craft_index + (menu_craft_class == 1 ? 1 : 17));
            orders_show_systems = 1;
            open(menu_craft_class == 1 ? menu_fc_orders : menu_sc_orders);
        } else if (menu_craft_class == 3) {
            orders_show_systems = 1;
            open(menu_oc_orders);
        }
        break;
    case 150:
        open(menu_commlink);
        if (current_menu) current_menu->anchored = 0;
        break;
    case 151:
        open(menu_fleet_orders);
        break;
    case 152:
        open(menu_priority_list);
        break;
    case 153:
        order_code = 30;
        // The orders use the region on view in the tactical screen, and the player's own region if
        // there is none.
        menu_region = command_view_region ? command_view_region : p->region;
        open(menu_target_types);
        break;
    case 154:
        p->hud_lists ^= 0x10;
        break;
    case 155:
        p->mine_list_shown = p->mine_list_shown ? 0 : 1;
        break;
    case 156:
        open(menu_tacops_filter);
        break;
    case 157:
        // A jump anomaly blocks this menu in the craft view but not in the fleet view, which also
        // uses its own order code.
        if (!fleet_view() && p->jump_anomaly) break;
        order_code = fleet_view() ? 24 : 23;
        select_fleet_record(p->fleet_slot);
        // Cleared so that a region left from an earlier order is not carried into this one.
        order_region = nullptr;
        open(menu_hsd_quadrant);
        break;
    case 174:
        // The fleet view diagnoses the followed object and needs both it and a region; elsewhere
        // the player's own craft is the subject.
        if (fleet_view()) {
            diagnostic_mode = 2;
            diagnostic_region = command_view_region;
            diagnostic_object = tacops_follow_object;
            if (diagnostic_region && diagnostic_object) open(menu_select_class);
        } else {
            diagnostic_region = p->region;
            diagnostic_object = p;
            open(menu_diagnostic);
        }
        break;
    default:
        break;
    }
}

} // namespace

// Besides finding the spot, this refreshes the menu's craft from the player's. It does so only
// while no menu is open, so an open menu keeps the craft it was opened for.
HudHotSpot* hot_spot_under_cursor(int x, int y)
{
    int craft_class = -1;
    HudHotSpot* table = frame_layout(craft_class);
    if (craft_class >= 0 && !root_menu) {
        menu_craft_class = craft_class;
        menu_craft_record = player_object;
    }
    return find_hot_spot(table, x, y);
}

// Works out where a menu would open and which craft it concerns before the code is performed; the
// handlers then adjust the anchor with nudge or replace the craft.
void hot_spot_click(HudHotSpot* spot)
{
    if (!spot) return;
    debug_printf("hotspot %d\n", spot->code);
    ShipRecord* p = player_object;
    order_launch_craft = 0;
    if (p && p->fleet_slot >= 0 && p->fleet_slot <= 48) {
        const int slot = p->fleet_slot;
        // Turns the fleet slot into an index within its bay: 0 stays 0, and 1 to 16, 17 to 32 and
        // 33 to 48 each become 0 to 15. Slot 20, for instance, gives index 3.
        menu_craft_index = slot == 0 ? 0 : slot <= 16 ? slot - 1 : slot <= 32 ? slot - 17 : slot - 33;
    }
    const int h = spot->y0 + spot->height;
    // Menus open towards the middle of the screen: a spot in the left half opens rightwards from
    // its right edge, one in the right half leftwards from its left edge. The gap of 5 is in
    // design units, before scaling.
    if (design_x(spot->x0) < screen_width / 2) {
        menus_open_rightwards = 1;
        menu_anchor.x = design_x(spot->x1 + 5);
    } else {
        menus_open_rightwards = 0;
        menu_anchor.x = design_x(spot->x0 - 5);
    }
    menu_anchor.y = design_y(h);
    menu_click_consumed = 1;
    // The tactical bar works without a player object, so its codes are split off before the test
    // for one.
    if (spot->code <= 33) {
        tactical_click(p, *spot);
        return;
    }
    if (p) craft_click(p, *spot);
}

void menu_dispatch_code()
{
    if (question_kind != 0) return; // a yes/no question takes the mouse
    zoom_back_available = 0;
    // The anchor follows the mouse each frame and serves the hints; a click replaces it with a
    // place beside the hot spot.
    menu_anchor.x = mouse_x;
    menu_anchor.y = mouse_y;
    // Any movement restarts the wait of 500 ms, and 0 means the mouse has rested long enough for a
    // tooltip.
    if (mouse_x != last_mouse_x || mouse_y != last_mouse_y) hover_timer = 500;
    last_mouse_x = mouse_x;
    last_mouse_y = mouse_y;
    hover_timer = hover_timer > frame_ms ? hover_timer - frame_ms : 0;
    menu_buttons = mouse_buttons;

    // When the menu refuses the mouse, the menus close and the frame ends here, so the press that
    // dismissed them does not also click a hot spot beneath. Storing the buttons first keeps that
    // held press from counting as new in the next frame.
    if (root_menu && !root_menu->Mouse(mouse_x, mouse_y, menu_buttons, menu_buttons_prev)) {
        menu_close_all();
        menu_buttons_prev = menu_buttons;
        return;
    }
    const bool menu_open = root_menu != nullptr;
    HudHotSpot* spot = hot_spot_under_cursor(mouse_x, mouse_y);
    // The left button must be down and the mask changed since the last dispatch; no spot is
    // clicked while a menu is open.
    if (spot && !menu_open && (menu_buttons & 1) && menu_buttons != menu_buttons_prev) hot_spot_click(spot);

    if (spot) {
        // root_menu is read again because the click may just have opened a menu; the spot is then
        // highlighted instead of getting a hint.
        if (!root_menu) {
            hint_text.text.clear();
            hud_hotspot_hover(spot);
            if (spot->code == 150) message_strip_backdrop = true;
            const bool panel = spot->type == HOT_SPOT_INFO_PANEL || spot->type == HOT_SPOT_RADAR_PANEL;
            // The info and radar panels skip the wait, since they name the contacts under the
            // cursor at once. Other spots need the rest period and a tooltip that is not empty.
            if (panel || (hover_timer == 0 && spot->tooltip && *spot->tooltip)) hint_hotspot = spot;
        } else {
            hud_hotspot_highlight(spot);
        }
    } else {
        hud_restore_pages(7);
    }
    menu_buttons_prev = menu_buttons;
}

void menu_hint_draw()
{
    // Text in hint_text takes precedence over the tooltip and is cleared after drawing, so it has
    // to be filled anew for each frame.
    if (!hint_text.text.empty()) {
        if (gfx_device) gfx_device->FlushText();
        draw_hint(hint_text.text.c_str(), hint_text.x, hint_text.y, kTextBox | kTextRight | kTextBottom,
                  hint_text.colour);
        if (gfx_device) gfx_device->FlushText();
        hint_text.text.clear();
        return;
    }
    HudHotSpot* spot = hint_hotspot;
    hint_hotspot = nullptr;
    if (!spot) return;
    if (gfx_device) gfx_device->FlushText();
    bool listed = false;
    if (spot->type == HOT_SPOT_INFO_PANEL || spot->type == HOT_SPOT_RADAR_PANEL) {
        const WorldObject* target = player_object ? player_object->hud_target : nullptr;
        int y = menu_anchor.y;
        // Contacts that share the cursor position are stacked upwards, 12 pixels apart: from an
        // anchor at 300 the names stand at 300, 288 and 276. The player's current target gets a
        // blinking ">" to its left.
        for (int i = contact_under_cursor(-1); i >= 0; i = contact_under_cursor(i)) {
            const RadarContact& c = contact_list[i];
            if (!blink && c.object == target)
                draw_text(">", menu_anchor.x, y, kTextBox | kTextRight | kTextBottom, 2, 15 << 16, false);
            const char* name = object_name(c.object);
            draw_hint(name ? name : "", menu_anchor.x, y, kTextBox | kTextBottom, (c.colour & 0xff) << 16);
            y -= 12;
            listed = true;
        }
    }
    // The panel's own tooltip appears only when no contact was listed, and still waits for the
    // mouse to rest. In the right half of the screen the text is aligned to the right, so it runs
    // back from the cursor.
    if (!listed && hover_timer == 0 && spot->tooltip) {
        const int placement = mouse_x >= screen_width / 2 ? kTextBox | kTextRight | kTextBottom : kTextBox | kTextBottom;
        // The hint stands clear of the hot spot it names: its bottom no lower than the spot's top edge.
        const int y = std::min(menu_anchor.y, design_y(spot->y0) - 1);
        draw_hint(spot->tooltip, menu_anchor.x, y, placement, 15 << 16);
    }
    if (gfx_device) gfx_device->FlushText();
}

// Serves as both builder and handler: a null menu builds the text and the codes together, and a
// later call with a choice performs it.
Menu* menu_systems(Menu* menu, int choice)
{
    // Static because the menu is handed its address and outlives this call.
    static int result = 0;
    if (!menu) {
        zoom_back_available = 0;
        order_launch_craft = 0;
        std::string text = "Systems Menu|-";
        systems_menu_count = 0;
        const auto add = [&text](const char* item, int code) {
            text += '|';
            text += item;
            // Separators are added straight to the text and take no code, so the codes line up
            // with the selectable items alone.
            systems_menu_codes[systems_menu_count++] = code;
        };
        add("Tacops", 1);
        // These four appear only for an unrestricted career aboard a capital ship. Without them
        // choice 2 is Roster, code 6, rather than Perscan.
        if (career_unrestricted() && player_object && player_object->is_capital_ship) {
            add("Perscan", 2);
            add("Logistix", 3);
            add("Navitron", 4);
            add("Tactical", 5);
        }
        add("Roster", 6);
        add("Miscon", 7);
        add("Commlink", 8);
        add("Config", 9);
        text += "|-";
        add("Quit", 10);
        if (!gamer || gamer->status != 2) add("Quit & Save Game", 11);
        Menu* m = menu_from_text(&result, menu_new(1), text.c_str(), menu_anchor.x, menu_anchor.y, 1, 0);
        if (m) m->handler = menu_systems;
        return m;
    }
    // A choice outside the list leaves the menu open.
    if (choice < 1 || choice > systems_menu_count) return menu;
    static const int keys[10] = {231, 225, 238, 249, 220, 219, 250, 246, 224, 0};
    const int code = systems_menu_codes[choice - 1];
    if (code == 1) menu_click_consumed = 1;
    // Codes 1 to 9 act by pushing the key in the table, so the menu item and the key take the same
    // path. Codes 10 and 11 set the session result or the screen directly.
    if (code <= 9)
        push_key(keys[code - 1]);
    else if (code == 10)
        session_result = 3;
    else
        active_screen = 25;
    menu_close_all();
    return nullptr;
}

bool hud_target_is_dynamic()
{
    return player_object && player_object->hud_target && as_dynamic(player_object->hud_target);
}

void select_fleet_record(int slot)
{
    // A slot out of range empties the selection instead of leaving the earlier receivers in place,
    // which would get the next order.
    if (slot < 0 || slot >= FLEET_RECORD_COUNT) {
        selected_count = 0;
        return;
    }
    order_select_principal(&fleet_records[slot]);
}

// Finds the next contact after index within 2 pixels of the mouse on both axes. Start with -1,
// pass each result back in, and stop at -1.
int contact_under_cursor(int index)
{
    if (!contact_list) return -1;
    for (int i = index + 1; i < contact_count && i < CONTACT_LIST_SIZE; ++i) {
        const RadarContact& c = contact_list[i];
        if (std::abs(c.screen_x - mouse_x) <= 2 && std::abs(c.screen_y - mouse_y) <= 2) return i;
    }
    return -1;
}

// Repeated clicks cycle through contacts that lie on top of each other. With 2, 5 and 9 under the
// cursor and 5 the target, the next is 9, and after that 2 again. False means nothing was picked,
// and panel_click then selects the panel.
bool select_contact_under_cursor()
{
    ShipRecord* p = player_object;
    if (fleet_view() || !p) return false;
    const int first = contact_under_cursor(-1);
    if (first < 0) return false;
    int current = -1;
    for (int i = first; i >= 0; i = contact_under_cursor(i))
        if (contact_list[i].object == p->hud_target) current = i;
    int next = current >= 0 ? contact_under_cursor(current) : -1;
    if (next < 0) next = first;
    p->hud_target = contact_list[next].object;
    return true;
}

// Looks for the next flagged slot that holds a different weapon, so several slots with the same
// missile count as one step.
void next_ots_weapon()
{
    ShipRecord* p = player_object;
    const int current = tacops_ots_slot;
    const int held = current >= 0 && current <= 20 ? weapon_slot_item(current) : -1;
    int first = -1, next = -1;
    for (int k = 1; k <= 21 && next < 0; ++k) {
        // Walks the 21 slots as a ring, ending with the current one. Adding 21 keeps the sum from
        // going negative: from slot 19 the order is 20, 0, 1, and from -1 it starts at 0.
        const int slot = (current + k + 21) % 21;
        if (!p || !weapon_slot_class_flagged(p, slot)) continue;
        if (first < 0) first = slot;
        if (weapon_slot_item(slot) != held) next = slot;
    }
    // Without a slot of another weapon, the first flagged slot counted from slot 0.
    if (next < 0) {
        first = -1;
        for (int slot = 0; slot <= 20 && first < 0; ++slot)
            if (p && weapon_slot_class_flagged(p, slot)) first = slot;
        // Still -1 when no slot is flagged or there is no player, and ots_launch then launches
        // nothing.
        next = first;
    }
    tacops_ots_slot = next;
    tacops_ots_state = 0;
}

// Returns the hot spot state to its starting values. hint_observer is kept, and the tactical
// screen's own state is not touched.
void hud_hot_spots_reset()
{
    hover_timer = 0;
    hint_hotspot = nullptr;
    hint_text = HintText();
    menu_buttons_prev = 0;
    menu_craft_class = 0;
    menu_craft_index = 0;
    menu_craft_record = nullptr;
    systems_menu_count = 0;
    display_full_screen = 0;
    saved_radar_mode = saved_info_page = saved_display_page = -1;
    last_mouse_x = last_mouse_y = -1;
}
