/*
 * Turns the hot spot under the cursor into feedback for that frame. The hover entry first runs the
 * highlight, then uses the spot's code to light a gauge, fill hint_text or build a pop-up in
 * info_menu. Page previews write straight into the player's ship record, so the replaced page is
 * kept in the saved_* globals and -1 there means nothing is being previewed. The highlight puts
 * back the previews of the other panels before it draws, and hud_restore_pages is the one way back
 * to the saved pages. The pop-ups build nothing while info_menu or root_menu is set.
 */
#include "commands/hud_hover.h"

#include "commands/hud_hot_spots.h"
#include "commands/hud_layout.h"
#include "commands/menus.h"
#include "commands/object_queries.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/integer_math.h"
#include "core/start_switches.h"
#include "crew/craft_readiness.h"
#include "crew/craft_status.h"
#include "crew/craft_weapons.h"
#include "crew/crew_classes.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/asset_classes.h"
#include "data/connect.h"
#include "data/item_defs.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/object_state_names.h"
#include "dynamics/surface_operations.h"
#include "effects/palette.h"
#include "hud/g2d.h"
#include "hud/hud_drawer.h"
#include "hud/hud_gauges.h"
#include "hud/hud_panels.h"
#include "hud/panel_text.h"
#include "hud/screen_batchers.h"
#include "world/fleet_records.h"
#include "world/probes.h"
#include "world/waypoints.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Restarted in full by each hover over a hidden group, so the group stays out while the cursor
// rests there and for this long afterwards.
constexpr int kGroupPopOutMs = 750;
// The item number that marks a slot with nothing in it, both in loadout_slot_class results and in
// a fighter's stores.
constexpr int kEmptyItem = 9999;

