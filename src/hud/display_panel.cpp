// The display panel and its own pages: power systems, systems status and mission status.
#include "hud/display_panel.h"

#include "core/display_state.h"
#include "core/game_random.h"
#include "core/integer_math.h"
#include "crew/craft_readiness.h"
#include "crew/craft_weapons.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "crew/ship_system.h"
#include "data/asset_classes.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "gfx/bitmaps.h"
#include "hud/bar_gauges.h"
#include "hud/crew_pages.h"
#include "hud/g2d.h"
#include "hud/panel_text.h"
#include "hud/screen_batchers.h"
#include "hud/screen_projection.h"
#include "hud/support_craft_page.h"
#include "hud/system_icons.h"
#include "hud/target_page.h"
#include "hud/personnel_screen.h"
#include "onfoot/person_combat.h"
#include "world/fleet_records.h"
#include "world/mission_files.h"
#include "world/script_commander_actions.h"

#include <algorithm>
#include <cstdio>

namespace {

// A page of the panel for the craft flown.
enum Page {
    // The numbers are the values kept in display_page, so renumbering them changes what a stored
    // page means.
    PAGE_SYSTEMS = 0,
    PAGE_TARGET = 1,
    // Both target pages share one drawing routine, which gets display_page - 1 as its index: 0 for
    // the first and 1 for the second.
    PAGE_TARGET_SECOND = 2,
    PAGE_POWER = 3,
    PAGE_OFFICERS = 4,
    PAGE_SUPPORT_CRAFT = 5,
    PAGE_MISSION = 6,
    PAGE_RADAR_FILTER = 7,
};

// The display systems that keep the systems page alive: the capital ship's tactical computer, and
// each craft's video display in its own block.
constexpr int kCapitalDisplaySystem = 12;
// These three index the systems array of the craft's own record, while the capital ship's number
// indexes gamer->systems.
constexpr int kFighterDisplaySystem = 3;
constexpr int kShuttleDisplaySystem = 1;
constexpr int kOcDisplaySystem = 2;

// Turns a horizontal measure on a 640 pixel wide layout into screen pixels: 16 becomes 32 on a
// screen 1280 wide.
int scale_x(int v)
{
    return muldiv_float(static_cast<float>(v), static_cast<float>(screen_width), 640.0f);
}
int scale_y(int v)
{
    return muldiv_float(static_cast<float>(v), static_cast<float>(screen_height), 480.0f);
}

// Sets the list down by half of what its ten rows of 12 layout pixels leave free, so it sits
// midway between y0 and y1.
void draw_radar_filter_centred(int x0, int y0, int y1)
{
    draw_radar_filter_menu(x0 + scale_x(16), (y0 + y1 - 10 * scale_y(12)) / 2);
}

// The pages of a capital ship: all eight.
void command_craft_page(ShipRecord* p, int x0, int x1, int y0, int y1)
{
    switch (p->display_page) {
    case PAGE_SYSTEMS: draw_systems_status_panel(x0, x1, y0, y1); break;
    case PAGE_TARGET:
    case PAGE_TARGET_SECOND: draw_target_panel(x0, x1, y0, y1, p->display_page - 1); break;
    case PAGE_POWER: draw_power_systems_panel(x0, x1, y0, y1); break;
    case PAGE_OFFICERS: draw_officer_status(x0, x1, y0, y1); break;
    case PAGE_SUPPORT_CRAFT: draw_support_craft_list(x0, x1, y0, y1); break;
    case PAGE_MISSION: draw_mission_status_panel(x0, x1, y0, y1); break;
    case PAGE_RADAR_FILTER: draw_radar_filter_centred(x0, y0, y1); break;
    // An unknown page number is replaced in the record and nothing is drawn this time; the systems
    // page follows on the next call.
    default: p->display_page = PAGE_SYSTEMS; break;
    }
}

// The pages of a fighter, shuttle or other craft, and of a person on foot: the crew, craft and power
// pages give way to the mission page.
void craft_page(ShipRecord* p, int x0, int x1, int y0, int y1, bool filter_centred, bool on_foot)
{
    switch (p->display_page) {
    case PAGE_SYSTEMS:
        // A person on foot has no craft systems to show, so the page is changed in the record and
        // the target page is drawn in the same call, leaving no empty frame.
        if (on_foot) {
            p->display_page = PAGE_TARGET;
            draw_target_panel(x0, x1, y0, y1, 0);
        } else {
            draw_systems_status_panel(x0, x1, y0, y1);
        }
        break;
    case PAGE_TARGET:
    case PAGE_TARGET_SECOND: draw_target_panel(x0, x1, y0, y1, p->display_page - 1); break;
    case PAGE_POWER:
    case PAGE_OFFICERS:
    case PAGE_SUPPORT_CRAFT:
        // The record itself is changed, so any later stepping through the pages goes on from the
        // mission page and not from the page that was asked for.
        p->display_page = PAGE_MISSION;
        draw_mission_status_panel(x0, x1, y0, y1);
        break;
    case PAGE_MISSION: draw_mission_status_panel(x0, x1, y0, y1); break;
    case PAGE_RADAR_FILTER:
        if (filter_centred)
            draw_radar_filter_centred(x0, y0, y1);
        else
            draw_radar_filter_menu(x0, y0);
        break;
    default: p->display_page = on_foot ? PAGE_TARGET : PAGE_SYSTEMS; break;
    }
}

} // namespace

