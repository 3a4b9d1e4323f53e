// What the tactical screen draws over its map: the crew messages, the status lines, the fleet rows, the
// button bar with its pages and the side buttons, the target camera window, the OTS launch countdown, and
// the screen of static for a lost region. Also the rules for when a button of the bar may act.
#include "audio/sound.h"
#include "commands/hud_hot_spots.h"
#include "commands/hud_layout.h"
#include "commands/keyboard.h"
#include "commands/menus.h"
#include "commands/tacops.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/integer_math.h"
#include "core/start_switches.h"
#include "core/transform.h"
#include "crew/craft_weapons.h"
#include "crew/crew_member.h"
#include "crew/fleet_command.h"
#include "crew/gamer.h"
#include "crew/launch_control.h"
#include "crew/object_info.h"
#include "data/asset_classes.h"
#include "data/connect.h"
#include "data/item_defs.h"
#include "data/language_texts.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "effects/palette.h"
#include "gfx/gfx_device.h"
#include "hud/camera.h"
#include "hud/craft_states.h"
#include "hud/g2d.h"
#include "hud/hud_drawer.h"
#include "hud/panel_text.h"
#include "hud/screen_batchers.h"
#include "hud/scene_draw.h"
#include "hud/screen_projection.h"
#include "hud/target_view.h"
#include "crew/crew_messages.h"
#include "terrain/mission_zones.h"
#include "terrain/pte_facade.h"
#include "terrain/terrain_engine.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/waypoints.h"
#include "commands/craft_groups.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A crew member counts as waiting for the transporter only when the duty and the location both
// match; someone on this duty elsewhere in the ship is not counted.
constexpr int duty_transporter = 5;
constexpr int location_transporter = 841;
// This figure is printed after the slash in the load text; the tests that light or enable the
// transporter buttons do not compare the load with it.
constexpr int transporter_capacity = 1500;
constexpr std::uint32_t flag_leaving = 0x08000000u; // a person marked to be taken up
constexpr std::uint32_t amber_r = 255, amber_g = 192, amber_b = 0;

// Career 0 is the commander's. With no gamer loaded the answer is false, so the tests built on it
// fail closed.
bool command_career()
{
    return gamer && gamer->career == 0;
}

bool capital_in_service()
{
    return ship_record_active(&fleet_records[FLEET_CAPITAL_SHIP]);
}

// The commander, with the capital ship in service: the fleet may be ordered.
bool command()
{
    return command_career() && capital_in_service();
}

bool planet_shown()
{
    return command_view_region && command_view_region->planet_surface;
}

// The HUD's text panels are on.
bool text_panels_on()
{
    // Without a player ship there is no switch to read and the panels count as on; otherwise bit 0
    // of contact_symbols decides.
    const ShipRecord* p = player_object;
    return !p || (p->contact_symbols & 0x1);
}

// Someone waits in the transporter room, or the transporter's reserve holds anything.
bool transporter_loaded()
{
    if (!gamer) return false;
    // The crew test here must stay the same as the one in transporter_counts, or the button could
    // light while the crew figure beside it reads 0.
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        const CrewMember* m = gamer->crew_member(i);
        if (m && crew_duty_code(m) == duty_transporter && m->location() == location_transporter) return true;
    }
    // One item of one kind is enough, whatever its weight, so the scan stops at the first entry
    // that is not zero.
    for (int i = 0; i < ITEM_KIND_COUNT; ++i)
        if (gamer->reserve[i] != 0) return true;
    return false;
}

// The cheap tests come first, so the roster and the reserve are scanned only for a commander who
// is not looking at the whole-planet map.
bool transporter_usable()
{
    return command() && tacops_view_mode != TACOPS_MAP && transporter_loaded() && tacops_transporter_in_range();
}

bool capital_launch_blocked()
{
    return fleet_records[FLEET_CAPITAL_SHIP].launch_blocked != 0;
}

// Walks the shown region's object list and stops at the first match. The flag alone is not enough:
// the object must also carry a crew index of 0 or more.
bool evacuees_waiting()
{
    if (!command_view_region) return false;
    for (DynamicObject* o = command_view_region->objects; o; o = next_dynamic(o))
        if ((o->flags & flag_leaving) && o->crew_index >= 0) return true;
    return false;
}