// printf into a std::string.
std::string format(const char* pattern, ...)
{
    // vsnprintf cuts longer output to 255 characters plus the terminator, so a long name shortens
    // the line rather than overrunning the buffer.
    char buffer[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// Wraps name lookups before they reach %s or a std::string, since neither accepts a null pointer.
const char* text_or_empty(const char* text)
{
    return text ? text : "";
}

std::string region_name_of(const WorldObject* o)
{
    // Empty when the object is null or belongs to no region.
    return o && o->region ? region_display_name(o->region->name) : std::string();
}

// The hot spot's rectangle on the screen; a fixed-size spot keeps its width and height in pixels.
void screen_rect(const HudHotSpot& s, int& x0, int& y0, int& x1, int& y1)
{
    // Only the corner is scaled for a fixed-size spot. With a doubling scale, a spot from 100 to
    // 120 covers pixels 200 to 220 when fixed and 200 to 240 otherwise.
    x0 = design_x(s.x0);
    y0 = design_y(s.y0);
    if (s.type == HOT_SPOT_FIXED_SIZE) {
        x1 = x0 + (s.x1 - s.x0);
        y1 = y0 + s.height;
    } else {
        x1 = design_x(s.x1);
        y1 = design_y(s.y0 + s.height);
    }
}

// Packs a palette colour as alpha, red, green and blue from the high byte down. Each component is
// shifted up by two bits, so 63 becomes 252, and the index wraps to 0..255.
std::uint32_t palette_argb(int index, int alpha)
{
    const PaletteEntry& e = current_palette[index & 0xff];
    return std::uint32_t(alpha) << 24 | std::uint32_t(e.r << 2 & 0xff) << 16 | std::uint32_t(e.g << 2 & 0xff) << 8 |
           std::uint32_t(e.b << 2 & 0xff);
}

// The red cross of a refused page button, drawn while the blink flag is clear.
void refusal_cross(const HudHotSpot& s)
{
    if (blink) return;
    // For a page button at x 201..219, y 352 and height 11 the centre is (210, 356), and the arms
    // reach min(8, 18) / 2 = 4 design units each way. Taking the smaller side keeps the cross
    // inside a wide button.
    const int cx = design_x((s.x0 + s.x1) / 2);
    const int cy = design_y((2 * s.y0 + s.height - 3) / 2);
    const int sx = design_x(std::min(s.height - 3, s.x1 - s.x0) / 2);
    const int sy = design_y(std::min(s.height - 3, s.x1 - s.x0) / 2);
    g2d_end_flat();
    PrimitiveBatcher batcher;
    batcher.SetDepthTest(false);
    batcher.SetDepth(0.0f);
    batcher.SetColor(0xFFFF0000u);
    // Each diagonal three times, a pixel apart sideways.
    for (int shift = -1; shift <= 1; ++shift) {
        batcher.AddLine(cx - sx + shift, cy - sy, cx + sx + shift, cy + sy);
        batcher.AddLine(cx - sx + shift, cy + sy, cx + sx + shift, cy - sy);
    }
    batcher.Flush();
}

// Codes 35 and 36 ask for fighter and shuttle bays; any other code is taken as the other-craft
// one, so the caller must filter to 35..37 first. Without a player asset record there are no bays.
bool bay_exists(int code)
{
    const AssetClass* c = player_asset_record();
    if (!c) return false;
    if (code == 35) return asset_fc_count(c) > 0;
    if (code == 36) return asset_sc_count(c) > 0;
    return asset_oc_count(c) > 0;
}

// The hot spot belongs to HUD groups that are hidden: they show for a while.
void pop_out_groups(const HudHotSpot& s)
{
    const ShipRecord* p = player_object;
    if (!p || s.conditions == 0) return;
    // After the flip a set bit means shown for all three groups. With hud_groups at 4 the result
    // is 0, so a spot carrying bit 4 counts as hidden; with hud_groups at 0 that group is already
    // out.
    const int shown = p->hud_groups ^ 4; // bit 4 is stored inverted
    // One visible group is enough to show the spot, so nothing is revealed then.
    if (s.conditions & std::uint32_t(shown)) return;
    // Only the low three condition bits name groups; the higher ones are other conditions and have
    // no timer.
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t bit = 1u << i;
        if (!(s.conditions & bit)) continue;
        hud_groups_revealed |= int(bit);
        hud_group_timers_ms[i] = kGroupPopOutMs;
    }
}

void preview_radar(ShipRecord* p, int mode)
{
    // Saved only on the first preview. Moving from one page button to the next must not overwrite
    // the player's own mode with a previewed one.
    if (saved_radar_mode < 0) saved_radar_mode = p->radar_mode;
    set_radar_mode(p, mode);
}

void preview_info(ShipRecord* p, int page)
{
    // Same rule as for the radar: the first page replaced is the one kept until hud_restore_pages
    // clears it.
    if (saved_info_page < 0) saved_info_page = p->info_page;
    p->info_page = static_cast<std::uint8_t>(page);
}

void preview_display(ShipRecord* p, int page)
{
    if (saved_display_page < 0) saved_display_page = p->display_page;
    p->display_page = static_cast<std::uint8_t>(page);
}

// The hint takes the position menu_anchor has at the time of the call, so the anchor must be
// placed before. The colour goes into the upper 16 bits of the colour word.
void set_hint(const std::string& text, int colour)
{
    hint_text.text = text;
    hint_text.x = menu_anchor.x;
    hint_text.y = menu_anchor.y;
    hint_text.colour = colour << 16;
}

void weapon_slot_hint(ShipRecord* p, int slot)
{
    // An empty slot is recognised before item_at is asked, so the marker number is never looked up
    // as an item.
    const int item = loadout_slot_class(p, slot);
    if (item == kEmptyItem) {
        set_hint(" EMPTY ", 4);
        return;
    }
    const ItemDefinition* def = item_at(item);
    std::string text = " " + (def ? def->item_name : std::string());
    // On a capital ship a hard-point weapon also names its target, as in " Item -> Target ".
    // States are searched from 1 to 8, entry 0 is skipped, and the first one holding this slot
    // with a target wins.
    if (p->is_capital_ship && p->mtd_states && slot_on_hard_point(p, slot)) {
        for (int i = 1; i <= 8; ++i) {
            const MtdState& m = p->mtd_states[i];
            if (m.weapon_index == slot && m.target) {
                text += " -> " + std::string(text_or_empty(object_name(m.target)));
                break;
            }
        }
    }
    set_hint(text + " ", 15);
}

void probe_slot_hover(int slot)
{
    // Probe slots are read from the capital ship's fleet record, not from the craft the player is
    // in.
    ShipRecord& ship = fleet_records[FLEET_CAPITAL_SHIP];
    const ProbeSlot& probe_slot = ship.probe_slots[slot];
    char label[96];
    // State 1 has only a label to show. States 2 and 3 get the full pop-up, but only while the
    // probe object exists; everything else reads as empty.
    if (probe_slot.state == 1) {
        set_hint(" " + std::string(text_or_empty(probe_label(label, sizeof label, slot))) + " ", 15);
    } else if ((probe_slot.state == 2 || probe_slot.state == 3) && probe_slot.probe) {
        probe_status_popup(slot);
    } else {
        set_hint(" EMPTY ", 4);
    }
}

// The fleet record's craft as the status pop-up names it: 0 capital ship, 1 fighter, 2 shuttle, 3
// vehicle, 4 on foot, with its index in its group.
int craft_group(const ShipRecord* record, int& n)
{
    // The group follows from the position in fleet_records, so the pointer must lie inside that
    // array. Slot 0 is the capital ship, 1..16 fighters, 17..32 shuttles and later ones vehicles:
    // slot 20 gives group 2 with n = 3. The on-foot test comes first and wins over the position.
    const int slot = static_cast<int>(record - fleet_records);
    n = 0;
    if (record->on_foot || slot == FLEET_ON_FOOT) return 4;
    if (slot == 0) return 0;
    // The comma expression stores n and then returns the value after the comma, the group.
    if (slot <= 16) return n = slot - 1, 1;
    if (slot <= 32) return n = slot - 17, 2;
    return n = slot - 33, 3;
}

std::string pilot_line(const char* role, int code)
{
    // 255 stands for nobody assigned and gives an empty string, which the caller skips. 253 maps
    // to crew index 0 and other codes to 9 + code, so code 3 is crew member 12.
    if (code == 255) return {};
    const int index = code == 253 ? 0 : 9 + code;
    const CrewMember* person = crew_member_by_index(index);
    if (!person) return {};
    char name[64];
    // A crew member who is not a Pilot may still be assigned; the cast then gives null and the CK,
    // DF and BA figures show 0.
    const Pilot* pilot = dynamic_cast<const Pilot*>(person);
    return format("%s\t%s\tFF:%d LF:%d AI:%d CK:%d DF:%d BA:%d", role, text_or_empty(roster_name(name, index)),
                  crew_fatigue_factor(person), crew_life_factor(person), person->ability, pilot ? pilot->kills : 0,
                  pilot ? pilot->df : 0, pilot ? pilot->ba : 0);
}

// The array is taken by reference with its size, so a table of another length does not compile.
// Adding in int keeps the total from wrapping at 16 bits.
int cargo_sum(const std::int16_t (&cargo)[462])
{
    int sum = 0;
    for (std::int16_t c : cargo) sum += c;
    return sum;
}

int occupants(ShipRecord* record, int group, int n)
{
    if (!gamer) return 0;
    int count = 0;
    // A vehicle has 4 places to look through and a shuttle 20; places whose id yields no crew
    // member are skipped.
    const int places = group == 3 ? 4 : 20;
    for (int k = 0; k < places; ++k) {
        const int id = group == 3 ? gamer->oc_occupant(n, k) : gamer->shuttle_occupant(n, k);
        const CrewMember* person = crew_member_by_index(id);
        if (!person) continue;
        const int duty = crew_duty_code(person);
        const bool listed = ship_id_list_contains(record, id);
        // The two groups count differently. For n = 2 a vehicle counts everyone except those with
        // duty 93 who are on the ship's id list, while a shuttle counts only those with duty 77
        // who are not on it.
        if (group == 3) {
            if (!(duty == n + 91 && listed)) ++count;
        } else if (duty == n + 75 && !listed) {
            ++count;
        }
    }
    return count;
}

// The cloak's time left, blinking through its last ten seconds.
std::string cloak_text(const ShipRecord* p)
{
    if (p->cloak_state != 1 && p->cloak_state != 2) return "--:--";
    // Each item adds 6000 ms to the reserve: 11 items and a reserve of 9000 make 75000 ms, shown
    // as 01:15. Without a gamer only the reserve counts.
    const long long r = (gamer ? gamer->item_count(58) : 0) * 6000LL + p->cloak_reserve;
    // At ten seconds or less the whole text vanishes while blink is clear; above that only the
    // colon blinks.
    if (r <= 10000 && !blink) return {};
    const long long s = r / 1000;
    return format("%02d%c%02d", int(s / 60), blink ? ' ' : ':', int(s % 60));
}

// The number is raised before use, so the first line is 1. Titles and separators are added
// directly with 0 and leave the count alone.
void add_line(Menu* m, const std::string& text, int& number)
{
    m->AddItem(MENU_ITEM, text, ++number, 1);
}

} // namespace