// Draws the background, then the page, then any static on top. The caller's clip window is saved
// first and must be put back on each way out, because the drawing here runs with the window reset.
void draw_display_panel(int x0, int x1, int y0, int y1)
{
    ShipRecord* p = player_object;
    if (!p) return;
    ClipRect saved;
    save_clip_window(saved);
    reset_clip_window();
    fill_rect(x0, x1, y0, y1, p->selection_class == 2 ? 0x80181864u : 0x40181864u);
    // The page gets a margin of 2 pixels inside the background; the static further down uses the
    // same reduced rectangle.
    x0 += 2;
    x1 -= 2;
    y0 += 2;
    y1 -= 2;
    // Without power the background stays and the malfunction text takes the place of the page, so
    // display_page is not corrected either.
    if (!hud_panel_powered(p, 4, 5)) {
        draw_text(message_text("MALFUNCTION"), (x0 + x1) / 2, (y0 + y1) / 2, kPlaceCentred, 1, 4, false);
        restore_clip_window(saved);
        return;
    }
    if (p->is_command_craft) command_craft_page(p, x0, x1, y0, y1);
    if (p->is_fighter) craft_page(p, x0, x1, y0, y1, true, false);
    if (p->is_shuttle || p->is_other_craft) craft_page(p, x0, x1, y0, y1, false, false);
    if (p->on_foot) craft_page(p, x0, x1, y0, y1, false, true);
    // Either bit is enough for static. It comes after the page because it has to lie over it.
    if ((p->emd_flags & 0x80) || (p->system_toggles & 0x20)) draw_static_noise(x0, y0, x1, y1);
    restore_clip_window(saved);
}

