/*
 * Shows and changes what the selected craft carries: a paged list of stock and loaded counts, the
 * bay gauges, and the craft and drone a shuttle takes along. cargo_list_open builds the page, with
 * the list's zones in layer 3 and the carried craft's buttons in layer 4. Clicks return through
 * the callbacks, which move a unit between gamer's stores and the hold, or open a pop-up, and then
 * redraw what changed. The parts share the craft selection, item_category, item_first and
 * cargo_list_last; an opening with reset sets the last three for a category, and rows and
 * scrolling rely on them.
 */
#include "screens/loadout_cargo.h"

#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "data/item_defs.h"
#include "gfx/gfx_device.h"
#include "screens/computer_helpers.h"
#include "screens/craft_buttons.h"
#include "screens/craft_selection.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/loadout_cargo_list.h"
#include "screens/loadout_navigation.h"
#include "screens/logistix_cargo_page.h"
#include "screens/screen_chrome.h"
#include "screens/screen_popups.h"

#include <algorithm>
#include <cstdio>

// Index of the shown category's last item. At -1 cargo_row_draw has nothing to draw for an
// item_first of 0 or more.
std::int16_t cargo_list_last = -1;

namespace {

// From this item on, craft_cargo_count answers for a shuttle with the stores' count instead of the
// hold's.
constexpr int first_people_kind = 445;
// The largest value of the 16-bit counts. change_hold adds in int, so 32767 + 1 is seen as 32768
// and refused before it is narrowed.
constexpr int count_limit = 32767;
constexpr int cargo_function = 4;
constexpr int not_on_board = 2;
constexpr int drone_choices = 4;
constexpr int special_category = 6;
constexpr std::uint32_t grey = 0xffaaaaaau;
constexpr std::uint32_t dim = 0xff5a5f64u;

// At file scope because its zone still uses the address after cargo_list_open has returned.
ScreenImage category_button; // the shown category's art, borrowed; its zone points at it

void select_no_font()
{
    const int none = -1;
    frontend_font_select(&none);
}

bool selection_on_board()
{
    return craft_replacement_check(craft_selection_kind, craft_selection_index, cargo_function) != not_on_board;
}

// The craft's own count of an item (never the stores' people kinds), or null for a kind without a hold.
std::int16_t* hold_count(int kind, int index, int item)
{
    if (!gamer || !item_kind_valid(item)) return nullptr;
    if (kind == 2 && craft_index_valid(index)) return &gamer->shuttles[index].cargo[item];
    if (kind == 3 && craft_index_valid(index)) return &gamer->other_craft[index].cargo[item];
    return nullptr;
}

// One unit of an item into (+1) or out of (-1) the craft's hold; false when the hold refused it.
bool change_hold(int kind, int index, int item, int change)
{
    // hold_count has no counter for kind 4, so the reserve decides for itself and 0 means it took
    // the change. Callers must have checked gamer, which this line uses untested.
    if (kind == 4) return gamer->add_reserve_items(item, change) == 0;
    std::int16_t* count = hold_count(kind, index, item);
    if (!count || *count + change < 0 || *count + change > count_limit) return false;
    *count = static_cast<std::int16_t>(*count + change);
    return true;
}

// Kind 4 has a single hold and ignores the index. Kind 0, the stores themselves, is refused, so
// nothing is unloaded from the stores into the stores.
bool holds_cargo(int kind, int index)
{
    return kind == 4 || ((kind == 2 || kind == 3) && craft_index_valid(index));
}

ScreenImage borrowed_category_image(int category)
{
    const CategoryImage& c = item_category_buttons[std::clamp(category, 0, ITEM_CATEGORY_COUNT - 1)][1];
    ScreenImage image;
    image.height = c.height;
    image.width = c.width;
    image.texture = c.texture;
    return image;
}

void rule_line(int y, int left, int right)
{
    if (gfx_device) gfx_device->DrawLine2D(float(left), float(y), float(right), float(y), grey);
}

// A line of the bay panel: label, free space in the ratio's colour and the gauge.
void bay_line(int y, const char* label, int free, int capacity)
{
    screen_restore_rect(y, 537, 16, 61);
    select_no_font();
    text_colour(grey);
    text_left_yx(y, 444, label);
    char number[16];
    std::snprintf(number, sizeof number, "%d", free);
    text_colour(ratio_colour(free, capacity));
    text_right_yx(y, 597, number);
    // The gauge shows the free share, not the used one: 30 free of 120 gives 25. Without capacity
    // it is 0, which also avoids dividing by zero.
    const int percent = capacity > 0 ? free * 100 / capacity : 0;
    draw_gauge(loadout_gauge_frame, loadout_gauge_fill, y + 13, midpoint(444, 597) - loadout_gauge_frame.width / 2,
               percent);
}

// The cargo capacity of the selected craft's own hold.
int selection_capacity()
{
    AssetClass* ship = player_asset_record();
    switch (craft_selection_kind) {
    case 2: return asset_cargo_capacity(asset_sc_class(ship, craft_selection_index));
    case 3: return asset_cargo_capacity(asset_oc_class(ship, craft_selection_index));
    case 4: return TRANSPORTER_BAY;
    default: return 0;
    }
}

// A carried craft or drone taken out of every shuttle record that carries it.
void take_out_of_shuttles(int index, bool drone)
{
    for (ShuttleRecord& s : gamer->shuttles) {
        std::uint8_t& carried = drone ? s.carried_drone : s.carried_oc;
        if (carried == index) carried = NOTHING_CARRIED;
    }
}

// Puts a craft or drone (choice from 0) into a shuttle, or with a negative choice takes the
// present one out. Returns the text to show, which may be a refusal, or null when there is nothing
// to report. The record changes after the tests have passed, so a refusal leaves it as it was.
const char* carry(int shuttle, int choice, bool drone)
{
    // Static because the pointer is returned; the next call overwrites the text, so show it before
    // then.
    static char message[96];
    if (!gamer || !craft_index_valid(shuttle)) return nullptr;
    ShuttleRecord& s = gamer->shuttles[shuttle];
    std::uint8_t& carried = drone ? s.carried_drone : s.carried_oc;
    const bool carries = craft_index_valid(carried);
    if (choice < 0) {
        if (!carries) {
            carried = NOTHING_CARRIED;
            return nullptr;
        }
        // Written before the record is cleared, since the text names what was carried. Indexes
        // count from 0 and labels from 1, so drone 0 reads as 1.
        if (drone)
            std::snprintf(message, sizeof message, "DRONE  %d  UNLOADED", carried + 1);
        else
            std::snprintf(message, sizeof message, "%s UNLOADED", asset_name(craft_kind_class(3, carried)).c_str());
        carried = NOTHING_CARRIED;
        return message;
    }
    if (!craft_index_valid(choice)) return nullptr;
    if (!craft_workable(drone ? 5 : 3, choice)) {
        if (drone)
            std::snprintf(message, sizeof message, "DRONE  %d  IS UNAVAILABLE", choice + 1);
        else
            std::snprintf(message, sizeof message, "%s IS UNAVAILABLE", asset_name(craft_kind_class(3, choice)).c_str());
        return message;
    }
    // Space is tested when the place is empty; otherwise the new one takes the place of the one
    // already carried.
    if (!carries && gamer->shuttle_cargo_space(shuttle) < CARRIED_CRAFT_SPACE)
        return "INSUFFICIENT CARGO SPACE AVAILABLE";
    // Keeps a craft in one shuttle at most. It must come before the assignment, or it would clear
    // the entry just made.
    take_out_of_shuttles(choice, drone);
    carried = static_cast<std::uint8_t>(choice);
    if (drone)
        std::snprintf(message, sizeof message, "DRONE  %d  LOADED", choice + 1);
    else
        std::snprintf(message, sizeof message, "%s LOADED", asset_name(craft_kind_class(3, choice)).c_str());
    return message;
}

// The carried craft's or drone's choice pop-up of the selected shuttle at (y, 550): the empty choice,
// then the number buttons 1..count.
void carried_choice(int y, int count, bool drone)
{
    const int shuttle = craft_selection_index;
    if (craft_selection_kind != 2 || !craft_index_valid(shuttle) || !selection_on_board()) return;
    count = std::clamp(count, 0, CRAFT_BUTTON_COUNT);
    const ScreenImage* plain[CRAFT_BUTTON_COUNT + 1];
    const ScreenImage* lit[CRAFT_BUTTON_COUNT + 1];
    plain[0] = &loadout_none_images[0];
    lit[0] = &loadout_none_images[1];
    for (int k = 0; k < count; ++k) {
        plain[k + 1] = &launch_craft_buttons[k][0];
        lit[k + 1] = &launch_craft_buttons[k][1];
    }
    const int choice = loadout_picture_popup(plain, lit, count + 1, y, 550);
    if (choice < 0) return;
    // Picture 0 is the empty choice, so the answer shifts down by one: 0 becomes -1 and unloads, 1
    // becomes craft 0.
    const char* message = drone ? shuttle_carry_drone(shuttle, choice - 1) : shuttle_carry_oc(shuttle, choice - 1);
    if (message) trade_message(message);
    cargo_bay_panel(true, -1);
    shuttle_carried_draw();
}

} // namespace