// The OTS weapon launched from the screen is still flying.
bool ots_weapon_in_flight()
{
    // player_missile can hold other weapons too, so the mission number 16 is what tells the OTS
    // weapon from them.
    const DynamicObject* m = player_missile;
    return m && m->IsActive() && m->mission == 16;
}

void fill_button(int x0, int y0, int x1, int y1)
{
    fill_rect_clipped(x0, y0, x1, y1, Colour::FromPalette(20, 180), false);
}

void outline(int x0, int y0, int x1, int y1, std::uint32_t colour)
{
    PrimitiveBatcher b;
    b.SetClip(false);
    b.SetColor(colour);
    b.AddLine(x0, y0, x1, y0);
    b.AddLine(x1, y0, x1, y1);
    b.AddLine(x1, y1, x0, y1);
    b.AddLine(x0, y1, x0, y0);
}

// Corners in screen pixels, ready for drawing; the hot spot table itself holds design coordinates
// and a height in place of a bottom edge.
struct ButtonRect {
    int x0, y0, x1, y1;
};

ButtonRect button_rect(const HudHotSpot& s)
{
    // The bottom edge is scaled from the sum y0 + height, not by adding a scaled height to a
    // scaled top. A button that begins on that design row therefore gets the very same pixel row,
    // without a rounding gap.
    return {design_x(s.x0), design_y(s.y0), design_x(s.x1), design_y(s.y0 + s.height)};
}

// The bar's button belongs to the open page (button 1 always shows).
bool button_shown(const HudHotSpot& s)
{
    if (s.code == 1) return true;
    // Page 0 is the closed bar, on which nothing but button 1 shows.
    if (s.code < 2 || s.code > 33 || tacops_button_page == 0) return false;
    const std::uint32_t c = s.conditions;
    // Bit 0x10000 puts a button on each open page. The next four bits stand for pages 1 to 4: on
    // page 3 the loop tests 0x10000 << 3, which is 0x80000.
    if (c & 0x10000) return true;
    for (int page = 1; page <= 4; ++page)
        if ((c & (0x10000u << page)) && tacops_button_page == page) return true;
    return false;
}

// The transporter's crew count and load, "---" when the fleet is not the commander's.
struct TransporterCounts {
    std::string crew = "---";
    std::string load = "---";
};

// Gathers both figures in one go, so that the caller can take them once per draw and hand them to
// each label. The dashes set by the struct stay in place when there is no command.
TransporterCounts transporter_counts()
{
    TransporterCounts t;
    if (!command() || !gamer) return t;
    int crew = 0;
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        const CrewMember* m = gamer->crew_member(i);
        if (m && crew_duty_code(m) == duty_transporter && m->location() == location_transporter) ++crew;
    }
    long load = 0;
    // Each kind adds its count times its item_component_disp value. Three items of 20 and two of
    // 50 give 160, shown as "160 / 1500". The count is widened to long before the multiplication.
    for (int i = 0; i < ITEM_KIND_COUNT; ++i) load += long(gamer->reserve[i]) * item_component_disp(i);
    char text[48];
    std::snprintf(text, sizeof text, "%d", crew);
    t.crew = text;
    std::snprintf(text, sizeof text, "%-ld / %d", load, transporter_capacity);
    t.load = text;
    return t;
}

// A std::string must not be built from a null pointer, so a key without a text becomes an empty
// string here and callers can join the result freely.
std::string message(const char* key)
{
    const char* text = message_text(key);
    return text ? text : "";
}

// Maps a fighter's mission number to its text key: 4 gives HUD_SEAD, and a number outside 0 to 9
// gives HUD_DEF instead of reading past the table.
const char* profile_key(int profile)
{
    static constexpr const char* keys[10] = {"HUD_STRIKE", "HUD_INTERCEPT", "HUD_PATROL",     "HUD_SAD",  "HUD_SEAD",
                                             "HUD_ESCORT", "HUD_CAP",       "HUD_INTERCEPT2", "HUD_SAD2", "HUD_ESCORT2"};
    return profile >= 0 && profile <= 9 ? keys[profile] : "HUD_DEF";
}