// The bits combine, so 5 restores the information and display pages and leaves a radar preview
// alone. A saved value is dropped even when there is no player, so it cannot be applied to a later
// craft.
void hud_restore_pages(int which)
{
    ShipRecord* p = player_object;
    if ((which & 1) && saved_info_page >= 0) {
        if (p) p->info_page = static_cast<std::uint8_t>(saved_info_page);
        saved_info_page = -1;
    }
    if ((which & 2) && saved_radar_mode >= 0) {
        if (p) set_radar_mode(p, saved_radar_mode);
        saved_radar_mode = -1;
    }
    if ((which & 4) && saved_display_page >= 0) {
        if (p) p->display_page = static_cast<std::uint8_t>(saved_display_page);
        saved_display_page = -1;
    }
}

void hud_hotspot_highlight(HudHotSpot* spot)
{
    if (!spot) return;
    // The mask leaves out the panel whose page button is hovered: 5 spares the radar, 6 the
    // information page and 3 the display. This keeps the current preview from being undone and
    // redone each frame, while leaving for another spot ends it.
    const HudHotSpot& s = *spot;
    if (s.type >= 14 && s.type <= 17)
        hud_restore_pages(5);
    else if (s.type >= 18 && s.type <= 21)
        hud_restore_pages(6);
    else if (s.type >= 22 && s.type <= 29)
        hud_restore_pages(3);
    else
        hud_restore_pages(7);

    ShipRecord* p = player_object;
    int x0, y0, x1, y1;
    screen_rect(s, x0, y0, x1, y1);
    switch (s.type) {
    case HOT_SPOT_BUTTON:
    case HOT_SPOT_FIXED_SIZE:
    case HOT_SPOT_WEAPON_SLOT:
    case HOT_SPOT_MINE_SLOT:
    case HOT_SPOT_FIGHTER_SLOT:
    case HOT_SPOT_SHUTTLE_SLOT:
    case HOT_SPOT_VEHICLE_SLOT:
    case HOT_SPOT_PROBE_SLOT:
        // A control button for bays the ship lacks gets neither the fill nor the pop-out.
        if (s.code >= 35 && s.code <= 37 && !bay_exists(s.code)) break;
        // Code 34 covers a large part of the left column, so it is not filled, but hovering it
        // still brings out its group.
        if (s.code != 34) fill_rect_clipped(x0, y0, x1, y1, palette_argb(1, 0x80), true);
        pop_out_groups(s);
        break;
    case 2:
        draw_box(x0, y0, x1, y1, 15, true);
        break;
    case HOT_SPOT_INFO_PANEL:
        draw_panel_frame_left(255, 255, 255);
        break;
    case HOT_SPOT_RADAR_PANEL:
        draw_panel_frame_centre(255, 255, 255);
        break;
    case HOT_SPOT_DISPLAY_PANEL:
        draw_panel_frame_right(255, 255, 255);
        break;
    case 13:
        refusal_cross(s);
        break;
    case 14:
    case 15:
    case 16: {
        if (!p) break;
        // Space targets are offered off a planet's surface, air and ground targets only on one.
        // Types 14, 15 and 16 select radar modes 2, 0 and 1.
        const bool surface = p->region && p->region->planet_surface;
        if ((s.type == 14) != surface) {
            preview_radar(p, s.type == 14 ? 2 : s.type == 15 ? 0 : 1);
        } else {
            // The restore at the top spared the radar for these types, so a mode previewed from a
            // neighbouring button has to be put back here before the cross is drawn.
            hud_restore_pages(2);
            refusal_cross(s);
        }
        break;
    }
    case 17:
        // Mode 3 has no surface condition and is previewed everywhere.
        if (p) preview_radar(p, 3);
        break;
    case 18:
    case 19:
    case 20:
    case 21: {
        // Button order and page numbers differ for the last two: type 20 opens page 3 and type 21
        // page 2.
        static const int pages[4] = {0, 1, 3, 2};
        if (p) preview_info(p, pages[s.type - 18]);
        break;
    }
    default:
        if (s.type >= 22 && s.type <= 29 && p) {
            // Type 24 needs a dynamic object as the HUD target; the other display buttons preview
            // page type - 22, from 0 to 7, without a check.
            if (s.type == 24 && !hud_target_is_dynamic()) {
                // As a click on it does, the refused button also puts back a previewed page.
                hud_restore_pages(4);
                refusal_cross(s);
            } else {
                preview_display(p, s.type - 22);
            }
        }
        break;
    }
}

