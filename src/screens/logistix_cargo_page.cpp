/*
 * Runs two pages on one item list: the cargo page, which moves items between the ship's stores and
 * the cargo pod, and the weapon page, which fills the ten weapon slots of a fighter or other
 * craft. weapon_loading_mode tells the shared functions which page is open, and player_state()
 * which craft's holds they count. run_page sets the mode, draws the page and hands over to the
 * screen loop; from then on the zone callbacks change the shared selection (item_category,
 * item_first, selected_item, transfer_quantity) or the gamer's records and redraw what changed.
 * The functions without drawing hold the rules, and the callbacks call them before they paint.
 */
#include "screens/logistix_cargo_page.h"

#include "crew/gamer.h"
#include "data/item_defs.h"
#include "screens/computer_helpers.h"
#include "screens/craft_selection.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/logistix_screen.h"
#include "screens/screen_chrome.h"
#include "screens/screen_image.h"
#include "screens/screen_loop.h"
#include "screens/screen_popups.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

// Category k covers the items from entry k up to one before entry k + 1, so category 2 is 83 to
// 94. The extra last entry closes the last category.
const std::int16_t item_category_starts[ITEM_CATEGORIES + 1] = {0, 42, 83, 95, 257, 416, 435, 445, 461};
const char* const special_item_names[SPECIAL_ITEM_COUNT] = {
    "HYPERION SUBSPACE DEVICE",   "TACYON ANAGRAM SHIELD", "TRANS-MATRIX CLOAKING DEVICE",
    "R.A.N.D.O.M. WEAPON",        "R.A.N.D.O.M. DECODER",  "KARANIAN MACH IV REACTOR",
    "ENHANCED NAVIGATION MODULE", "CELESTIAL ORB",         "J.A.C.",
    "PHASED ARRAY IOD",
};

std::int16_t item_category = 0;
// The item on the list's top row. It is an item index and not a row number, so it must move
// whenever the category does.
std::int16_t item_first = 0;
std::int32_t selected_item = 0;
// On the weapon page, the count of the selected item aboard the craft; on the cargo page, the
// amount of it in the pod. select_cargo_item sets it and the arrows then keep it in step.
std::int32_t transfer_quantity = 0;
std::uint8_t weapon_loading_mode = 0;

