/*
 * Shows and edits the ordnance in the slots of the selected craft, moving single items between the
 * stores and the slots. Opening a list fixes its item range; drawing it counts the slots into one
 * counter per item kind, then builds each row from its counter and the stock. A row's arrows carry
 * the row number, which a click adds to the shared item_first to find the item. After a load or
 * unload the slots must be counted again before rows are redrawn, because rows read the counters
 * and not the slots.
 */
#include "screens/loadout_ordnance.h"

#include "crew/gamer.h"
#include "data/item_defs.h"
#include "gfx/gfx_device.h"
#include "screens/computer_helpers.h"
#include "screens/craft_selection.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/loadout_navigation.h"
#include "screens/logistix_cargo_page.h"
#include "screens/screen_chrome.h"
#include "screens/screen_loop.h"

#include <algorithm>
#include <cstdio>

// The range is empty until a list is opened: with item_first at 0, last at -1 gives -1 - 0 + 1 = 0
// rows.
std::int16_t ordnance_first = 0;
std::int16_t ordnance_last = -1;
std::int32_t ordnance_list_kind = 0;
// The widest range below, 257 to 282, needs 26 of the 30 counters. Items past the counters of a
// wider range would show 0 loaded.
std::int16_t ordnance_loaded_counts[ORDNANCE_COUNTERS] = {};
std::int32_t ordnance_changed_item = -1;

namespace {

constexpr std::uint32_t kGrey = 0xffaaaaaau;
constexpr std::uint32_t kDim = 0xff5a5f64u;
constexpr int probe_deployed = 10;
constexpr int list_top = 75, list_left = 23, list_right = 340;
constexpr int panel_top = 185, panel_left = 444, panel_right = 597;

// Both ends are inclusive, so 257 to 277 is 21 kinds, one more than a page of 20 rows holds.
struct ItemSpan {
    int first, last;
};
constexpr ItemSpan capital_weapons{257, 282}, fighter_weapons{257, 277}, oc_weapons{283, 283}, probes{196, 198},
    mines{287, 288};

void select_font_none()
{
    const int none = -1;
    frontend_font_select(&none);
}

// The slots of the selection and how many there are; null for a craft index outside the records.
std::int16_t* slots_of(int kind, int b, int& count)
{
    count = 0;
    if (!gamer) return nullptr;
    if (kind == 0) {
        // The 20, 10 and 10 here are repeated as totals in ordnance_slot_line; change both
        // together or the slot gauge goes wrong.
        switch (b) {
        case 0: count = 20; return gamer->weapon_slot_item;
        case 1: count = 10; return gamer->probe_item;
        case 2: count = 10; return gamer->mine_bay;
        default: return nullptr;
        }
    }
    if (b < 0 || b >= CRAFT_RECORD_COUNT) return nullptr;
    count = 10;
    return kind == 1 ? gamer->fighters[b].stores : gamer->other_craft[b].gun_ammo;
}

// A slot written as the record wants it: the capital ship's through its setters.
void set_slot(int kind, int b, int slot, int item)
{
    if (kind == 0) {
        switch (b) {
        case 0: gamer->set_weapon_slot_item(slot, item); break;
        case 1: gamer->set_probe_item(slot, item); break;
        default: gamer->set_mine_bay_entry(slot, item); break;
        }
        return;
    }
    int count = 0;
    // Craft records are written directly, so the slot is checked against the count here; a craft
    // index out of range gives null and nothing is written.
    if (std::int16_t* slots = slots_of(kind, b, count); slots && slot >= 0 && slot < count)
        slots[slot] = static_cast<std::int16_t>(item);
}

// A deployed probe keeps its item in its slot, so the item number alone does not tell whether it
// can be unloaded. Both unload functions ask here first.
bool deployed_probe(int kind, int b, int slot)
{
    return kind == 0 && b == 1 && gamer->probe_state[slot] == probe_deployed;
}

bool stores_unlimited()
{
    return gamer && gamer->unlimited_stores != 0;
}

int selection_kind()
{
    return craft_selection_kind;
}

// Rows are drawn with workable false because the arrow zones from the list draw still stand;
// passing true would add a second pair. The row changed before is drawn as well; if a scroll took
// it off the page, its offset is out of range and ordnance_row_draw ignores it.
void redraw_changed_rows(int item)
{
    if (ordnance_changed_item >= 0) ordnance_row_draw(ordnance_changed_item - item_first, false);
    ordnance_row_draw(item - item_first, false);
    ordnance_changed_item = item;
}

} // namespace