// Joins the pictures into two vertical strips, plain and lit, as popup_image_selector takes one
// image for each state. The answer is the index of the choice; callers take a negative one as no
// choice.
int loadout_picture_popup(const ScreenImage* const* plain, const ScreenImage* const* lit, int count, int y, int x)
{
    if (count <= 0) return -1;
    int height = 0, width = 0;
    for (int i = 0; i < count; ++i) {
        height = std::max({height, plain[i]->height, lit[i]->height});
        width = std::max({width, plain[i]->width, lit[i]->width});
    }
    // Cells share the tallest picture's height plus one row: heights 20 and 24 give cells of 25,
    // so pictures start at 0, 25, 50 and so on.
    const int cell = height + 1;
    ScreenImage strips[2];
    for (int v = 0; v < 2; ++v) {
        image_create(strips[v], nullptr, cell * count, width);
        for (int i = 0; i < count; ++i) {
            const ScreenImage& source = v == 0 ? *plain[i] : *lit[i];
            if (source.texture >= 0)
                image_copy_into(strips[v], source, 0, 0, source.height, source.width, i * cell, 0, false);
        }
    }
    const int answer =
        popup_image_selector(strips, y, x, count, 0, cell, y - 5, x - 5, y + cell * count + 10, x + width + 10);
    image_free(strips[0]);
    image_free(strips[1]);
    return answer;
}