namespace {

constexpr int special_category = 6;
constexpr int drone_deployed = 10;
constexpr int craft_destroyed = 3;
constexpr int no_drone = 99;
constexpr int drone_space = 1000;

constexpr std::uint32_t grey = 0xffaaaaaau;
constexpr std::uint32_t dim = 0xff5a5f64u;

ScreenImage pod_images[4];   // "lxrb%d.bmp"
ScreenImage gauge_frame;     // "slider05.bmp"
ScreenImage gauge_fill;      // "slider06.bmp"
ScreenImage category_button; // the current category's art, borrowed; its zone points at it

// Callers index the craft records with this, so they must test for -1 first; a missing gamer and
// an index out of range both give it.
int craft_index()
{
    const int k = gamer ? gamer->player_craft_index : -1;
    return k >= 0 && k < CRAFT_RECORD_COUNT ? k : -1;
}

int slots_holding(const std::int16_t (&slots)[10], int item)
{
    int n = 0;
    for (std::int16_t s : slots)
        if (s == item) ++n;
    return n;
}

int occupied_slots(const std::int16_t (&slots)[10])
{
    int n = 0;
    for (std::int16_t s : slots)
        if (s != EMPTY_ITEM) ++n;
    return n;
}

// The drone a shuttle carries while it is aboard and whole, else null.
const DroneRecord* carried_drone(int k)
{
    const int d = gamer->shuttles[k].carried_drone;
    // The range is tested before d is used as an index; 99 stands for no drone.
    if (d == no_drone || d < 0 || d >= CRAFT_RECORD_COUNT) return nullptr;
    const DroneRecord& drone = gamer->drones[d];
    return drone.state == drone_deployed || drone.state == craft_destroyed ? nullptr : &drone;
}

bool aboard_capital_ship()
{
    return player_state() == 0;
}

// One past the last item, so the empty range 0 to -1 ends at 0.
int range_end(const ItemRange& r)
{
    return r.last + 1;
}

void load_images()
{
    load_item_category_buttons();
    char name[32];
    for (int i = 0; i < 4; ++i) {
        // Each image is freed before it is loaded again, so a second call does not leave the
        // earlier one behind.
        image_free(pod_images[i]);
        std::snprintf(name, sizeof name, "lxrb%d.bmp", i);
        image_load(name, pod_images[i]);
    }
    image_free(gauge_frame);
    image_free(gauge_fill);
    image_load("slider05.bmp", gauge_frame);
    image_load("slider06.bmp", gauge_fill);
}

void free_images()
{
    free_item_category_buttons();
    for (ScreenImage& image : pod_images) image_free(image);
    image_free(gauge_frame);
    image_free(gauge_fill);
}

ScreenImage category_image(int category, int variant)
{
    const CategoryImage& c = item_category_buttons[category][variant];
    ScreenImage image;
    image.height = c.height;
    image.width = c.width;
    image.texture = c.texture;
    image.owned = 0; // borrowed: the category art keeps its texture
    return image;
}

// The list's rows printed again (no zones).
void print_rows(const ItemListView& v)
{
    // The top of 75 and the step of 15 must match draw_item_list, whose zones stay in place under
    // the text printed here.
    int y = 75;
    for (const ItemListRow& row : v.rows) {
        char count[16];
        std::snprintf(count, sizeof count, "%5d ", row.count);
        text_colour(row.colour);
        text_left_yx(y, 44, row.name.c_str());
        text_right_yx(y, 297, count);
        y += 15;
    }
}

void print_gauge_row(int y, int free, int capacity)
{
    // The old number is wiped before the capacity test, so a row without capacity is left blank.
    screen_restore_rect(y, 550, 25, 40);
    if (capacity == 0) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", free);
    text_colour(ratio_colour(free, capacity));
    text_right_yx(y, 590, text);
    draw_gauge(gauge_frame, gauge_fill, y, 452, cargo_gauge_percent(free, capacity));
}

int run_page(const char* background, bool weapons)
{
    if (weapons) zones_clear(2, true);
    screen_open(background);
    logistix_draw_tabs();
    // The mode must be set before the first drawing, since the list, the labels and the gauges all
    // branch on it. The images must be loaded before item_category_reset, which draws the list
    // with the category art. The mode goes back to 0 once the screen loop ends.
    weapon_loading_mode = weapons ? 1 : 0;
    load_images();
    item_category_reset(nullptr);
    draw_cargo_bay_labels();
    draw_cargo_bay_gauges();
    const int result = screen_run();
    free_images();
    weapon_loading_mode = 0;
    zones_clear(2, true);
    return result;
}

} // namespace

// Counts the item in the holds of the craft the player is in: the ship's stores, a fighter's
// slots, a shuttle's cargo with that of its carried drone, or another craft's cargo with its gun
// slots. An invalid item or craft index counts as 0.
int cargo_item_count(int item)
{
    if (!gamer || !item_kind_valid(item)) return 0;
    const int k = craft_index();
    switch (player_state()) {
    case 0:
        return gamer->item_count(item);
    case 1:
        return k < 0 ? 0 : slots_holding(gamer->fighters[k].stores, item);
    case 2: {
        if (k < 0) return 0;
        int n = gamer->shuttles[k].cargo[item];
        if (const DroneRecord* drone = carried_drone(k))
            for (int j = 0; j < 10; ++j)
                if (drone->held_items[j] == item) n += drone->held_counts[j];
        // With 4 of the item in the cargo and a drone holding 2 in one entry and 1 in another,
        // this gives 7.
        return n;
    }
    case 3:
        return k < 0 ? 0 : gamer->other_craft[k].cargo[item] + slots_holding(gamer->other_craft[k].gun_ammo, item);
    default:
        return 0;
    }
}