void hud_hotspot_hover(HudHotSpot* spot)
{
    if (!spot) return;
    // Runs first, so the highlight and previews happen even for codes that have no hint.
    hud_hotspot_highlight(spot);
    ShipRecord* p = player_object;
    const int code = spot->code;
    // A code with a reading request only has its flag raised here. This comes before the player
    // check, so it works without a player object.
    if (std::uint8_t* request = reading_request(code)) {
        *request = 1;
        return;
    }
    if (!p) return;
    // The 30 codes map to loadout slots 0..29; the layouts use the last ten for mines.
    if (code >= 110 && code <= 139) {
        weapon_slot_hint(p, code - 110);
        return;
    }
    if (code >= 140 && code <= 149) {
        probe_slot_hover(code - 140);
        return;
    }
    if (code < 51 || code > 99) return;
    // Codes from 52 up are bay squares in blocks of 16. Code 70 is group 1, square 2, and gives no
    // hint unless that group's bit is set in hud_lists and the ship has more than two shuttle
    // bays.
    if (code >= 52) {
        const int group = (code - 52) / 16;
        const AssetClass* c = player_asset_record();
        const int count = !c ? 0 : group == 0 ? asset_fc_count(c) : group == 1 ? asset_sc_count(c) : asset_oc_count(c);
        if (!(p->hud_lists & (1 << group)) || (code - 52) % 16 >= count) return;
    }
    // Code 51 is the capital ship in record 0 and the bays follow in the same order, so code 70
    // leads to record 19.
    ShipRecord* record = &fleet_records[code - 51];
    if (ship_record_active(record)) {
        // The pop-up starts 5 design units left of the square and directly below it.
        craft_status_popup(record, design_x(spot->x0 - 5), design_y(spot->y0 + spot->height));
        return;
    }
    int n = 0;
    const int group = craft_group(record, n);
    const AssetClass* c = player_asset_record();
    const int count = !c ? 0 : group == 1 ? asset_fc_count(c) : group == 2 ? asset_sc_count(c) : group == 3 ? asset_oc_count(c) : 0;
    // A bay whose craft is not in use still shows the craft's class name. Code 51 belongs to no
    // bay group, so an unused capital ship reads as empty.
    if (group >= 1 && group <= 3 && n < count) {
        const char* name = group == 1 ? fc_class_name(n) : group == 2 ? sc_class_name(n) : oc_class_name(n);
        set_hint(format(" %s ", text_or_empty(name)), 15);
    } else {
        set_hint(" EMPTY ", 4);
    }
}