int craft_cargo_count(int kind, int index, int item)
{
    if (!gamer || !item_kind_valid(item)) return 0;
    switch (kind) {
    case 0: return gamer->item_count(item);
    case 2:
        if (item >= first_people_kind) return gamer->item_count(item);
        return craft_index_valid(index) ? gamer->shuttles[index].cargo[item] : 0;
    case 3: return craft_index_valid(index) ? gamer->other_craft[index].cargo[item] : 0;
    case 4: return gamer->reserve_count(item);
    default: return 0;
    }
}

bool craft_has_cargo()
{
    for (int item = 0; item < CARGO_LIST_ITEMS; ++item)
        if (craft_cargo_count(craft_selection_kind, craft_selection_index, item) != 0) return true;
    return false;
}

int craft_free_space(int kind, int index)
{
    if (!gamer) return 0;
    switch (kind) {
    case 2: return craft_index_valid(index) ? gamer->shuttle_cargo_space(index) : 0;
    case 3: return craft_index_valid(index) ? gamer->oc_cargo_space(index) : 0;
    case 4: return gamer->stores_limit();
    default: return 0;
    }
}

// Moves single units and asks the stores before each one, so what fits is moved and the rest
// stays. If the stores take 3 of 5 units, 2 remain, the result is true, and the next items are
// still tried. False also covers a craft without a hold, so it does not prove that anything moved.
bool craft_unload_all(int kind, int index)
{
    if (!gamer || !holds_cargo(kind, index)) return false;
    bool stayed = false;
    for (int item = 0; item < CARGO_LIST_ITEMS; ++item) {
        for (int count = craft_cargo_count(kind, index, item); count > 0; --count) {
            if (gamer->item_excess(item, 1) != 0) {
                stayed = true;
                break;
            }
            // The hold gives the unit up before the stores gain it, so a refusal here cannot
            // create an extra unit.
            if (!change_hold(kind, index, item, -1)) break;
            gamer->add_items(item, 1);
        }
    }
    return stayed;
}