// The unit depends on the row: weapon rows of a fighter or other craft count free slots out of
// ten, while shuttle, drone and other cargo rows measure space, which is each item's count times
// its item_component_disp. A fighter with four slots filled gives 6. Rows the craft does not have
// give 0.
int cargo_bay_free_space(int row)
{
    if (!gamer || row < 0 || row > 3) return 0;
    const int k = craft_index();
    switch (player_state()) {
    case 0:
        return gamer->weapon_pod_capacity(row);
    case 1:
        return k < 0 ? 0 : 10 - occupied_slots(gamer->fighters[k].stores);
    case 2: {
        if (k < 0) return 0;
        if (row == 0) return gamer->shuttle_cargo_space(k);
        if (row != 1) return 0;
        const DroneRecord* drone = carried_drone(k);
        if (!drone) return 0;
        int used = 0;
        for (int j = 0; j < 10; ++j)
            if (item_kind_valid(drone->held_items[j]))
                used += drone->held_counts[j] * item_component_disp(drone->held_items[j]);
        return drone_space - used;
    }
    case 3: {
        if (k < 0) return 0;
        if (row == 0) {
            int used = 0;
            for (int item = 0; item < ITEM_KIND_COUNT; ++item)
                used += gamer->other_craft[k].cargo[item] * item_component_disp(item);
            return logistix_bay_capacity(0) - used;
        }
        return row == 1 ? 10 - occupied_slots(gamer->other_craft[k].gun_ammo) : 0;
    }
    default:
        return 0;
    }
}

std::vector<CargoBayRow> cargo_bay_rows()
{
    static const char* const ship[] = {"CARGO BAY 1:", "CARGO BAY 2:", "WEAPON BAY 1:", "WEAPON BAY 2:"};
    static const char* const fighter[] = {"WEAPON BAY"};
    static const char* const shuttle[] = {"CARGO BAY", "DRONE"};
    static const char* const other[] = {"CARGO BAY", "WEAPON BAY"};
    const char* const* labels = nullptr;
    int count = 0;
    switch (player_state()) {
    case 0:
        labels = ship, count = 4;
        break;
    case 1:
        labels = fighter, count = 1;
        break;
    case 2:
        labels = shuttle, count = 2;
        break;
    case 3:
        labels = other, count = 2;
        break;
    default:
        break;
    }
    std::vector<CargoBayRow> rows;
    for (int r = 0; r < count; ++r) {
        const int capacity = logistix_bay_capacity(r);
        // A bay without capacity is dropped and later ones move up on the screen, but each row
        // keeps its own bay number r, which the capacity and free space are looked up by.
        if (capacity == 0) continue;
        rows.push_back({r, labels[r], capacity, cargo_bay_free_space(r)});
    }
    return rows;
}

int cargo_gauge_percent(int free, int capacity)
{
    if (capacity == 0) return 0;
    // The product is taken in 64 bits so that a large free space cannot overflow. 250 free of 1000
    // gives 25; an overfull bay, with negative free space, gives 0.
    return std::clamp(static_cast<int>(static_cast<std::int64_t>(free) * 100 / capacity), 0, 100);
}

// The first and last item the list may show, both included. The cargo page takes the bounds of the
// category; the weapon page takes them from the craft.
ItemRange item_list_range()
{
    ItemRange r;
    if (!weapon_loading_mode) {
        const int k = std::clamp<int>(item_category, 0, ITEM_CATEGORIES - 1);
        r.first = item_category_starts[k];
        r.last = item_category_starts[k + 1] - 1;
        return r;
    }
    // This is the default by player state; a class named below replaces it. A fighter offers 257
    // to 277 unless it is, say, a blackghost, which offers 267 alone.
    if (player_state() == 1)
        r.first = 257, r.last = 277;
    else
        r.first = r.last = 283;
    const char* cls = gamer ? gamer->asset_class : "";
    // The comparison ignores case and stops at the size of the field, so a name that fills it
    // without a terminator is not read past its end.
    auto is = [&](const char* name) { return strncasecmp(cls, name, sizeof gamer->asset_class) == 0; };
    if (is("shadow") || is("intruder") || is("phantom"))
        r.first = 283, r.last = 284;
    else if (is("blackghost"))
        r.first = r.last = 267;
    else if (is("marauder"))
        r.first = 0, r.last = -1; // no weapon: an empty list
    return r;
}

