/*
 * Builds and draws the paged list of a craft's systems, and handles clicks on its rows, scroll
 * arrows and radiation clean-up line. system_list_view decides the content, draw_system_list turns
 * it into text and layer 3 zones, and the callbacks change the page or selection held in the three
 * globals before drawing again. draw_system_list does not clear layer 3 itself, so the scroll
 * callback and the minute hook do so first. A selected row also drives the detail panel through
 * draw_system_detail.
 */
#include "screens/logistix_system_list.h"

#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "data/item_defs.h"
#include "data/system_defs.h"
#include "gfx/gfx_device.h"
#include "screens/craft_selection.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/logistix_craft_page.h"
#include "screens/logistix_system_detail.h"
#include "screens/screen_chrome.h"
#include "screens/screen_loop.h"

#include <cstdio>

std::int32_t system_list_page = 0;
// The row is the system's offset in the craft's range, the line its place on screen. They differ
// once a system is left out of the list, so both are kept and both are reset to -1 together.
std::int32_t selected_system_row = -1;
std::int32_t selected_system_line = -1;

namespace {

constexpr int chief_engineer = 1;
constexpr int report_radiation_cleared = 435;
constexpr std::uint32_t offer_red = 0xffaa0000u;
constexpr std::uint32_t black = 0xff000000u;

int ship_fighter_count()
{
    return gamer ? asset_fc_count(gamer->ship_asset()) : 0;
}

// An FC BAY beyond the fighters of the ship's class is left out of the list.
bool unused_fighter_bay(int number, int fighters)
{
    // Systems 34 to 49 are the bays. For a class with 4 fighters 34 to 37 are listed and 38 to 49
    // are not, since 38 - 34 = 4.
    return number >= 34 && number <= 49 && number - 34 >= fighters;
}

int row_y(int line)
{
    return 75 + 17 * line;
}

std::string absent_text(int kind, int index)
{
    std::string text = craft_label(kind, index);
    if (craft_is_deployed(kind, index)) text += "  - DEPLOYED";
    if (craft_is_destroyed(kind, index)) text += "  - DESTROYED";
    return text;
}

void draw_absent(const std::string& text)
{
    clear_detail_panel();
    text_colour(offer_red);
    text_centre_yx(280, 172, text.c_str());
}

ShipSystem* row_record(int row)
{
    return craft_system_record(craft_selection_kind, craft_selection_index, row);
}

} // namespace

// Only for kind 0, where the index is the deck number; other kinds give false.
bool deck_high_radiation(int kind, int deck)
{
    return kind == 0 && gamer && gamer->deck_contaminated(deck);
}

// Writes the system's name into `out`, and for the four systems with an upgrade list adds the
// fitted variant in brackets. A row without a definition gets a placeholder text, and an unknown
// item leaves the brackets empty.
void system_row_text(int kind, int index, int row, std::string& out)
{
    const int def = craft_system_def(kind, index, row);
    if (def == -1) {
        out = "absent detail";
        return;
    }
    out = std::string(system_display_name(def));
    int list = -1;
    switch (def) {
    case 51:
        list = 0;
        break; // N/REACTOR
    case 52:
        list = 1;
        break; // ENGINE
    case 63:
        list = 2;
        break; // HULL/ARMOR
    case 64:
        list = 3;
        break; // SHIELD
    default:
        return;
    }
    const int item = asset_upgrade_item(gamer ? gamer->ship_asset() : nullptr, list, gamer ? gamer->upgrades[list] : 0);
    const ItemDefinition* d = item_at(item);
    out += " [";
    out += d ? d->item_name : std::string();
    out += "]";
}

// Gathers one page without drawing. An absent craft gives only its text, and a craft without a
// system range gives a view with no rows.
SystemListView system_list_view(int kind, int index, int page)
{
    SystemListView v;
    if (!craft_is_present(kind, index)) {
        v.present = false;
        v.absent_text = absent_text(kind, index);
        return v;
    }
    int first = 0, last = -1;
    if (!system_range(kind, index, first, last)) return v;
    const int fighters = ship_fighter_count();

    // Skip the earlier pages; a system the class lacks still counts here.
    int n = first;
    for (int counted = 0; n <= last && counted < page * SYSTEM_LIST_LINES; ++n)
        if (!unused_fighter_bay(n, fighters)) ++counted;

    // Takes the system's absolute number and turns it into the offset craft_system_def expects.
    auto listed = [&](int system) {
        const int def = craft_system_def(kind, index, system - first);
        return def != -1 && !unused_fighter_bay(def, fighters);
    };
    for (; n <= last && static_cast<int>(v.rows.size()) < SYSTEM_LIST_LINES; ++n) {
        if (!listed(n)) continue;
        SystemListRow row;
        row.offset = n - first;
        row.line = static_cast<int>(v.rows.size());
        row.system = n;
        system_row_text(kind, index, row.offset, row.text);
        const ShipSystem* s = craft_system_record(kind, index, row.offset);
        row.condition = s ? s->condition : 0;
        row.colour = s ? system_list_colour(s->state, s->condition) : 0;
        v.rows.push_back(std::move(row));
    }
    v.up = page > 0;
    // Looks past the page for one more system that would be listed, so the down arrow does not
    // lead to a page made up only of left-out systems.
    for (int m = n; m <= last && !v.down; ++m) v.down = listed(m);

    if (deck_high_radiation(kind, index) && gamer &&
        (gamer->item_count(RADIATION_CLEANUP_ITEM) > 0 ||
         (friendly_base_service() && gamer->market_count(RADIATION_CLEANUP_ITEM) > 0)))
        v.cleanup_deck = index;
    return v;
}