bool craft_unload_all_selected()
{
    return craft_unload_all(craft_selection_kind, craft_selection_index);
}

// Moves one unit from the stores to the selected craft. The free space must cover the unit's own
// size: 5 free for an item of 6 gives CARGO_NO_SPACE. The stores pay first, which is why a refusal
// by the hold has to be undone.
CargoMove cargo_load_item(int item)
{
    const int kind = craft_selection_kind, index = craft_selection_index;
    if (!gamer || !item_kind_valid(item) || gamer->item_count(item) <= 0) return CARGO_UNCHANGED;
    if (!holds_cargo(kind, index) || craft_free_space(kind, index) < item_component_disp(item)) return CARGO_NO_SPACE;
    if (gamer->add_items(item, -1) != 0) return CARGO_UNCHANGED;
    if (!change_hold(kind, index, item, 1)) {
        // The hold refused it after all: back into the stores.
        gamer->add_items(item, 1);
        return CARGO_NO_SPACE;
    }
    return CARGO_MOVED;
}

CargoMove cargo_unload_item(int item)
{
    const int kind = craft_selection_kind, index = craft_selection_index;
    if (!gamer || !item_kind_valid(item) || !holds_cargo(kind, index)) return CARGO_UNCHANGED;
    // Full stores count as unchanged, so cargo_unload_clicked shows no message for them, unlike a
    // load without space.
    if (gamer->item_excess(item, 1) != 0 || craft_cargo_count(kind, index, item) <= 0) return CARGO_UNCHANGED;
    if (!change_hold(kind, index, item, -1)) return CARGO_UNCHANGED;
    gamer->add_items(item, 1);
    return CARGO_MOVED;
}

const char* cargo_unload_all_message()
{
    // Asked first because craft_unload_all_selected returns false both for an empty hold and for
    // one fully unloaded.
    if (!craft_has_cargo()) return "NO CARGO TO UNLOAD";
    return craft_unload_all_selected() ? "INSUFFICIENT SPACE TO UNLOAD ALL ITEMS" : "ALL ITEMS UNLOADED";
}

const char* shuttle_carry_oc(int shuttle, int craft)
{
    return carry(shuttle, craft, false);
}

const char* shuttle_carry_drone(int shuttle, int drone)
{
    return carry(shuttle, drone, true);
}

// With reset it goes to the category's first item and redraws the headings too; without it the
// scroll position and headings stay, and the rows and buttons are built again.
void cargo_list_open(int category, bool reset)
{
    category = std::clamp(category, 0, CARGO_LIST_CATEGORIES - 1);
    const bool on_board = selection_on_board();
    if (reset) {
        item_category = static_cast<std::int16_t>(category);
        item_first = item_category_starts[category];
        // A category ends just before the next one starts: starts of 40 and 75 give items 40 to
        // 74. The table therefore needs an entry after the last category.
        cargo_list_last = static_cast<std::int16_t>(item_category_starts[category + 1] - 1);
        screen_restore_rect(63, 25, 387, 375);
        select_no_font();
        text_colour(grey);
        text_left_yx(99, 29, "IN STOCK");
        text_left_yx(99, 110, "ITEM");
        text_right_yx(99, 340, craft_label(craft_selection_kind, craft_selection_index));
        rule_line(113, 29, 340);
        rule_line(115, 29, 340);
    } else {
        // Covers 125 to 387, from the first row down to the unload button, so the headings above
        // are left alone.
        screen_restore_rect(125, 25, 262, 375);
    }
    // Layers 3 to 7 go before new zones are added, or old buttons would still answer. This
    // includes layer 4, which shuttle_carried_draw fills again below.
    zones_clear(3, true);
    const ScreenImage& unload_all = loadout_unload_all[craft_has_cargo() ? 1 : 0];
    if (on_board)
        zone_add_image_button(unload_all, 387, 167, 3, 0, cargo_unload_all_clicked);
    else
        image_blit(unload_all, 387, 167, true);
    category_button = borrowed_category_image(category);
    if (HotZone* z = zone_add_image_button(category_button, 63, 167, 3, 0, cargo_category_clicked))
        z->flags = ZONE_HOVER_ACTION;
    // The zone's value is the step that cargo_scroll_clicked adds to item_first, here one page
    // back. On the first page the arrow is just a picture.
    if (item_category_starts[category] < item_first)
        zone_add_image_button(shell_arrows[0][1], 94, 375, 3, -CARGO_LIST_ROWS, cargo_scroll_clicked);
    else
        image_blit(shell_arrows[0][0], 94, 375, true);
    if (item_first + CARGO_LIST_ROWS < cargo_list_last)
        zone_add_image_button(shell_arrows[1][1], 110, 375, 3, CARGO_LIST_ROWS, cargo_scroll_clicked);
    else
        image_blit(shell_arrows[1][0], 110, 375, true);
    for (int r = 0; r < CARGO_LIST_ROWS; ++r) cargo_row_draw(r, false);
    cargo_bay_panel(true, -1);
    shuttle_carried_draw();
}