// Special items have names of their own on the cargo page only; on the weapon page the item
// definition names them. An item without a definition gives an empty string.
std::string cargo_item_name(int item)
{
    if (item >= FIRST_SPECIAL_ITEM && item < FIRST_SPECIAL_ITEM + SPECIAL_ITEM_COUNT && !weapon_loading_mode)
        return special_item_names[item - FIRST_SPECIAL_ITEM];
    const ItemDefinition* d = item_at(item);
    return d ? d->item_name : std::string();
}

// Builds the visible rows and the state of both arrows without drawing. It may also move
// item_first, so callers that use that value should do so afterwards.
ItemListView item_list_view()
{
    ItemListView v;
    const ItemRange r = item_list_range();
    if (r.last < r.first) return v;
    // item_category_reset starts a fighter's weapon list at 257; if the class offers 283 to 284,
    // the top row is raised to 283 here.
    if (item_first < r.first) item_first = static_cast<std::int16_t>(r.first);
    // A full page if one fits before the end of the range, else whatever is left of it.
    const int last = item_first + ITEM_LIST_ROWS < range_end(r) ? item_first + ITEM_LIST_ROWS - 1 : r.last;
    v.up_active = item_first != r.first;
    v.down_active = last < r.last;
    const bool specials = !weapon_loading_mode && item_category == special_category;
    for (int item = item_first; item <= last; ++item) {
        ItemListRow row;
        row.item = item;
        row.count = cargo_item_count(item);
        // Only the special items held are listed, each under its own name.
        if (specials && row.count < 1) continue;
        row.name = cargo_item_name(item);
        row.colour = row.count < 1 ? dim : grey;
        // On the weapon page an item with a count of 0 stays clickable, or the first one could
        // never be loaded.
        row.button = row.count > 0 || weapon_loading_mode;
        v.rows.push_back(std::move(row));
    }
    return v;
}

// Moves by a whole page. Going up stops at the first item, going down is refused when no item lies
// beyond the page, and false means nothing moved.
bool scroll_item_list(int direction)
{
    const ItemRange r = item_list_range();
    if (direction < 0) {
        if (r.first >= item_first) return false;
        item_first = static_cast<std::int16_t>(std::max(item_first - ITEM_LIST_ROWS, r.first));
    } else {
        if (item_first + ITEM_LIST_ROWS >= range_end(r)) return false;
        item_first = static_cast<std::int16_t>(item_first + ITEM_LIST_ROWS);
    }
    return true;
}

bool apply_item_category(int category)
{
    // Choosing the current category again is refused, so the list keeps its scroll position.
    if (category < 0 || category >= ITEM_CATEGORIES || category == item_category) return false;
    item_category = static_cast<std::int16_t>(category);
    item_first = item_category_starts[category];
    return true;
}

void select_cargo_item(int item)
{
    selected_item = item;
    if (weapon_loading_mode)
        transfer_quantity = cargo_item_count(item);
    else if (gamer && item_kind_valid(item))
        transfer_quantity = gamer->transfer_list[item];
}

// A positive value puts one item into the pod, a negative one takes one back, and 0 sends all that
// the stores hold. It returns the signed number moved, or 0 when refused.
int pod_transfer(int value)
{
    if (!gamer || !item_kind_valid(selected_item)) return 0;
    const int item = selected_item;
    int amount = value < 0 ? -1 : value > 0 ? 1 : gamer->item_count(item);
    if (amount > 0 && gamer->item_count(item) < 1) amount = 0;
    if (amount == 0) return 0;
    // The stores must be able to take the change (one item back into a full bay).
    if (gamer->item_excess(item, -amount) != 0) return 0;
    // The stores are changed by the number the pod reports as moved, not by the number asked for,
    // so what one side gains the other loses.
    const int moved = gamer->add_to_transfer_list(item, amount);
    transfer_quantity += moved;
    gamer->add_items(item, -moved);
    return moved;
}