Menu* probe_status_popup(int slot)
{
    // These tests come before menu_new, so a refused call leaves info_menu as it was.
    if (info_menu || root_menu || slot < 0 || slot > 9) return nullptr;
    ShipRecord& ship = fleet_records[FLEET_CAPITAL_SHIP];
    const ProbeSlot& probe_slot = ship.probe_slots[slot];
    DynamicObject* probe = probe_slot.probe;
    if (!probe) return nullptr;
    Menu* m = menu_new(1);
    info_menu = m;
    char label[96];
    m->AddItem(MENU_TITLE, text_or_empty(probe_label(label, sizeof label, slot)), 0, 1);
    m->AddItem(MENU_SEPARATOR, std::string(), 0, 0);
    // Numbering starts after the title and separator, so the status lines count from 1.
    int number = 0;
    add_line(m, format("%s: %s", message_text("HUD_P_STATUS"), text_or_empty(probe_state_text(slot))), number);
    add_line(m, format("Current Location: %s", region_name_of(probe).c_str()), number);
    add_line(m, format("SHE:%d HUL:%d INT:%d", probe->shield, probe->armor, probe->condition), number);
    if (probe->orbit_body)
        add_line(m, format("%s: %s", message_text("HUD_P_PLANET2"), message_text("HUD_P_PLANET1")), number);
    const char* program = probe_slot.busy == 0   ? message_text("HUD_P_NORMAL")
                          : probe_slot.busy == 1 ? message_text("HUD_P_SILENT")
                                                 : "UNKNOWN";
    add_line(m, format("%s: %s", message_text("HUD_P_PROGRAM"), program), number);
    if (WorldObject* goal = navigation_goal(probe))
        add_line(m, format("Target: %s", text_or_empty(object_name(goal))), number);
    add_line(m, format("%s: %d/%d", message_text("HUD_P_JUMPS"), probe_slot.jump_count, probe_kind_rating(&probe_slot)),
             number);
    // Layout comes after the last line is added, with the bottom screen row passed as the limit.
    m->LayoutColumns(menu_anchor.x, menu_anchor.y, screen_height - 1);
    return m;
}