// The crew aboard the selected group's craft.
std::string group_crew_text(int g)
{
    // Groups are numbered from 1: 1 to 16 are fighters, 17 to 32 shuttles and 33 to 48 vehicles.
    // Group 0 and numbers beyond 48 have no craft to count and give an empty text.
    if (g <= 0 || g > 48 || !gamer) return "";
    int n = 0;
    if (g <= 16) {
        // A fighter has two seats, so the answer is 0, 1 or 2. Its tables count from 0, hence g -
        // 1.
        n = (gamer->fighter_pilot(g - 1) != ROSTER_NOBODY ? 1 : 0) + (gamer->fighter_copilot(g - 1) != ROSTER_NOBODY ? 1 : 0);
    } else {
        // The count is taken anew before craft_pilot_counts is read, so the label does not show a
        // figure from an earlier draw. This table is indexed by the group number itself, without
        // the shift by one.
        count_pilots_aboard_craft();
        n = craft_pilot_counts[g];
    }
    return std::to_string(n);
}

// The label and the enabled test of a bar button.
std::string button_label(int code, const TransporterCounts& counts)
{
    const int g = tacops_selected_group;
    char text[48];
    switch (code) {
    case 1: return "MENU";
    case 2: return "VIDEO";
    case 3: return message("TACOPS_GRID");
    case 4: return message("TACOPS_HOLD");
    case 5: return "PERSCAN";
    case 6: return "COMMLINK";
    case 7: return "NAVITRON";
    case 8: return "LOGISTIX";
    case 9: return "TACTICAL";
    case 10: {
        const ShipRecord* p = player_object;
        // Three cases in order: from the capital ship the button leads to the bridge; while
        // looking at a planet region the player is not in, it leads back to space; otherwise it
        // leaves the screen. Swapping the first two would change the label seen from the capital
        // ship.
        if (p && p->is_capital_ship) return message("TACOPS_BRIDGE");
        if (planet_shown() && (!p || p->region != command_view_region)) return message("TACOPS_SPACE");
        return message("TACOPS_EXIT");
    }
    case 11:
    case 14: return "WAYPOINT";
    case 12:
    case 15: return "TRANSPORTER";
    case 13:
    case 16: return "OTS";
    case 17: {
        const char* label = craft_group_label(g);
        return label ? label : "";
    }
    case 18:
        if (g < 0 || g > 48) return "";
        // Mission profiles are read for fighters alone, so no group, a shuttle or a vehicle shows
        // NONE. Group 5 reads fighters[4].
        if (g == 0 || g > 16) return "NONE";
        return message(profile_key(gamer ? gamer->fighters[g - 1].mission : 0));
    case 19: return group_crew_text(g);
    case 20: {
        // The current waypoint counts from 0 and is shown counting from 1; a negative value means
        // that the list has none.
        const int c = waypoint_current(g);
        if (c < 0) return "NONE";
        return std::to_string(c + 1);
    }
    case 21: return "ADD";
    case 22: return "DEL";
    case 23:
    case 27:
    case 29: return "SETPOS";
    case 24: return "TARGET";
    case 25: return waypoint_current_name(g);
    case 26: {
        if (tacops_ots_slot < 0) return "NONE";
        const char* kind = probe_kind_text(weapon_slot_item(tacops_ots_slot));
        if (!kind) return "NONE";
        // Drops the first four characters of the kind text, except for slot 20. The length test
        // keeps the pointer inside the string; a text of exactly four characters becomes empty.
        if (tacops_ots_slot != 20 && std::strlen(kind) >= 4) kind += 4;
        return kind;
    }
    case 28:
        if (tacops_ots_state == 1) {
            // The countdown is in milliseconds and is shown as seconds and hundredths: 12345 gives
            // "012.34". It can drop below zero while TacopsDrawPanels holds back the change to
            // state 2, so it is clamped for display.
            const int ms = tacops_ots_countdown > 0 ? tacops_ots_countdown : 0;
            std::snprintf(text, sizeof text, "%03d.%02d", ms / 1000, (ms % 1000) / 10);
            return text;
        }
        return message("TACOPS_LAUNCH");
    case 30: return counts.crew;
    case 31: return counts.load;
    case 32: return message("TACOPS_DEPLOY");
    case 33: return message("TACOPS_EVAC");
    default: return "";
    }
}