void discard_cargo_pod()
{
    if (gamer) gamer->clear_transfer_list();
}

void commit_cargo_pod()
{
    if (gamer) gamer->commit_transfer_list();
}

// Null aboard the capital ship and in a shuttle, which have no such slots; load_weapon_slot then
// refuses.
std::int16_t* weapon_slots()
{
    const int k = craft_index();
    if (!gamer || k < 0) return nullptr;
    switch (player_state()) {
    case 1:
        return gamer->fighters[k].stores;
    case 3:
        return gamer->other_craft[k].gun_ammo;
    default:
        return nullptr;
    }
}

bool load_weapon_slot(int value)
{
    std::int16_t* slots = weapon_slots();
    if (!slots || (value != 1 && value != -1)) return false;
    int taken = 0;
    for (int i = 0; i < 10; ++i)
        if (slots[i] != EMPTY_ITEM) ++taken;
    // Loading needs a free slot; unloading is still allowed when all ten are taken.
    if (taken == 10 && value == 1) return false;
    const int quantity = transfer_quantity + value;
    if (quantity < 0 || quantity > 10) return false;
    // The ship's stores do not change: the slots are loaded from nowhere and emptied into nothing.
    const std::int16_t from = value < 0 ? static_cast<std::int16_t>(selected_item) : EMPTY_ITEM;
    const std::int16_t to = value < 0 ? EMPTY_ITEM : static_cast<std::int16_t>(selected_item);
    // Only the first match changes. With item 283 in slots 0 and 4, -1 empties slot 0 and takes
    // the quantity from 2 to 1; a following 1 fills the first empty slot, which is slot 0 again.
    for (int i = 0; i < 10; ++i)
        if (slots[i] == from) {
            slots[i] = to;
            break;
        }
    transfer_quantity = quantity;
    return true;
}

// Labels and gauges walk the same rows from 90 in steps of 25, so both functions must change
// together. The pod takes the row after the last bay, on the cargo page only.
void draw_cargo_bay_labels()
{
    int y = 90;
    text_colour(grey);
    for (const CargoBayRow& row : cargo_bay_rows()) {
        text_left_yx(y, 340, row.label);
        y += 25;
    }
    if (!weapon_loading_mode) text_left_yx(y, 340, "CARGO POD");
}

void draw_cargo_bay_gauges()
{
    int y = 90;
    for (const CargoBayRow& row : cargo_bay_rows()) {
        print_gauge_row(y, row.free, row.capacity);
        y += 25;
    }
    if (!weapon_loading_mode && gamer)
        print_gauge_row(y, CARGO_POD_SPACE - gamer->transfer_list_load(), CARGO_POD_SPACE);
}

void item_category_reset(HotZone* zone)
{
    if (!weapon_loading_mode) {
        // A null zone, as run_page passes, means category 0; a zone's value is clamped to the
        // table.
        item_category = static_cast<std::int16_t>(zone ? std::clamp(zone->value, 0, ITEM_CATEGORIES - 1) : 0);
        item_first = item_category_starts[item_category];
    } else {
        // Category 4 covers 257 to 415, which holds the starting items set here.
        item_category = 4;
        item_first = player_state() == 1 ? 257 : 283;
    }
    draw_item_list();
}