Menu* craft_status_popup(ShipRecord* record, int x, int y)
{
    // Checking info_menu keeps a second call from replacing a pop-up that has already been built.
    if (info_menu || root_menu || !record || !ship_record_active(record)) return nullptr;
    Menu* m = menu_new(1);
    info_menu = m;
    int number = 0;
    const auto separator = [m] { m->AddItem(MENU_SEPARATOR, std::string(), 0, 0); };
    int n = 0;
    const int group = craft_group(record, n);
    const char* name = text_or_empty(object_name(record));
    const AssetClass* ship_class = player_asset_record();
    switch (group) {
    case 0:
        add_line(m, format("Command Craft %s (%s) Status", name, ship_class ? asset_name(ship_class).c_str() : ""), number);
        break;
    case 1:
        add_line(m, format("%s (%s) Status", name, text_or_empty(fc_class_name(n))), number);
        break;
    case 2:
        add_line(m, format("%s (%s) Status", name, text_or_empty(sc_class_name(n))), number);
        break;
    case 3:
        add_line(m, format("%s (%s) Status", name, text_or_empty(oc_class_name(n))), number);
        break;
    default:
        add_line(m, format("%s Status", name), number);
        break;
    }
    separator();
    if (group == 1 && gamer) {
        // Both lines are built before the loop, pilot first; an unassigned seat gives an empty
        // string and adds no line.
        for (const std::string& line : {pilot_line("Pilot", gamer->assigned_fighter_pilot(n)),
                                        pilot_line("Copilot", gamer->assigned_fighter_copilot(n))})
            if (!line.empty()) add_line(m, line, number);
        int weapons = 0;
        // The comparison adds 1 for each store that is not the empty marker.
        for (std::int16_t item : gamer->fighters[n].stores) weapons += item != kEmptyItem;
        add_line(m, format("Weapons\t%d", weapons), number);
        separator();
    }
    if ((group == 2 || group == 3) && gamer) {
        const int cargo = group == 2 ? cargo_sum(gamer->shuttles[n].cargo) : cargo_sum(gamer->other_craft[n].cargo);
        add_line(m, format("PERSONNEL: %d", occupants(record, group, n)), number);
        add_line(m, format("CARGO ITEMS: %d", cargo), number);
        separator();
    }
    if (group == 0)
        add_line(m, format("A/P: %s\t \tCONTROL: %s ", record->autopilot_flags & 0x01 ? "On" : "Off",
                           record->autopilot_flags & 0x02 ? "AI" : "Direct"),
                 number);
    add_line(m, format("Location:\t%s", region_name_of(record).c_str()), number);
    add_line(m, format("SHE:%d \tHUL:%d \tINT:%d", record->shield, record->armor, record->condition), number);

    // Velocity is turned into the craft's own axes and only the x part is shown, without sign:
    // -12.7 reads 12, and sideways drift does not count.
    const Vector3d own = record->orientation.InverseRotateVector(record->velocity);
    const int speed = static_cast<int>(std::fabs(own.x));
    const float(&r)[3][3] = record->orientation.rotation;
    // The angle becomes a 16-bit turn of 65536 steps. A quarter turn is 16384, and the mask maps a
    // negative quarter, -16384, to 49152.
    const double turn = std::atan2(double(r[1][0]), double(r[0][0]));
    const int angle = static_cast<int>(std::lround(turn * 32768.0 / 3.14159265358979323846)) & 0xffff;
    // Adding 91 steps, about half a degree, makes the division round to the nearest degree, and
    // the modulo wraps the top end: 16384 gives 90, and 65500 gives 0 rather than 360.
    const int heading = static_cast<int>(((angle + 91) % 65536) * 360LL / 65536);
    if (record->region && record->region->planet_surface) {
        std::string altitude;
        format_altitude(record, &altitude, 0, 0, 1);
        add_line(m, format("Hdg:%03d \tSpd:%d \tAlt:%s", heading, speed, altitude.c_str()), number);
    } else {
        add_line(m, format("Hdg:%03d \tSpd:%d \tAlt:------", heading, speed), number);
    }

    add_line(m, format("Orders:\t%s", text_or_empty(mission_name(record))), number);
    if (record->goal) add_line(m, format("Objective:\t%s", text_or_empty(object_name(record->goal))), number);
    if (record->leader) add_line(m, format("Leader:\t%s", text_or_empty(object_name(record->leader))), number);
    add_line(m, format("Maneuver:\t%s", text_or_empty(ai_state_name(record))), number);
    if (cheat_mode) add_line(m, format("State:\t%s", text_or_empty(nav_state_name(record))), number);

    const WaypointList* list = waypoint_list_of_object(record);
    const int list_index = waypoint_list_index(list);
    // reached is the zero-based index of the last waypoint passed. With reached = 0 the next index
    // is 1, which the label shows as #2.
    const int next = list ? list->reached + 1 : -1;
    // The range is given only for a waypoint in the craft's own region; otherwise the navigation
    // goal takes its place.
    if (list && next >= 0 && next < waypoint_count(list_index) && waypoint_region(list_index, next) == record->region) {
        const Vector3d at = waypoint_position(list_index, record, next);
        const std::string label = format("Waypoint #%d, Range:", list->reached + 2);
        add_line(m, format_named_value(label.c_str(), record->position.Minus(at).Length()), number);
    } else {
        WorldObject* goal = navigation_goal(record);
        if (goal && goal != static_cast<WorldObject*>(record)) {
            // The distance runs between the two hulls, not the centres: centres 1000 apart with
            // radii 200 and 50 give 750. It goes below zero when the spheres overlap.
            const double d = goal->position.Minus(record->position).Length() - goal->radius - record->radius;
            const std::string label = format("Range to %s:", text_or_empty(object_name(goal)));
            add_line(m, format_named_value(label.c_str(), d), number);
        }
        // Skipped when the target is the goal already named above.
        if (record->target && record->target != goal)
            add_line(m, format("Destination: %s", text_or_empty(object_name(record->target))), number);
    }

    if (group == 0) {
        separator();
        add_line(m, format("SRE: %03d%%\tNRE: %03d%%\tEngine: %03d%%", gamer ? gamer->solar_output : 0,
                           gamer ? gamer->reactor_output : 0, craft_engines_condition(record)),
                 number);
        // A weapon charge of 15000 out of 30000 shows as 50%.
        add_line(m, format("WEA: %s\tPTA: %s\tIOD: %03d%%", record->weapons_armed ? "On" : "Off",
                           record->pta_enabled ? "On" : "Off", muldiv_saturating(100, record->weapon_charge, 30000)),
                 number);
        const DynamicObject* towed = as_dynamic(record->towed);
        // Locked requires the towed object to point back at this ship; a tow target without that
        // link is still being sought.
        const char* tractor = towed && towed->towed_by == record ? "Locked" : record->tow_target ? "Seeking" : "OFF";
        add_line(m, format("EMD: %s\tTRB: %s\tCloak: %s", record->emd_flags & 0x80 ? "On" : "Off", tractor,
                           cloak_text(record).c_str()),
                 number);
        const long long total = record->definition ? record->definition->jump_recharge_ms : 0;
        // jump_recharge_ms counts what is left: 10000 of 30000 gives 100 - 33 = 67%. A missing
        // definition or a zero total reads as fully charged and avoids dividing by zero.
        const int charge = total > 0 ? static_cast<int>(100 - 100LL * record->jump_recharge_ms / total) : 100;
        add_line(m, format("HJ: %03d%%\tSpd: %04d\t ", charge, record->thrust_setting), number);
    }
    m->LayoutColumns(x, y, screen_height - 1);
    return m;
}