// Colour 90 means lit. An unlit button gets 83 for codes 2 to 9 and 79 for the others. Buttons 2
// and 3 follow their display flags and 4 follows the open menus; codes that reach the default,
// such as 20 or 25, stay lit whether or not they may act.
int button_colour(int code)
{
    bool on = true;
    switch (code) {
    case 2: on = (tacops_display_flags & 0x80) != 0; break;
    case 3: on = (tacops_display_flags & 0x10) != 0; break;
    case 4: on = open_menu_count != 0; break;
    case 5: case 6: case 7: case 8: case 9:
    case 11: case 12: case 13:
    case 21: case 22: case 23: case 24: case 27: case 28: case 32: case 33:
        on = TacopsButtonEnabled(code);
        break;
    case 29: on = transporter_loaded() && tacops_transporter_in_range(); break;
    default: break;
    }
    if (on) return 90;
    return code >= 2 && code <= 9 ? 83 : 79;
}

// A null result means that the code has no side button, and draw_side_buttons then skips the table
// entry. Adding a side button needs its code here as well as in the layout table.
const char* side_label(int code)
{
    switch (code) {
    case 35: return "FIGHTERS";
    case 36: return "SHUTTLES";
    case 37: return "VEHICLES";
    case 38: return "PROBES";
    case 51: return "COMMAND";
    case 151: return "FLEET";
    case 152: return "PRIORITY";
    case 153: return "ZOOM";
    case 156: return "OPTIONS";
    case 174: return "CHEATS";
    default: return nullptr;
    }
}

void draw_side_buttons()
{
    HudHotSpot* table = hud_layout(HUD_LAYOUT_FLEET_VIEW);
    const AssetClass* cls = player_asset_record();
    const bool in_service = capital_in_service();
    for (HudHotSpot* s = table; s && s->type != HOT_SPOT_END; ++s) {
        if (!(s->conditions & HOT_SPOT_RIGHT_COLUMN)) continue;
        const char* label = side_label(s->code);
        if (!label) continue;
        const int code = s->code;
        // Without the capital ship the craft lists, the probes and the command button vanish
        // altogether, rather than being greyed.
        if (!in_service && (code == 35 || code == 36 || code == 37 || code == 38 || code == 51)) continue;
        bool grey = false;
        // Grey is for a craft class that carries none of that kind, or for no class at all. It
        // changes the outline; the fill and the label are drawn as usual.
        if (code == 35) grey = !cls || asset_fc_count(cls) <= 0;
        if (code == 36) grey = !cls || asset_sc_count(cls) <= 0;
        if (code == 37) grey = !cls || asset_oc_count(cls) <= 0;
        const ButtonRect r = button_rect(*s);
        outline(r.x0, r.y0, r.x1, r.y1, grey ? Colour::FromRGBA(96, 96, 96, 255)
                                             : Colour::FromRGBA(amber_r, amber_g, amber_b, 255));
        fill_button(r.x0, r.y0, r.x1, r.y1);
        // Leaves after the box is drawn, so outside cheat mode the frame is still there but has no
        // label.
        if (code == 174 && !cheat_mode) continue;
        draw_text(label, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2, kPlaceCentred, 2, 90, false);
    }
}

// The fleet rows of small numbered boxes at the right edge.
void draw_fleet_rows()
{
    const ShipRecord* p = player_object;
    if (!p || !command()) return;
    const AssetClass* cls = player_asset_record();
    // Boxes run from right to left, each 8 units wide with a step of 10: number 1 spans 572 to 580
    // and number 10 spans 482 to 490. The colour comes from a callback that takes the index
    // counted from 0.
    const auto row = [](int y, int count, const auto& colour_of) {
        for (int i = 0; i < count; ++i) {
            const int x = 572 - 10 * i;
            const int x0 = design_x(x), y0 = design_y(y), x1 = design_x(x + 8), y1 = design_y(y + 8);
            fill_rect_clipped(x0, y0, x1, y1, Colour::FromPalette(colour_of(i)), true);
            draw_text(std::to_string(i + 1).c_str(), (x0 + x1) / 2, (y0 + y1) / 2, kPlaceCentred, 2, 0, false);
        }
    };
    const int lists = p->hud_lists;
    // Each bit of hud_lists switches one row. The rows have fixed heights 14 units apart, so a row
    // that is off leaves its gap and the others do not move.
    if (lists & 0x8) {
        row(370, 10, [](int i) {
            const ProbeSlot& s = fleet_records[FLEET_CAPITAL_SHIP].probe_slots[i];
            if (s.state == 0) return 4;
            if (s.state == 1) return 10;
            // A probe in any state other than 0 or 1 is shown in 14 while it has a navigation goal
            // and in 15 otherwise; the pointer is tested before the goal is asked for.
            return s.probe && navigation_goal(s.probe) ? 14 : 15;
        });
    }
    // The offsets 33, 17 and 1 are the first group numbers of vehicles, shuttles and fighters, so
    // box 3 of the shuttles shows the state of group 19.
    if (cls && (lists & 0x4)) row(356, asset_oc_count(cls), [](int i) { return system_state_colour(33 + i); });
    if (cls && (lists & 0x2)) row(342, asset_sc_count(cls), [](int i) { return system_state_colour(17 + i); });
    if (cls && (lists & 0x1)) row(328, asset_fc_count(cls), [](int i) { return system_state_colour(1 + i); });
}