void draw_item_list()
{
    screen_restore_rect(75, 44, 350, 253);
    zones_clear(2, true);
    if (!weapon_loading_mode) {
        category_button = category_image(item_category, 1);
        HotZone* zone =
            zone_add_image_button(category_button, 40, 170 - category_button.width / 2, 3, 0, item_category_menu);
        if (zone) zone->flags = ZONE_HOVER_ACTION;
    }
    // The view is taken once and used for both arrows and rows, so they agree on the same page.
    const ItemListView v = item_list_view();
    if (v.up_active)
        zone_add_image_button(shell_arrows[0][1], 71, 300, 3, -1, item_list_scroll_clicked);
    else
        image_blit(shell_arrows[0][0], 71, 300, true);
    int y = 75;
    for (const ItemListRow& row : v.rows) {
        char count[16];
        std::snprintf(count, sizeof count, "%5d ", row.count);
        text_colour(row.colour);
        if (row.button) {
            zone_add_text_left(y, 44, row.name.c_str(), 3, row.item, item_clicked);
            zone_add_text_right(y, 297, count, 3, row.item, item_clicked);
        } else {
            text_left_yx(y, 44, row.name.c_str());
            text_right_yx(y, 297, count);
        }
        y += 15;
    }
    // The down arrow sits right under the up arrow, by the height of the latter's art.
    const int down_y = 71 + shell_arrows[0][0].height;
    if (v.down_active)
        zone_add_image_button(shell_arrows[1][1], down_y, 300, 3, 1, item_list_scroll_clicked);
    else
        image_blit(shell_arrows[1][0], down_y, 300, true);
}

void draw_transfer_quantity()
{
    screen_restore_rect(300, 496, 16, 40);
    char text[16];
    std::snprintf(text, sizeof text, "%d", transfer_quantity);
    text_colour(grey);
    text_right_yx(300, 536, text);
}

// Shows the categories as a pop-up over the category button. The last category is offered only in
// a shuttle (state 2).
std::int32_t item_category_menu(HotZone*)
{
    const int count = player_state() == 2 ? ITEM_CATEGORIES : ITEM_CATEGORIES - 1;
    const int cell = item_category_buttons[0][1].height + 1;
    int width = 0;
    for (int k = 0; k < count; ++k)
        for (int v = 0; v < 2; ++v) width = std::max<int>(width, item_category_buttons[k][v].width);
    // Two columns of the art, plain and highlighted, one cell per category.
    ScreenImage column[2];
    for (int v = 0; v < 2; ++v) {
        image_create(column[v], nullptr, cell * count, width);
        for (int k = 0; k < count; ++k) {
            const ScreenImage art = category_image(k, v);
            // Art without a texture is not copied; its cell keeps its place, so the picks still
            // match the category numbers.
            if (art.texture >= 0) image_copy_into(column[v], art, 0, 0, art.height, art.width, k * cell, 0, false);
        }
    }
    // The same y of 40 and the same centring on 170 as the button in draw_item_list put the menu
    // over it.
    const int y = 40, x = 170 - category_image(item_category, 1).width / 2;
    const int pick = popup_image_selector(column, y, x, count, 0, cell, y, x, y + cell * count - 1, x + width - 1);
    image_free(column[0]);
    image_free(column[1]);
    if (pick < 0 || pick == item_category) return 0;
    // The transfer panel belongs to an item of the old category, so it is closed before the list
    // changes.
    cargo_pod_action(nullptr);
    apply_item_category(pick);
    draw_item_list();
    return 0;
}

std::int32_t item_list_scroll_clicked(HotZone* zone)
{
    // At either end of the list the scroll is refused and an open transfer panel stays as it is.
    if (!zone || !scroll_item_list(zone->value < 0 ? -1 : 1)) return 0;
    cargo_pod_action(nullptr);
    draw_item_list();
    return 0;
}