// With redraw, as after a single move, the two counts are cleared and drawn again and the arrow
// zones are kept; a full draw clears the whole row and adds them. Row 4 lies at 15 * 4 + 125 =
// 185.
void cargo_row_draw(int r, bool redraw)
{
    if (!gamer || cargo_list_last < item_first + r) return;
    const int y = 15 * r + 125;
    const int item = item_first + r;
    const int stock = gamer->item_count(item);
    const int loaded = craft_cargo_count(craft_selection_kind, craft_selection_index, item);
    if (redraw) {
        screen_restore_rect(y, 29, 15, 82);
        screen_restore_rect(y, 280, 15, 61);
    } else {
        screen_restore_rect(y, 29, 15, 352);
    }
    const bool held = stock != 0 || loaded != 0;
    // In this category an item neither in stock nor loaded leaves a blank row; elsewhere it is
    // drawn dim.
    if (!held && item_category == special_category) return;
    select_no_font();
    text_colour(held ? grey : dim);
    char number[16];
    std::snprintf(number, sizeof number, "%d", stock);
    text_right_yx(y, 79, number);
    const ItemDefinition* definition = item_at(item);
    text_left_yx(y, 110, definition ? definition->item_name.c_str() : "");
    std::snprintf(number, sizeof number, "%d", loaded);
    text_right_yx(y, 340, number);
    // Stopping here on a redraw avoids a second pair of zones over the first. The zones carry the
    // row, not the item, so the callbacks add item_first to it.
    if (redraw || !held || !selection_on_board()) return;
    zone_add_image_button(shell_arrows[0][1], y, 343, 3, r, cargo_load_clicked);
    zone_add_image_button(shell_arrows[1][1], y, 360, 3, r, cargo_unload_clicked);
}

// The second argument is ignored. With keep the panel isn't cleared as a whole, since bay_line
// restores the area behind its own number.
void cargo_bay_panel(bool keep, int)
{
    if (!gamer) return;
    if (!keep) screen_restore_rect(185, 444, 265, 154);
    static const char* const labels[4] = {"CARGO BAY 1:", "CARGO BAY 2:", "WEAPON BAY 1:", "WEAPON BAY 2:"};
    int y = 185;
    for (int bay = 0; bay < 4; ++bay) {
        const int capacity = ship_bay_capacity(bay);
        // A bay without capacity takes no line: with just bays 0 and 2 present, they are drawn at
        // 185 and 215.
        if (capacity <= 0) continue;
        bay_line(y, labels[bay], gamer->weapon_pod_capacity(bay), capacity);
        y += 30;
    }
    const int kind = craft_selection_kind, index = craft_selection_index;
    if (!holds_cargo(kind, index)) return;
    char label[48];
    std::snprintf(label, sizeof label, "%s CARGO BAY", craft_short_label(kind, index));
    bay_line(350, label, craft_free_space(kind, index), selection_capacity());
}