// The result is the `b` that the slot functions expect: with the mines open on the capital ship it
// is 2, with fighter 5 selected it is 5. For the capital ship it is right only once
// ordnance_list_kind has been set.
int ordnance_slot_owner()
{
    return craft_selection_kind == 0 ? ordnance_list_kind : craft_selection_index;
}

void ordnance_list_open(int list)
{
    ItemSpan span = list == 1 ? probes : mines;
    if (list != 1 && list != 2)
        span = craft_selection_kind == 0 ? capital_weapons : craft_selection_kind == 1 ? fighter_weapons : oc_weapons;
    // The list and its range are set before the draw, since the count subtracts ordnance_first and
    // the capital ship's slots are chosen by ordnance_list_kind.
    ordnance_list_kind = list;
    ordnance_first = static_cast<std::int16_t>(span.first);
    ordnance_last = static_cast<std::int16_t>(span.last);
    item_first = ordnance_first;
    // Forgets the row changed in the list shown before, whose item may lie in another range.
    ordnance_changed_item = -1;
    ordnance_list_draw(true);
}

void ordnance_list_draw(bool header)
{
    if (header) {
        const char* title = ordnance_list_kind == 1 ? "PROBES" : ordnance_list_kind == 2 ? "MINES" : "WEAPONS";
        screen_restore_rect(list_top, list_left, 355, 378);
        select_font_none();
        text_colour(kGrey);
        text_left("IN STOCK", list_top, list_left);
        text_left(title, list_top, 110);
        text_right("LOADED", list_top, list_right);
        if (gfx_device)
            for (float y : {89.0f, 91.0f}) gfx_device->DrawLine2D(float(list_left), y, float(list_right), y, kGrey);
    }
    zones_clear(4, true);
    // The count comes before the rows, which take their LOADED figure from it.
    ordnance_count_loaded(selection_kind(), ordnance_slot_owner());
    const bool workable = craft_is_available(craft_selection_kind, craft_selection_index);
    // The last page may be short: for 257 to 282 the first page has 20 rows, and after a scroll to
    // 277 it has 282 - 277 + 1 = 6.
    const int rows = std::min(ordnance_last - item_first + 1, ORDNANCE_ROWS);
    for (int r = 0; r < rows; ++r) ordnance_row_draw(r, workable);
    if (ordnance_first < item_first)
        zone_add_image_button(shell_arrows[0][1], 100, 385, 4, -1, ordnance_scroll_clicked);
    else
        image_blit(shell_arrows[0][0], 100, 385, true);
    // No further page exists when the range ends inside this one; then only a picture is drawn,
    // with no zone, so the scroll cannot run past the range.
    if (ordnance_last < item_first + ORDNANCE_ROWS)
        image_blit(shell_arrows[1][0], 120, 385, true);
    else
        zone_add_image_button(shell_arrows[1][1], 120, 385, 4, 1, ordnance_scroll_clicked);
}

OrdnanceRow ordnance_row_view(int item, bool workable)
{
    OrdnanceRow row;
    row.item = item;
    // Item 260 in a list that starts at 257 uses counter 3.
    const int counter = item - ordnance_first;
    row.loaded = counter >= 0 && counter < ORDNANCE_COUNTERS ? ordnance_loaded_counts[counter] : 0;
    int stock = 0;
    // An unlimited stock counts as 1 here only so that the row is lit and keeps its arrows.
    if (stores_unlimited()) {
        row.stock = "UNLIMITED";
        stock = 1;
    } else {
        stock = gamer ? gamer->item_count(item) : 0;
        row.stock = " " + std::to_string(stock);
    }
    const ItemDefinition* definition = item_at(item);
    row.name = definition ? definition->item_name : "";
    // A kind that is out of stock but loaded keeps its arrows, so that it can still be unloaded.
    const bool any = stock != 0 || row.loaded != 0;
    row.colour = any ? kGrey : kDim;
    row.arrows = any && workable;
    return row;
}