// The lines at the bottom right, from the lowest upward.
void draw_status_lines()
{
    Region* region = command_view_region;
    const int x = design_x(640 - 8);
    int y = design_y(456);
    const int colour = hud_colour();
    const auto line = [&](const std::string& text, int c) {
        if (!text.empty()) draw_text(text.c_str(), x, y, kTextRight | kTextVCentre, 0, c, false);
        // The position moves up even when the text is empty, so a line with nothing to say still
        // keeps its row and those above it do not jump.
        y -= design_y(12);
    };
    const bool planet = region && region->planet_surface;
    const Vector3d& cam = tacops_camera;
    char text[160];
    if (planet && tacops_point_on_map(cam.x, cam.y, tacops_view_mode == TACOPS_MAP ? 1 : 0)) {
        if (tacops_selected_zone && tacops_view_mode != TACOPS_MAP) {
            // Metres from the selected zone's origin, which draw_zone_stage stores with the map y
            // in element 0 and the map x in element 1. With element 1 at 50000 and the camera at x
            // 49000 the line reads X: 1000.
            std::snprintf(text, sizeof text, "MZ X: %.0f m,Y: %.0f m", double(tacops_zone_origin[1]) - cam.x,
                          cam.y - double(tacops_zone_origin[0]));
            line(text, colour);
        } else {
            // Whole kilometres, cut towards zero, with the sign turned into a compass word. A
            // camera x of 12500 gives a = -12 and prints 00000012 with the north text; -12500
            // prints the same number with the south text. Zero counts as north and as west.
            const long long a = static_cast<long long>(-cam.x / 1000.0), b = static_cast<long long>(cam.y / 1000.0);
            std::string s;
            std::snprintf(text, sizeof text, "%08lld %s ", a < 1 ? -a : a, message(a < 1 ? "HUD_L_NORTH" : "HUD_L_SOUTH").c_str());
            s += text;
            std::snprintf(text, sizeof text, "%08lld %s ", b < 1 ? -b : b, message(b < 1 ? "HUD_L_WEST" : "HUD_L_EAST").c_str());
            s += text;
            line(s, colour);
        }
    } else if (planet) {
        // Off the map there is no position to give, but the empty line holds its row.
        line("", colour);
    }
    if (region) {
        std::string location = "LOCATION:";
        if (planet) {
            location += region->name ? region->name : "";
            // The whole-planet map gives the planet's name alone. In the closer views the names of
            // the terrain region, mission zone and scene under the camera follow; a missing name
            // leaves its place between the slashes empty.
            if (tacops_view_mode != TACOPS_MAP) {
                const PlanetDef* def = current_planet;
                const char* r = pte_region_name_at(cam.x, cam.y, cam.z, '-', def);
                const char* z = pte_mzone_name_at(cam.x, cam.y, cam.z, def);
                const char* s = pte_scene_name_at(cam.x, cam.y, cam.z, def);
                std::snprintf(text, sizeof text, "/%s/%s/%s", r ? r : "", z ? z : "", s ? s : "");
                location += text;
            }
        } else {
            location += region_display_name(region->name);
        }
        line(location, colour);
    }
    char date[96] = {};
    game_date_text(date, sizeof date);
    std::string when = date;
    if (planet) {
        // The whole-planet map squeezes latitude to half scale, so the camera's x is doubled there
        // to get the true position for the local time.
        const double px = tacops_view_mode == TACOPS_MAP ? cam.x * 2.0 : cam.x;
        when += "( " + local_planet_time_text(region, px, cam.y) + " )";
    }
    // The first ten characters of the text are the date and get a line of their own above this
    // one; the time starts at index 11. The length test matters because substr throws when the
    // start lies beyond the end.
    line(when.size() > 11 ? when.substr(11) : std::string(), colour);
    line(std::string(date).substr(0, 10), colour);
    line(tacops_status_text ? tacops_status_text : "", colour);
    if (tacops_follow_object) {
        const char* name = object_name(tacops_follow_object);
        line(message("TACOPS_TRACKING") + ":" + (name ? name : ""), 15);
    }
}

} // namespace