// Lays out names right-aligned at xr, a gauge between xr and xe, and the power figure
// right-aligned at the panel's edge. The lower edge is not used: the limit of ten rows bounds the
// height.
void draw_power_systems_panel(int x0, int x1, int y0, int)
{
    ShipRecord* p = player_object;
    if (!p) return;
    const int row = scale_y(11);
    int y = y0 + 1;
    int font = 2;
    // On small screens the gauge and figure take the right 28 percent: in a panel 200 pixels wide
    // the names end 56 pixels before x1.
    int xr = x1 - muldiv_saturating(28, x1 - x0, 100);
    const int dx = scale_x(4);
    int xe = x1 - scale_x(12);
    const int top = row - scale_y(3), bottom = scale_y(2);
    bool large = false;
    if (screen_width >= 800) {
        large = true;
        int share = 40;
        if (screen_width >= 1024) {
            font = 0;
            xe = x1 - scale_x(16);
            // From 1024 pixels on the larger font is used and the right part takes 30 percent,
            // then 35 from 1152 and 40 from 1280. Widths from 800 to 1023 keep the 40 set above.
            share = screen_width < 1152 ? 30 : screen_width < 1280 ? 35 : 40;
        }
        xr = x1 - muldiv_saturating(share, x1 - x0, 100);
    }
    // A reference into the record, so the wrap below is stored: stepping past sub-page 1 returns
    // to 0, and stepping below 0 goes to 1.
    std::int8_t& sub = p->display_subpage[PAGE_POWER];
    if (sub > 1) sub = 0;
    if (sub < 0) sub = 1;
    draw_text("POWER SYSTEMS STATUS", xr, y, kTextRight, font, 15, false);
    draw_text(sub == 0 ? "(1)" : "(2)", x1 - 1, y, kTextRight, font, 15, false);
    y += row + row / 2;
    const AssetClass* c = craft_asset_class(p);
    const int count = asset_consumer_count(c);
    // The second sub-page begins at consumer 10, and i stays the consumer's real index for the
    // power lookup while rows counts the lines. With two sub-pages, consumers from index 20 on
    // have no line.
    for (int i = sub == 0 ? 0 : 10, rows = 0; i < count && rows < 10; ++i, ++rows) {
        const AssetPowerEntry& entry = asset_consumer(c, i);
        draw_text(entry.consumer.c_str(), xr, y, kTextRight, font, 7, false);
        const int power = gamer ? gamer->consumer_power(i) : 0;
        char text[16];
        std::snprintf(text, sizeof text, "%d", power);
        draw_text(text, x1 - 1, y, kTextRight, font, power != 0 ? 99 : 4, false);
        // A consumer without a full power figure has no share to show (and must not read as full).
        const int full = entry.second_figure;
        // Power 30 of a full 40 gives 75 percent.
        const int percent = full > 0 ? muldiv_saturating(power, 100, full) : 0;
        draw_bar_gauge(xr + dx, y + top, xe, y + bottom, percent, percent, 1, large ? 1 : 0, 0, nullptr, 0);
        y += row;
    }
}

namespace {

// One icon that can stand for up to four systems.
struct IconCell {
    // A negative frame marks the end of a row; the drawing loops stop there.
    int frame;
    int systems[4];
    // Needed because unused entries of systems are filled with 0, and 0 is itself a valid system
    // number.
    int count;
};

// The capital ship's rows of groups, and each craft kind's rows of single systems.
const IconCell capital_rows[4][6] = {
    {{0, {51, 50}, 2}, {20, {2}, 1}, {3, {52}, 1}, {8, {14}, 1}, {15, {29}, 1}, {10, {20}, 1}},
    {{1, {53}, 1}, {17, {3}, 1}, {2, {54}, 1}, {9, {5}, 1}, {18, {0}, 1}, {12, {24, 27, 61, 62}, 4}},
    {{19, {12}, 1}, {4, {64}, 1}, {11, {13}, 1}, {13, {26}, 1}, {6, {56}, 1}, {-1, {}, 0}},
    {{21, {15}, 1}, {5, {63}, 1}, {22, {4}, 1}, {14, {30}, 1}, {7, {59}, 1}, {-1, {}, 0}},
};
// One icon for one system, for the smaller craft. A negative frame ends the row here too.
struct CraftCell {
    int frame, system;
};
// The second number of each pair indexes the systems of that craft kind, so the same frame can go
// with different numbers in the three tables.
const CraftCell fighter_rows[3][5] = {
    {{24, 0}, {0, 6}, {8, 9}, {20, 12}, {29, 1}},
    {{22, 4}, {3, 7}, {17, 10}, {16, 2}, {11, 5}},
    {{4, 8}, {12, 11}, {19, 14}, {5, 15}, {-1, 0}},
};
const CraftCell shuttle_rows[2][5] = {
    {{24, 0}, {22, 2}, {0, 3}, {3, 4}, {20, 5}},
    {{19, 7}, {17, 8}, {8, 9}, {15, 10}, {5, 11}},
};
const CraftCell oc_rows[2][5] = {
    {{24, 0}, {22, 3}, {0, 5}, {3, 6}, {20, 7}},
    {{19, 10}, {17, 11}, {8, 12}, {12, 8}, {5, 13}},
};

// The number of rows is taken from the table's type, and the function passed in decides which kind
// of craft the system numbers are read for. The steps sx and sy are larger than w and h by the gap
// between icons.
template <int Rows>
void draw_craft_rows(const CraftCell (&rows)[Rows][5], void (*draw)(int, int, int, int, int, int), int left, int top,
                     int w, int h, int sx, int sy)
{
    for (int r = 0; r < Rows; ++r)
        for (int i = 0; i < 5 && rows[r][i].frame >= 0; ++i)
            draw(left + i * sx, top + r * sy, w, h, rows[r][i].frame, rows[r][i].system);
}

// The condition of the craft's display system, 100 when there is no record to read.
template <class Record, int Count> int craft_display_condition(Record (&records)[Count], int k, int system)
{
    // k is a zero-based record index worked out from the fleet slot; one outside the array counts
    // as a sound display, so the page is drawn.
    return k >= 0 && k < Count ? system_condition(&records[k].systems[system]) : 100;
}

} // namespace