void shuttle_carried_draw()
{
    const int k = craft_selection_index;
    if (!gamer || craft_selection_kind != 2 || !craft_index_valid(k)) return;
    ShuttleRecord& s = gamer->shuttles[k];
    // A lost craft or drone is dropped from the record before the buttons are chosen, so the empty
    // picture is shown for it.
    if (craft_index_valid(s.carried_oc) && gamer->other_craft[s.carried_oc].state == CRAFT_LOST) s.carried_oc = NOTHING_CARRIED;
    if (craft_index_valid(s.carried_drone) && gamer->drones[s.carried_drone].state == CRAFT_LOST)
        s.carried_drone = NOTHING_CARRIED;
    // These buttons have their own layer so that a new choice can rebuild them without touching
    // the list's zones in layer 3.
    zones_clear(4, true);
    select_no_font();
    text_colour(grey);
    text_left_yx(105, 444, "CRAFT LOADED:");
    text_left_yx(146, 444, "DRONE LOADED:");
    const bool workable = craft_workable(2, k);
    const struct {
        int y;
        std::uint8_t carried;
        ZoneCallback callback;
    } buttons[2] = {{99, s.carried_oc, shuttle_craft_clicked}, {140, s.carried_drone, shuttle_drone_clicked}};
    for (const auto& b : buttons) {
        const ScreenImage* pair = craft_index_valid(b.carried) ? launch_craft_buttons[b.carried] : loadout_none_images;
        if (!workable) {
            image_blit(pair[0], b.y, 550, true);
        } else if (HotZone* z = zone_add_image_button(pair[1], b.y, 550, 4, 0, b.callback)) {
            z->flags = ZONE_HOVER_ACTION;
        }
    }
}

std::int32_t cargo_scroll_clicked(HotZone* zone)
{
    if (!zone) return 0;
    // No bounds test is made here: cargo_list_open adds an arrow just where there are items in
    // that direction, and item_first moves from the category's start by whole pages.
    item_first = static_cast<std::int16_t>(item_first + zone->value);
    cargo_list_open(item_category, false);
    return 0;
}

std::int32_t cargo_category_clicked(HotZone*)
{
    const ScreenImage* plain[CARGO_LIST_CATEGORIES];
    const ScreenImage* lit[CARGO_LIST_CATEGORIES];
    ScreenImage art[CARGO_LIST_CATEGORIES][2];
    for (int c = 0; c < CARGO_LIST_CATEGORIES; ++c) {
        for (int v = 0; v < 2; ++v) {
            const CategoryImage& source = item_category_buttons[c][v];
            art[c][v].height = source.height;
            art[c][v].width = source.width;
            art[c][v].texture = source.texture;
        }
        plain[c] = &art[c][0];
        lit[c] = &art[c][1];
    }
    const int choice = loadout_picture_popup(plain, lit, CARGO_LIST_CATEGORIES, 63, 167);
    // Picking the category already shown does nothing, which keeps the scroll position.
    if (choice >= 0 && choice != item_category) cargo_list_open(choice, true);
    return 0;
}

std::int32_t cargo_load_clicked(HotZone* zone)
{
    if (!zone) return 0;
    const int item = item_first + zone->value;
    switch (cargo_load_item(item)) {
    case CARGO_NO_SPACE: trade_message(CARGO_NO_SPACE_MESSAGE); break;
    case CARGO_MOVED:
        // One move changes this row's two counts and the bay figures, so the list and its zones
        // can stay.
        cargo_row_draw(zone->value, true);
        cargo_bay_panel(true, item);
        break;
    default: break;
    }
    return 0;
}

std::int32_t cargo_unload_clicked(HotZone* zone)
{
    if (!zone) return 0;
    const int item = item_first + zone->value;
    if (cargo_unload_item(item) != CARGO_MOVED) return 0;
    cargo_row_draw(zone->value, true);
    cargo_bay_panel(true, item);
    return 0;
}

std::int32_t cargo_unload_all_clicked(HotZone*)
{
    // Read before unloading, because afterwards the hold may be empty. The list is reopened to
    // show the new counts and the right unload button.
    const bool had_cargo = craft_has_cargo();
    trade_message(cargo_unload_all_message());
    if (had_cargo) cargo_list_open(item_category, false);
    return 0;
}

std::int32_t shuttle_craft_clicked(HotZone*)
{
    // 99 is the row of this button in shuttle_carried_draw, so the pop-up opens at the button; the
    // drone's uses 140 likewise.
    carried_choice(99, craft_count_of_type(3), false);
    return 0;
}

std::int32_t shuttle_drone_clicked(HotZone*)
{
    carried_choice(140, drone_choices, true);
    return 0;
}