// Group 0 is accepted here, so waypoints can be edited without a craft group chosen; the
// whole-planet map rules editing out.
bool tacops_waypoints_editable()
{
    return tacops_view_mode != TACOPS_MAP && tacops_selected_group >= 0;
}

bool tacops_transporter_in_range()
{
    if (tacops_view_mode == TACOPS_MAP) return false;
    const Region* region = command_view_region;
    if (!region || !region->planet_surface) return false;
    // The capital ship must be in the shown region itself or in the one it names as related.
    // Anywhere else it is out of range.
    const Region* capital = fleet_records[FLEET_CAPITAL_SHIP].region;
    if (!capital || (capital != region && capital != region->related)) return false;
    const ShipRecord* p = player_object;
    // A player ship that is cloaked blocks the transporter; having no player ship does not.
    return !p || p->cloak_state == 0;
}

bool tacops_group_ready(int group)
{
    // Fighters and shuttles need both a pilot and the state CRAFT_READY, and their tables count
    // from 0 within their own range: group 18 is shuttle 1. Group 0 falls through to false.
    if (!gamer) return false;
    if (group >= 1 && group <= 16)
        return fighter_has_pilot(group - 1) && gamer->fighters[group - 1].state == CRAFT_READY;
    if (group >= 17 && group <= 32)
        return shuttle_has_pilot(group - 17) && gamer->shuttles[group - 17].state == CRAFT_READY;
    // The reason table is shorter than the vehicle numbers: a number past it has no text.
    if (group >= 33 && group <= 48)
        return group < FLEET_COMMAND_REASON_COUNT && fleet_command_reasons[group] != nullptr;
    return false;
}

bool TacopsButtonEnabled(int code)
{
    // Asking has a side effect: without command, the selected group is set to the player's own
    // craft, so that the waypoint tests below look at that craft's list. This must come before g
    // is read. The drawing code gets here through button_colour as well.
    if (!command()) {
        const ShipRecord* p = player_object;
        if (p) tacops_selected_group = p->fleet_slot;
    }
    const int g = tacops_selected_group;
    const bool cmd = command();
    const int count = waypoint_count(g);
    const bool editable = tacops_waypoints_editable();
    switch (code) {
    case 1: case 2: case 3: case 4: case 6: case 10: case 14: case 15: case 16: case 30: case 31:
        return true;
    case 5: case 7: case 8: case 9: case 13:
        return command_career();
    case 11: {
        const ShipRecord* p = player_object;
        // The player on foot has no use of this button unless in command of the fleet; everyone
        // else does.
        return !(p && p->on_foot) || cmd;
    }
    case 12:
    case 17:
        return cmd;
    case 18:
    case 19:
        return g >= 0 && g <= 48 && tacops_group_ready(g);
    case 20: case 22: case 25:
        return editable && count >= 1;
    case 21:
        return editable && count < WAYPOINTS_PER_LIST;
    case 23:
        // SETPOS and TARGET split the work between them: given an editable list with a waypoint in
        // it, exactly one is enabled, depending on whether the current waypoint's action aims at
        // an object.
        return editable && count >= 1 && !waypoint_action_targets(waypoint_current_action(g));
    case 24:
        return editable && count >= 1 && waypoint_action_targets(waypoint_current_action(g));
    case 26:
        return planet_shown() && cmd;
    case 27:
        return planet_shown() && cmd && !ots_weapon_in_flight() && tacops_view_mode != TACOPS_MAP && tacops_ots_slot >= 0;
    case 28:
        // The conditions of button 27 plus state 2, which TacopsDrawPanels sets once the countdown
        // has run out. During state 1 the button shows the remaining time and cannot act.
        return planet_shown() && cmd && !ots_weapon_in_flight() && tacops_view_mode != TACOPS_MAP &&
               tacops_ots_slot >= 0 && tacops_ots_state == 2;
    case 29:
        return transporter_usable();
    case 32:
        return !capital_launch_blocked() && transporter_usable() && tacops_position_set && tacops_click_mode != 2;
    case 33:
        // Taking people up needs no crew or load in the transporter, so this tests the range alone
        // and asks instead whether someone in the region is marked.
        return cmd && !capital_launch_blocked() && tacops_click_mode != 2 && evacuees_waiting() &&
               tacops_transporter_in_range();
    default:
        return false;
    }
}