void ordnance_row_draw(int r, bool workable)
{
    if (r < 0 || r >= ORDNANCE_ROWS || ordnance_last - item_first < r) return;
    const int y = 15 * r + 100;
    // The restored strip is 318 wide from x 23 and ends at 341, short of the arrows at 343 and
    // 360, which therefore survive a redraw without buttons.
    screen_restore_rect(y - 2, list_left, 17, 318);
    const OrdnanceRow row = ordnance_row_view(item_first + r, workable);
    select_font_none();
    text_colour(row.colour);
    text_left(row.stock.c_str(), y, list_left);
    text_right((" " + std::to_string(row.loaded)).c_str(), y, list_right);
    text_left(row.name.c_str(), y, 110);
    if (!row.arrows) return;
    zone_add_image_button(shell_arrows[0][1], y - 1, 343, 5, r, ordnance_load_clicked);
    zone_add_image_button(shell_arrows[1][1], y - 1, 360, 5, r, ordnance_unload_clicked);
}

void ordnance_count_loaded(int kind, int b)
{
    // Cleared first, because the loop only adds. When slots_of gives null the count is 0, so the
    // loop does not run and all counters stay 0.
    std::fill(std::begin(ordnance_loaded_counts), std::end(ordnance_loaded_counts), std::int16_t(0));
    int count = 0;
    const std::int16_t* slots = slots_of(kind, b, count);
    for (int i = 0; i < count; ++i) {
        const int counter = slots[i] - ordnance_first;
        if (slots[i] != EMPTY_ITEM && counter >= 0 && counter < ORDNANCE_COUNTERS) ++ordnance_loaded_counts[counter];
    }
}

int ordnance_free_slot(int kind, int b)
{
    int count = 0;
    const std::int16_t* slots = slots_of(kind, b, count);
    for (int i = 0; i < count; ++i)
        if (slots[i] == EMPTY_ITEM) return i;
    return -1;
}

void ordnance_load_slot(int kind, int b, int slot, int item)
{
    // The -1 of ordnance_free_slot ends here too, so a full craft costs the stores nothing.
    if (slot < 0 || !gamer || gamer->item_count(item) == 0) return;
    if (!stores_unlimited()) gamer->add_items(item, -1);
    set_slot(kind, b, slot, item);
}

// Only a lack of slots is reported. Null also comes back when the stores had none, so it does not
// prove that something was loaded.
const char* ordnance_load_item(int kind, int b, int item)
{
    const int slot = ordnance_free_slot(kind, b);
    if (slot < 0) return "INSUFFICIENT BAY SPACE";
    ordnance_load_slot(kind, b, slot, item);
    return nullptr;
}

int ordnance_unload_item(int kind, int b, int item)
{
    int count = 0;
    const std::int16_t* slots = slots_of(kind, b, count);
    // A deployed probe is out of the ship: the search goes on to a slot that still holds one.
    for (int i = 0; i < count; ++i)
        if (slots[i] == item && !deployed_probe(kind, b, i)) return ordnance_unload_slot(kind, b, i);
    trade_message("NOTHING TO UNLOAD");
    return 0;
}

int ordnance_unload_slot(int kind, int b, int slot)
{
    int count = 0;
    const std::int16_t* slots = slots_of(kind, b, count);
    if (!slots || slot < 0 || slot >= count || deployed_probe(kind, b, slot)) return EMPTY_ITEM;
    const int item = slots[slot];
    if (item != EMPTY_ITEM && !stores_unlimited() && gamer->add_items(item, 1) > 0) return item;
    set_slot(kind, b, slot, EMPTY_ITEM);
    return item;
}

// A craft index outside the records gives 0, the same as a full craft.
int ordnance_free_slots(int kind, int b)
{
    int count = 0, free = 0;
    const std::int16_t* slots = slots_of(kind, b, count);
    for (int i = 0; i < count; ++i)
        if (slots[i] == EMPTY_ITEM) ++free;
    return free;
}