std::int32_t item_clicked(HotZone* zone)
{
    if (!zone || !gamer) return 0;
    char text[64];
    if (weapon_loading_mode) {
        select_cargo_item(zone->value);
        screen_restore_rect(275, 340, 20, 200);
        std::snprintf(text, sizeof text, "%s  %d", cargo_item_name(selected_item).c_str(), transfer_quantity);
        text_colour(grey);
        text_left_yx(275, 340, text);
        text_left_yx(300, 340, "Quantity:");
        draw_transfer_quantity();
        const std::int16_t* slots = weapon_slots();
        bool free_slot = false;
        // The loop tests slots first, so a craft without weapon slots leaves free_slot false and
        // gets the unlit arrow.
        for (int i = 0; slots && i < 10; ++i) free_slot = free_slot || slots[i] == EMPTY_ITEM;
        zone_add_image_button(shell_arrows[1][transfer_quantity > 1 ? 1 : 0], 297, 550, 4, -1, pod_slot_clicked);
        zone_add_image_button(shell_arrows[0][free_slot ? 1 : 0], 297, 569, 4, 1, pod_slot_clicked);
    }
    // The pod is filled from the ship's stores, so in another craft the click goes no further.
    if (!aboard_capital_ship()) return 0;
    // Clears the panel of the item chosen before, so its text and buttons do not remain under the
    // new ones.
    cargo_pod_action(nullptr);
    select_cargo_item(zone->value);
    std::snprintf(text, sizeof text, "%s  %d", cargo_item_name(selected_item).c_str(),
                  gamer->item_count(selected_item));
    text_colour(grey);
    text_left_yx(275, 340, text);
    text_left_yx(300, 340, "Quantity to Transfer:");
    draw_transfer_quantity();
    // The zone's value is what the callback reads: for cargo_pod_action 1 discards and 0 commits;
    // for pod_transfer_clicked -1 and 1 move one item and 0 moves all.
    zone_add_image_button(pod_images[2], 335, 340, 4, 1, cargo_pod_action);
    zone_add_image_button(pod_images[3], 335, 427, 4, 0, cargo_pod_action);
    zone_add_image_button(shell_arrows[1][1], 297, 550, 4, -1, pod_transfer_clicked);
    zone_add_image_button(shell_arrows[0][1], 297, 569, 4, 1, pod_transfer_clicked);
    zone_add_image_button(pod_images[1], 315, 536, 4, 0, pod_transfer_clicked);
    draw_cargo_bay_labels();
    draw_cargo_bay_gauges();
    return 0;
}

std::int32_t pod_transfer_clicked(HotZone* zone)
{
    if (!zone) return 0;
    pod_transfer(zone->value);
    draw_transfer_quantity();
    draw_cargo_bay_gauges();
    screen_restore_rect(75, 44, 350, 253);
    // Only the text is printed again; the rows keep the zones that draw_item_list gave them.
    print_rows(item_list_view());
    return 0;
}

// Closes the transfer panel, and when called from a button also discards or commits the pod.
// Callers that just need the panel gone pass null, which leaves the pod's contents alone and does
// not redraw the list.
std::int32_t cargo_pod_action(HotZone* zone)
{
    zones_clear(4, true);
    screen_restore_rect(275, 340, 150, 300);
    if (zone) {
        if (zone->value == 1)
            discard_cargo_pod();
        else if (zone->value == 0)
            commit_cargo_pod();
        // Discarding or committing may change the counts, so the list is drawn again.
        draw_item_list();
    }
    if (!weapon_loading_mode) {
        draw_cargo_bay_labels();
        draw_cargo_bay_gauges();
    }
    return 0;
}

std::int32_t pod_slot_clicked(HotZone* zone)
{
    if (!zone || !load_weapon_slot(zone->value)) return 0;
    draw_transfer_quantity();
    // The row follows from the item's distance to the top one: item 285 with 283 on top is at 75 +
    // 15 * 2 = 105. This holds because the weapon list leaves no item out, unlike the list of
    // special items.
    const int y = 75 + 15 * (selected_item - item_first);
    screen_restore_rect(y, 44, 15, 253);
    char count[16];
    std::snprintf(count, sizeof count, "%5d ", cargo_item_count(selected_item));
    text_colour(grey);
    text_left_yx(y, 44, cargo_item_name(selected_item).c_str());
    text_right_yx(y, 297, count);
    draw_cargo_bay_labels();
    draw_cargo_bay_gauges();
    return 0;
}

int cargo_page()
{
    // This must come before run_page, whose first drawing already counts the stores.
    if (gamer) gamer->reset_ship_stores();
    return run_page("lx-car.bmp", false);
}

int weapon_loading_page()
{
    return run_page("lx-on.bmp", true);
}