void tacops_target_window_rect(int& x0, int& x1, int& y0, int& y1)
{
    // The window moves 62 design units to the right when a button page is open. At 640 by 480 it
    // spans x 1 to 195 with the bar closed, 63 to 257 with it open, and y 340 to 463. The results
    // come out in the order x0, x1, y0, y1.
    const int a = tacops_button_page != 0 ? 62 : 0;
    const float w = float(screen_width), h = float(screen_height);
    x0 = muldiv_float(float(a + 1), w, 640.0f);
    x1 = muldiv_float(float(a + 195), w, 640.0f);
    y0 = screen_height - muldiv_float(140.0f, h, 480.0f);
    y1 = screen_height - muldiv_float(17.0f, h, 480.0f);
}

void TacopsDrawButtons()
{
    HudHotSpot* table = hud_layout(HUD_LAYOUT_FLEET_VIEW);
    const TransporterCounts counts = transporter_counts();
    const std::uint32_t amber = Colour::FromRGBA(amber_r, amber_g, amber_b, 255);
    // The outlines are drawn in a pass of their own, before any fill or label, so the frame of one
    // button cannot be drawn over the text of its neighbour.
    for (HudHotSpot* s = table; s && s->type != HOT_SPOT_END; ++s) {
        if (s->code < 1 || s->code > 33 || !button_shown(*s)) continue;
        const ButtonRect r = button_rect(*s);
        outline(r.x0, r.y0, r.x1, r.y1, amber);
    }
    for (HudHotSpot* s = table; s && s->type != HOT_SPOT_END; ++s) {
        if (s->code < 1 || s->code > 33 || !button_shown(*s)) continue;
        const ButtonRect r = button_rect(*s);
        fill_button(r.x0, r.y0, r.x1, r.y1);
        const std::string label = button_label(s->code, counts);
        draw_text(label.c_str(), (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2, kPlaceCentred, 2, button_colour(s->code), false);
    }
}

void TacopsDrawTargetWindow()
{
    if (!(tacops_display_flags & 0x80)) return;
    ClipRect saved;
    // The caller's clip window is put back at the end, so a return added between here and there
    // would have to restore it too.
    save_clip_window(saved);
    reset_clip_window();
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    tacops_target_window_rect(x0, x1, y0, y1);
    fill_rect(x0, x1, y0, y1, 0xB0181864u);
    {
        PrimitiveBatcher b;
        b.SetClip(false);
        b.SetColor(Colour::FromRGBA(amber_r, amber_g, amber_b, 255));
        b.AddLine(x0, y0, x1, y0);
        b.AddLine(x1, y0, x1, y1 + 1);
        b.AddLine(x1, y1, x0, y1);
        b.AddLine(x0, y1, x0, y0);
    }
    WorldObject* object = commanded_object;
    if (object && (!object->IsActive() || object->region != command_view_region)) {
        // A target that has left the shown region is forgotten for good. One that is merely
        // inactive is treated as absent for this draw and stays commanded.
        if (object->region != command_view_region) commanded_object = nullptr;
        object = nullptr;
    }
    if (!object) {
        draw_text(message("HUD_NO_TARGET").c_str(), (x0 + x1) / 2, (y0 + y1) / 2, kPlaceCentred, 1, 4, false);
    } else {
        const bool solid = object_is_solid_feature(object);
        // Solid features are viewed from a fixed distance; for other objects it grows with their
        // radius, so that large and small ones fill the window alike.
        const double distance = solid ? 200000.0 : double(object->radius);
        // The window's angles turn the view about the object, with the rows taken as in the main view;
        // the object's own orientation is composed in, so that the view turns with it.
        Transform turn;
        turn.RotateZ(std::uint32_t(tacops_target_angles[0]));
        turn.RotateY(std::uint32_t(tacops_target_angles[1]));
        Transform view;
        const Vector3d rows[3] = {matrix_column(turn.rotation, 1), matrix_column(turn.rotation, 2),
                                  matrix_column(turn.rotation, 0)};
        for (int i = 0; i < 3; ++i) {
            view.rotation[i][0] = float(rows[i].x);
            view.rotation[i][1] = float(rows[i].y);
            view.rotation[i][2] = float(rows[i].z);
        }
        // The distance is doubled and multiplied by the zoom: a radius of 50 at zoom 1.5 puts the
        // object 150 units away.
        view.translation = Vector3d(0.0, 0.0, distance * double(tacops_target_zoom) * 2.0);
        Transform own = object->orientation;
        // The position is cleared so that only the object's rotation enters the camera; otherwise
        // its place in the world would push it out of the window.
        own.translation = Vector3d();
        Transform camera;
        Transform::Compose(camera, view, own);
        draw_target_view(x0, x1, y0, y1, camera, object, (tacops_display_flags & 0x800) ? 1 : 0, solid,
                         &tacops_manifest_page);
    }
    restore_clip_window(saved);
    if (gfx_device) {
        // Goes back to the main viewport and reads its projection into projection_matrix, so that
        // what is drawn next does not continue with the window's view.
        gfx_device->SelectViewport(0);
        gfx_device->GetPM(projection_matrix);
    }
}

void TacopsStaticScreen()
{
    screen_flash_ms = 0;
    clear_frame();
    const int w = screen_width, h = screen_height;
    if (w <= 0 || h <= 0) return;
    int entry = game_rand() % 97;
    int mask = 1;
    PrimitiveBatcher b;
    b.SetColor(0xffffffffu);
    for (int y = 0; y < h; ++y) {
        // About one row in four gets static; the rest stay black.
        if ((game_rand() & 3) != 0) continue;
        int x = 0;
        bool draw = false;
        while (x < w) {
            const int run = game_rand() % w;
            const int end = std::min(x + run, w);
            for (; x < end; ++x) {
                // The dots come from the bits of random_table, read from bit 0 to bit 15 before
                // the next of 97 entries is taken. The bits also advance through the blank runs.
                if (draw && (random_table[entry] & mask)) b.AddPoint(x, y);
                mask <<= 1;
                if (mask > 0x8000) {
                    mask = 1;
                    entry = (entry + 1) % 97;
                }
            }
            // A run of length zero would leave x where it was; the extra step makes each pass move
            // on, so the loop is sure to end.
            if (run == 0) ++x;
            draw = !draw;
        }
    }
}

void TacopsDrawPanels()
{
    reset_clip_window();
    Region* region = command_view_region;
    const bool planet = region && region->planet_surface;
    if (planet && (tacops_view_mode == TACOPS_ZONE || tacops_view_mode == TACOPS_CLOSE)) update_sky_palette();
    draw_crew_messages(0, screen_width, 0, design_y(12));

    if (tacops_ots_countdown > 0) tacops_ots_countdown -= frame_ms;
    // Click mode 3 holds the launch back at zero until the mode ends. Only then does state 2
    // enable the launch button, and since the state changes here the sound is queued once.
    if (tacops_ots_countdown <= 0 && tacops_ots_state == 1 && tacops_click_mode != 3) {
        tacops_ots_state = 2;
        tacops_ots_countdown = 0;
        sound_queue_delayed("JXV5.WAV", 4000);
    }

    if (text_panels_on()) {
        draw_status_lines();
        draw_fleet_rows();
    }
    const bool button_down = (tacops_mouse.buttons & 3) != 0;
    // A menu choice is carried out only with both mouse buttons up and no click mode running, so
    // it cannot interrupt a press or a position being picked.
    if (!button_down && tacops_click_mode == 0) menu_dispatch_code();
    if (region) {
        TacopsDrawButtons();
        // Text is flushed after each group of buttons, so that labels are out before the next
        // layer and before the target window is drawn.
        if (gfx_device) gfx_device->FlushText();
        if (text_panels_on()) draw_side_buttons();
        if (gfx_device) gfx_device->FlushText();
    }
    TacopsDrawTargetWindow();
    const bool dragging = tacops_mouse.left_armed || tacops_mouse.right_armed;
    // The tracking list gives way to anything else that is using the mouse: an open menu, a press
    // or drag, a click mode, or the cursor inside the target window.
    if (!root_menu && !key_down(42) && !button_down && !dragging && tacops_click_mode == 0 &&
        !tacops_cursor_in_target_window())
        TacopsTrackingList();
}