OrdnanceSlotLine ordnance_slot_line()
{
    OrdnanceSlotLine line;
    const int kind = craft_selection_kind;
    line.total = kind == 0 && ordnance_list_kind == 0 ? 20 : 10;
    line.free = ordnance_free_slots(kind, ordnance_slot_owner());
    char label[48];
    if (kind == 0) {
        const char* what = ordnance_list_kind == 1 ? "PROBE" : ordnance_list_kind == 2 ? "MINE" : "WEAPON";
        std::snprintf(label, sizeof label, "CC %s SLOTS", what);
    } else {
        std::snprintf(label, sizeof label, "%s WEAPON SLOTS", craft_short_label(kind, craft_selection_index));
    }
    line.label = label;
    return line;
}

void ordnance_bay_panel(bool keep, int)
{
    if (!keep) screen_restore_rect(panel_top, panel_left, 265, 154);
    select_font_none();
    const int gauge_x = midpoint(panel_left, panel_right) - loadout_gauge_frame.width / 2;
    char number[16];
    int y = panel_top;
    for (int bay = 2; bay <= 3; ++bay) {
        const int capacity = ship_bay_capacity(bay);
        // A bay the class lacks takes no line, so the next bay moves up into its place; the test
        // also keeps the gauge's division below from dividing by zero.
        if (capacity == 0) continue;
        const int free = gamer->weapon_pod_capacity(bay);
        screen_restore_rect(y, 537, 16, 61);
        text_colour(kGrey);
        text_left(bay == 2 ? "WEAPON BAY 1:" : "WEAPON BAY 2:", y, panel_left);
        std::snprintf(number, sizeof number, "%d", free);
        text_colour(ratio_colour(free, capacity));
        text_right(number, y, panel_right);
        // The gauge takes whole percent: 7 free of 20 gives 35.
        draw_gauge(loadout_gauge_frame, loadout_gauge_fill, y + 13, gauge_x, free * 100 / capacity);
        y += 30;
    }
    const OrdnanceSlotLine line = ordnance_slot_line();
    constexpr int slots_y = 350;
    // The number is drawn again after every load: its area first, so that no digit stays behind.
    screen_restore_rect(slots_y, 537, 16, 61);
    text_colour(kGrey);
    std::snprintf(number, sizeof number, "%d", line.free);
    // The label keeps clear of the number at the panel's right edge.
    const int room = panel_right - text_width(number) - 6 - panel_left;
    text_left(text_cut_to_width(line.label.c_str(), room).c_str(), slots_y, panel_left);
    text_colour(ratio_colour(line.free, line.total));
    text_right(number, slots_y, panel_right);
    draw_gauge(loadout_gauge_frame, loadout_gauge_fill, slots_y + 13, gauge_x, line.free * 100 / line.total);
}

std::int32_t ordnance_load_clicked(HotZone* zone)
{
    // The callback also runs without a button held, and then it must not load anything.
    if (!zone || ui_buttons == 0) return 0;
    const int item = item_first + zone->value;
    if (const char* refusal = ordnance_load_item(craft_selection_kind, ordnance_slot_owner(), item)) {
        trade_message(refusal);
        return 0;
    }
    // The order matters: the recount feeds the rows, and the panel reads the slots and bays after
    // the load.
    ordnance_count_loaded(craft_selection_kind, ordnance_slot_owner());
    redraw_changed_rows(item);
    ordnance_bay_panel(true, -1);
    return 0;
}

std::int32_t ordnance_unload_clicked(HotZone* zone)
{
    if (!zone || ui_buttons == 0) return 0;
    const int item = ordnance_unload_item(craft_selection_kind, ordnance_slot_owner(), item_first + zone->value);
    // 0 means that nothing was taken out and the player has already been told, so nothing needs
    // redrawing.
    if (item == 0) return 0;
    ordnance_count_loaded(craft_selection_kind, ordnance_slot_owner());
    redraw_changed_rows(item);
    ordnance_bay_panel(true, -1);
    return 0;
}

std::int32_t ordnance_scroll_clicked(HotZone* zone)
{
    if (!zone) return 0;
    // The zone's value is -1 or 1, a page each way: 257 becomes 277. No range check is needed here
    // because the list draw only sets an arrow where a page exists.
    item_first = static_cast<std::int16_t>(item_first + ORDNANCE_ROWS * zone->value);
    ordnance_list_draw(true);
    return 0;
}