CleanUpResult clean_up_radiation(int deck)
{
    CleanUpResult r;
    // Decks run from 0 to 3, and the number indexes decon_jobs below; anything else returns before
    // an item is spent.
    if (!gamer || deck < 0 || deck > 3) return r;
    r.from_market = friendly_base_service();
    if (r.from_market)
        gamer->add_market_count(RADIATION_CLEANUP_ITEM, -1);
    else
        gamer->add_items(RADIATION_CLEANUP_ITEM, -1);
    gamer->decon_jobs[deck] = 0;
    gamer->clear_deck_corridor(deck);
    // The report needs the chief engineer on station, and the checklist entry added with it keeps
    // later clean-ups from queuing it again.
    if (is_on_station(gamer->crew_member(chief_engineer)) && !gamer->checklist_has(report_radiation_cleared, 0, 0)) {
        gamer->queue_crew_report(chief_engineer, report_radiation_cleared);
        gamer->checklist_add(report_radiation_cleared, 0, 0);
    }
    return r;
}

void draw_system_list()
{
    screen_restore_rect(60, 330, 355, 310);
    const int kind = craft_selection_kind, index = craft_selection_index;
    const SystemListView v = system_list_view(kind, index, system_list_page);
    if (!v.present) {
        draw_absent(v.absent_text);
        return;
    }
    for (const SystemListRow& row : v.rows) {
        const int y = row_y(row.line);
        char percent[16];
        std::snprintf(percent, sizeof percent, "%d%%", row.condition);
        text_colour(row.colour);
        text_left_yx(y + 1, 331, row.text.c_str());
        text_right_yx(y + 1, 601, percent);
        HotZone* zone = zone_add_rect(y, 330, y + 13, 602, 3, row.offset, system_row_clicked);
        // The click needs both numbers: the zone's value carries the offset, the tag the line, so
        // that the right row can be highlighted.
        if (zone) zone->tag = row.line;
    }
    if (v.up) zone_add_image_button(shell_arrows[0][1], 381, 603, 3, -1, system_list_scroll_clicked);
    if (v.down) zone_add_image_button(shell_arrows[1][1], 396, 603, 3, 1, system_list_scroll_clicked);
    if (v.cleanup_deck >= 0) {
        // The clean-up line goes directly under the last row, so its place moves with the number
        // of rows.
        const int y = row_y(static_cast<int>(v.rows.size()));
        text_colour(offer_red);
        zone_add_text_left(y, 350, "CLEAN UP RADIATION", 3, v.cleanup_deck, clean_up_radiation_clicked);
        zone_add_image_button(shell_arrows[3][1], y, 330, 3, v.cleanup_deck, clean_up_radiation_clicked);
    }
}

// Draws one row again in place, as a bar in the row's colour or as plain text on the restored
// background. A row of -1 means no selection and draws nothing, so callers need not test for it.
void draw_system_row(int row, int line, bool highlighted)
{
    if (row == -1) return;
    const ShipSystem* s = row_record(row);
    if (!s) return;
    const int y = row_y(line);
    std::string text;
    system_row_text(craft_selection_kind, craft_selection_index, row, text);
    char percent[16];
    std::snprintf(percent, sizeof percent, "%d%%", static_cast<int>(s->condition));
    const std::uint32_t colour = system_list_colour(s->state, s->condition);
    if (highlighted) {
        if (gfx_device) {
            gfx_device->FlushText();
            gfx_device->FillRect(330, y - 2, 602, y + 12, colour);
        }
        text_colour(black);
        text_background(black);
        text_left_yx(y, 331, text.c_str());
        text_right_yx(y, 600, percent);
        text_background(0);
    } else {
        // Covers the same width as the bar, 330 + 272 = 602, and is 15 high against the bar's 14,
        // so no edge of the highlight stays behind.
        screen_restore_rect(y - 2, 330, 15, 272);
        text_colour(colour);
        text_left_yx(y, 331, text.c_str());
        text_right_yx(y, 600, percent);
    }
}

std::int32_t system_row_clicked(HotZone* zone)
{
    // Set before the early return, because draw_repair_schedule takes the hook off and a click on
    // the row already selected must bring it back too.
    minute_hook = system_list_minute_hook;
    if (!zone || zone->value == selected_system_row) return 0;
    // The old row is drawn plain while the globals still point to it; after the assignment below
    // its place would be lost.
    draw_system_row(selected_system_row, selected_system_line, false);
    // The back button sends -1, which leaves the selection as it is and only draws the row and its
    // detail again.
    if (zone->value >= 0) {
        selected_system_row = zone->value;
        selected_system_line = zone->tag;
    }
    draw_system_row(selected_system_row, selected_system_line, true);
    draw_system_detail(selected_system(), 0);
    return 0;
}

std::int32_t system_list_scroll_clicked(HotZone* zone)
{
    zones_clear(3, true);
    clear_detail_panel();
    // The selection is dropped because its line belongs to the page being left.
    selected_system_row = selected_system_line = -1;
    system_list_page += (zone && zone->value >= 1) ? 1 : -1;
    draw_system_list();
    return 0;
}

std::int32_t clean_up_radiation_clicked(HotZone* zone)
{
    if (!zone) return 0;
    clean_up_radiation(zone->value);
    craft_selected(nullptr);
    screen_status_line(450, 470);
    return 0;
}

// Draws the list anew with current conditions. That wipes the highlight, so the selected row and
// its detail panel are drawn again after the list, not before.
void system_list_minute_hook()
{
    const int kind = craft_selection_kind, index = craft_selection_index;
    if (!craft_is_present(kind, index)) {
        draw_absent(absent_text(kind, index));
        return;
    }
    zones_clear(3, true);
    draw_system_list();
    if (selected_system_row >= 0) {
        draw_system_row(selected_system_row, selected_system_line, true);
        draw_system_detail(selected_system(), 0);
    }
}