// Reads the condition of the display system first, since that decides whether the icons appear at
// all, then centres the grid of the craft flown. Flat drawing and the clip window are both opened
// here, and each exit has to close both.
void draw_systems_status_panel(int x0, int x1, int y0, int y1)
{
    ShipRecord* p = player_object;
    if (!p) return;
    ClipRect saved;
    save_clip_window(saved);
    set_clip_window(x0, y0, x1, y1);
    const int w = scale_x(24), h = scale_y(20);
    // The step from one icon to the next leaves a gap of 2 pixels.
    const int sx = w + 2, sy = h + 2;
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    g2d_begin_flat();
    icon_sheet = icons_bitmap(2);
    // Without a gamer record, or for a player who is in none of the craft below, the display
    // counts as sound.
    int cond = 100;
    if (gamer) {
        if (p->is_command_craft)
            cond = system_condition(&gamer->systems[kCapitalDisplaySystem]);
        else if (p->is_fighter)
            cond = craft_display_condition(gamer->fighters, p->fleet_slot - 1, kFighterDisplaySystem);
        else if (p->is_shuttle)
            cond = craft_display_condition(gamer->shuttles, p->fleet_slot - 17, kShuttleDisplaySystem);
        else if (p->is_other_craft)
            cond = craft_display_condition(gamer->other_craft, p->fleet_slot - 33, kOcDisplaySystem);
    }
    // A failing display flickers; below 10 % it stays dark.
    if (cond < game_rand() % 15 + 10) {
        // The limit is drawn anew on every call and lies between 10 and 24. A condition of 17 is
        // dark for the limits 18 to 24, about 7 frames in 15, and from 24 up it is not dark at
        // all.
        g2d_end_flat();
        restore_clip_window(saved);
        return;
    }
    if (p->is_command_craft) {
        // Half of six columns and four rows. At 640 by 480 an icon is 24 by 20 with steps of 26
        // and 22, so the grid is 154 wide and starts 76 left of the centre.
        const int left = cx - (w + 2 * sx), top = cy - (sy + h);
        for (int r = 0; r < 4; ++r)
            for (int i = 0; i < 6 && capital_rows[r][i].frame >= 0; ++i) {
                const IconCell& cell = capital_rows[r][i];
                draw_system_group_icon(left + i * sx, top + r * sy, w, h, cell.frame, cell.systems, cell.count);
            }
    } else if (p->is_fighter) {
        // Half of five columns and three rows; the shuttle and other craft tables have two rows,
        // hence their smaller upward shift.
        draw_craft_rows(fighter_rows, draw_fighter_system_icon, cx - 2 * sx - sx / 2, cy - h - h / 2, w, h, sx, sy);
    } else if (p->is_shuttle) {
        draw_craft_rows(shuttle_rows, draw_shuttle_system_icon, cx - 2 * sx - sx / 2, cy - h, w, h, sx, sy);
    } else if (p->is_other_craft) {
        draw_craft_rows(oc_rows, draw_oc_system_icon, cx - 2 * sx - sx / 2, cy - h, w, h, sx, sy);
    }
    g2d_end_flat();
    // Static begins well before the flicker does, and is laid over the finished icons.
    if (cond < 90) draw_static_noise(x0, y0, x1, y1);
    restore_clip_window(saved);
}

std::string format_minutes_dhm(int minutes)
{
    // Without this a negative count would put minus signs into the fields.
    minutes = std::max(minutes, 0);
    char text[32];
    // 1565 minutes are 1 day, 2 hours and 5 minutes, shown as 001:02:05. More than 999 days widen
    // the first field and are not cut.
    std::snprintf(text, sizeof text, "%03d:%02d:%02d", minutes / 1440, minutes / 60 % 24, minutes % 60);
    return text;
}

// Keys end and values begin at the column x, three eighths across the panel. The block is ten
// lines high: the heading with a blank line after it, then eight entries.
void draw_mission_status_panel(int x0, int x1, int y0, int y1)
{
    const int lh = scale_y(12);
    const int x = x0 + (x1 - x0) / 2 - (x1 - x0) / 8;
    int y = (y0 + y1 - 10 * lh) / 2;
    const AcmRecord* record = acm_current;
    // In states 0 and 4, or without a record, the theatre and the three times show dashes and the
    // record is not read.
    const bool running = acm_state != 0 && acm_state != 4 && record;
    int start = 0, end = 0, next = 0;
    int start_colour = 8, end_colour = 8, next_colour = 8;
    if (running) {
        start = record->phase1_minutes;
        end = record->phase2_minutes;
        next = record->phase3_minutes;
        // Held at 0 once the awaited minute has passed, so a late change of state does not show a
        // negative time.
        const int remaining = std::max(0, acm_next_minute - game_minutes());
        // A phase still to come keeps this colour and its length from the record. The current
        // phase shows the time remaining in its own colour, and phases already over show 0 in
        // colour 8.
        start_colour = end_colour = next_colour = 95;
        if (acm_state == 1) {
            start_colour = 79;
            start = remaining;
        } else if (acm_state == 2) {
            start_colour = 8;
            end_colour = 79;
            start = 0;
            end = remaining;
        } else if (acm_state == 3) {
            start_colour = end_colour = 8;
            next_colour = 99;
            start = end = 0;
            next = remaining;
        }
    }
    // Writes one key and value and moves y down, so the order of the calls below is the order on
    // the screen.
    const auto line = [&](const char* key, const std::string& value, int colour) {
        draw_text(message_text(key), x, y, kTextRight, 0, 7, false);
        draw_text(value.c_str(), x, y, 0, 0, colour, false);
        y += lh;
    };
    draw_text(message_text("HUD_A_ACM"), x, y, kTextRight, 0, 7, false);
    draw_text(message_text("HUD_STATUS"), x + 3, y, 0, 0, 7, false);
    y += 2 * lh;
    std::string theatre = "--------";
    if (running) {
        const Region* region = region_at(record->region);
        theatre = region_display_name(region ? region->name : nullptr);
    }
    line("HUD_A_THEATRE", theatre, 7);
    // Checks running itself, so the zeros left in start, end and next are not shown as real times.
    const auto time = [&](int minutes) { return running ? format_minutes_dhm(minutes) : std::string("---:--:--"); };
    line("HUD_A_START", time(start), start_colour);
    line("HUD_A_END", time(end), end_colour);
    line("HUD_A_NEXT", time(next), next_colour);
    // The count is narrowed to a signed 16-bit number before it is printed.
    line("HUD_A_VIO", std::to_string(static_cast<std::int16_t>(record_count_30(gamer))), 7);
    line("HUD_A_EXP", std::to_string(gamer ? gamer->experience : 0), 7);
    line("HUD_A_RANK", gamer ? rank_abbreviation() : "", 7);
    line("HUD_A_CAREER", affiliation_name(player_caste), 7);
}
