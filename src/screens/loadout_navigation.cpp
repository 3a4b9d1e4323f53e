/*
 * Runs the loadout page: a bar that leads from the craft kinds to a craft number and on to that
 * craft's functions. Each step composes a path of loadout_nav_path into loadout_bar, slides it in
 * over its former look, and replaces the bar's zones in group 2; what a function shows below the
 * bar uses group 3. The choice made so far lives in craft_selection_kind, craft_selection_index
 * and loadout_strip_first, which the later callbacks read. Before a function opens,
 * craft_replacement_check reports a craft that is lost or away and may offer a replacement from
 * the stores.
 */
#include "screens/loadout_navigation.h"

#include "core/input_queues.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "data/definition_reader.h"
#include "gfx/gfx_device.h"
#include "screens/computer_helpers.h"
#include "screens/craft_buttons.h"
#include "screens/craft_selection.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/loadout_cargo.h"
#include "screens/loadout_ordnance.h"
#include "screens/record_accessors.h"
#include "screens/roster.h"
#include "screens/screen_chrome.h"
#include "screens/screen_loop.h"
#include "screens/tactical_screen.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr int message_y = 413;
constexpr int message_centre_x = 172;
constexpr std::uint32_t message_colour = 0xffaaaaaau;
} // namespace

// A null text is ignored, so a caller can pass on the answer of a rule that has nothing to tell.
// The font is selected before text_width measures the line; a text 100 wide starts at x 172 - 50 =
// 122.
void trade_message(const char* text)
{
    if (!text) return;
    frontend_font_select(nullptr);
    text_colour(message_colour);
    tooltip_show(message_y, message_centre_x - text_width(text) / 2, text);
}

// Bays 0 and 1 are cargo, 2 and 3 weapon bays; each pair shares its total evenly, in whole units.
// A cargo capacity of 3000 over 2 bays gives 1500 each, over 1 bay gives 3000 for bay 0 and 0 for
// bay 1. With no bays the comparison fails first, so nothing is divided by 0.
int ship_bay_capacity(int bay)
{
    const AssetClass* ship = gamer ? gamer->ship_asset() : nullptr;
    if (!ship) return 0;
    if (bay == 0 || bay == 1) {
        const int bays = asset_cargo_bay1(ship);
        return bay < bays ? asset_cargo_capacity(ship) / bays : 0;
    }
    if (bay == 2 || bay == 3) {
        const int bays = asset_weapon_bay1(ship);
        // Despite the similar names, asset_weapon_bay1 is used as the number of bays and
        // asset_weapon_bay2 as the capacity they share.
        return bay - 2 < bays ? asset_weapon_bay2(ship) / bays : 0;
    }
    return 0;
}

ScreenImage loadout_segments[LOADOUT_SEGMENTS];
ScreenImage loadout_bar;
ScreenImage loadout_bar_twin;
ScreenImage loadout_none_images[2];
ScreenImage loadout_forward_arrow;
ScreenImage loadout_unload_all[2];
ScreenImage loadout_jettison_all[2];
ScreenImage loadout_gauge_frame;
ScreenImage loadout_gauge_fill;

// One row per level, segments from left to right, ended by -1. Below the top level the first entry
// is the way back. The numbers after it double as zone values: under a craft they are the function
// numbers of open_function, under the capital ship the ordnance list to open. Rows 3 to 5 hold the
// number strip for kinds 1 to 3.
const std::int32_t loadout_nav_path[LOADOUT_LEVELS][5] = {
    {6, -1},        {8, 3, 4, -1},    {8, 0, 2, 1, -1}, {8, 7, -1}, {8, 7, -1}, {8, 7, -1},
    {8, 4, 3, 5, -1}, {8, 0, 4, 3, -1}, {8, 0, -1},       {8, 1, -1}, {8, 2, 1, -1},
};
// Index of the craft in the strip's first cell; the scroll arrows move it by LOADOUT_STRIP_CELLS.
std::int32_t loadout_strip_first = 0;
// Screen x of each segment of the path composed last. Zones are placed from it, so
// loadout_bar_compose has to run before they are added.
std::int32_t loadout_segment_x[5] = {};

namespace {

constexpr std::uint32_t kRed = 0xffaa0000u;
constexpr std::uint32_t kClear = 0xff000000u;
// Row numbers of loadout_nav_path. Rows 3 to 5 have no name here because loadout_kind_clicked
// computes them as 2 + kind.
constexpr int level_top = 0, level_transporter = 1, level_capital = 2, level_shuttle = 6, level_oc = 7,
              level_fighter = 8, level_unarmed = 9, level_armed = 10;
constexpr int kind_capital = 0, kind_fighter = 1, kind_shuttle = 2, kind_oc = 3, kind_transporter = 4, kind_drone = 5;
constexpr int launch_bay_system = 58;
constexpr int first_fighter_bay_system = 34;
constexpr int no_fighter = 255;
constexpr int carried_none = 99;

void select_font_none()
{
    const int none = -1;
    frontend_font_select(&none);
}

// The top bar picture is five equal cells: the transporter in cell 0, then kinds 0 to 3 in cells 1
// to 4.
int cell_width()
{
    return loadout_segments[6].width / 5;
}

int number_button_width()
{
    return launch_craft_buttons[0][1].width;
}

void fill_image(const ScreenImage& image, std::uint32_t colour)
{
    if (gfx_device && image.texture >= 0) gfx_device->FillTexture(image.texture, colour);
}

// Takes its size from the segment pictures, so load_images has to come first.
void make_bar_images()
{
    image_free(loadout_bar);
    image_free(loadout_bar_twin);
    image_create(loadout_bar, nullptr, loadout_bar_height(), loadout_bar_width());
    image_create(loadout_bar_twin, nullptr, loadout_bar_height(), loadout_bar_width());
    fill_image(loadout_bar, kClear);
    fill_image(loadout_bar_twin, kClear);
}

// The bar over the background, its clear parts showing what is behind.
void draw_bar()
{
    screen_restore_rect(LOADOUT_BAR_Y, LOADOUT_BAR_X, loadout_bar_height(), loadout_bar_width());
    image_blit(loadout_bar, LOADOUT_BAR_Y, LOADOUT_BAR_X, true);
}

// The hover rule of the bar's callbacks: the bar drawn again with the box on the zone, kept there; true
// when the left button is down and the callback goes on to act. A null zone (a call of the page itself)
// acts at once.
bool nav_hover(HotZone* zone)
{
    if (!zone) return true;
    draw_bar();
    // A copy, so that the real zone keeps its value; the back segment's -1 would otherwise get no
    // box.
    HotZone shown = *zone;
    shown.value = 0; // a box is drawn for any value but -1
    hover_highlight(&shown);
    ScreenImage grab;
    // Zone edges are inclusive, hence the + 1.
    const int height = zone->bottom - zone->top + 1, width = zone->right - zone->left + 1;
    // The boxed pixels are grabbed before the highlight is ended and put back after it, so the box
    // stays as part of the picture until the bar is next drawn.
    image_grab_screen(grab, zone->top, zone->left, height, width);
    hover_highlight(nullptr);
    image_blit(grab, zone->top, zone->left, false);
    image_free(grab);
    // These zones carry ZONE_HOVER_ACTION, so the callback also runs with the pointer merely
    // resting on them; the button state separates a hover from a choice.
    return (mouse_buttons & 1) != 0;
}

// The cell area left of the bar, and right of it where the strip's forward arrow stands: the pictures
// drawn there reach beyond the bar's own rectangle.
void restore_bar_surroundings()
{
    const int height = loadout_bar_height();
    // Chosen pictures are aligned on their right edge at LOADOUT_CHOSEN_RIGHT, so the wider of the
    // two kinds decides how far left to restore.
    const int left = std::min(18, LOADOUT_CHOSEN_RIGHT - std::max(cell_width(), number_button_width()));
    screen_restore_rect(LOADOUT_BAR_Y, left, height, LOADOUT_BAR_X - left);
    const int right = LOADOUT_BAR_X + loadout_bar_width();
    screen_restore_rect(LOADOUT_BAR_Y, right, std::max(height, loadout_forward_arrow.height), 620 - right);
}

// The first segment gets value -1 and the back callback, the others their segment number and the
// `each` callback. A null `each` leaves just the back zone, as the number strip needs, whose cells
// get zones of their own.
void add_segment_zones(const std::int32_t* sequence, ZoneCallback back, ZoneCallback each)
{
    const int bottom = LOADOUT_BAR_Y + loadout_bar_height();
    for (int j = 0; j < 5 && sequence[j] >= 0; ++j) {
        if (j > 0 && !each) break;
        const ScreenImage& segment = loadout_segments[sequence[j]];
        const int left = loadout_segment_x[j];
        HotZone* zone = zone_add_rect(LOADOUT_BAR_Y, left, bottom, left + segment.width - 1, 2,
                                      j == 0 ? -1 : sequence[j], j == 0 ? back : each);
        if (zone) zone->flags = ZONE_HOVER_ACTION;
    }
}

void compose_level(int level)
{
    loadout_bar_compose(loadout_nav_path[level], loadout_segment_x, LOADOUT_BAR_X);
}

// The twin holds the former look and the bar the new one, so this belongs after compose_level.
// Callers pass 1 when going deeper and -1 when going back.
void slide(int direction)
{
    image_slide_in(loadout_bar_twin, loadout_bar, LOADOUT_BAR_Y, LOADOUT_BAR_X, direction);
}

// Opens a function of the selected craft (after the bar's hover rule).
void open_function(int value)
{
    loadout_clear_content();
    frontend_sound_play(tactical_sound);
    const int kind = craft_selection_kind, index = craft_selection_index;
    // Runs after the clearing, which would wipe its report and replace button. Any nonzero result
    // stops here, with the report standing in place of the function.
    if (craft_replacement_check(kind, index, value) != 0) return;
    switch (value) {
    case 0:
        ordnance_list_kind = 0;
        ordnance_bay_panel(false, -1);
        ordnance_list_open(0);
        break;
    case 3:
        loadout_seats_build(kind, index);
        people_list_draw(0, true);
        break;
    case 4: cargo_list_open(0, true); break;
    case 5: {
        // Opens on the drone the selected shuttle carries, or on drone 0 when it carries none; a
        // carried_drone of 4 opens the page titled DRONE 5.
        int drone = 0;
        if (gamer && index >= 0 && index < CRAFT_RECORD_COUNT && gamer->shuttles[index].carried_drone != carried_none)
            drone = gamer->shuttles[index].carried_drone;
        drone_page(drone, true);
        break;
    }
    default: break;
    }
}

void load_images()
{
    // The number buttons come first because the strip below is assembled from them.
    launch_craft_buttons_load(true);
    char name[32];
    for (int s = 0; s <= 6; ++s) {
        image_free(loadout_segments[s]);
        std::snprintf(name, sizeof name, "tlob%d.bmp", s);
        image_load(name, loadout_segments[s]);
    }
    // The strip: the sixteen active number buttons side by side.
    ScreenImage& strip = loadout_segments[LOADOUT_STRIP_SEGMENT];
    image_free(strip);
    const ScreenImage& first = launch_craft_buttons[0][1];
    image_create(strip, nullptr, first.height, CRAFT_BUTTON_COUNT * first.width);
    fill_image(strip, kClear);
    for (int j = 0; j < CRAFT_BUTTON_COUNT; ++j) {
        const ScreenImage& button = launch_craft_buttons[j][1];
        // Button j starts at j times the first button's width. loadout_bar_compose relies on this
        // even spacing to cut a run of cells out of the strip.
        image_copy_into(strip, button, 0, 0, button.height, button.width, 0, j * first.width, false);
    }
    for (int s = 8; s <= 10; ++s) {
        image_free(loadout_segments[s]);
        image_load("ar41.bmp", loadout_segments[s]);
    }
    for (int v = 0; v < 2; ++v) {
        image_free(loadout_none_images[v]);
        std::snprintf(name, sizeof name, "none%d.bmp", v);
        image_load(name, loadout_none_images[v]);
    }
    image_free(loadout_forward_arrow);
    image_load("ar51.bmp", loadout_forward_arrow);
    for (int v = 0; v < 2; ++v) {
        image_free(loadout_unload_all[v]);
        image_free(loadout_jettison_all[v]);
        std::snprintf(name, sizeof name, "uldall%d.bmp", v);
        image_load(name, loadout_unload_all[v]);
        std::snprintf(name, sizeof name, "jetall%d.bmp", v);
        image_load(name, loadout_jettison_all[v]);
    }
    image_free(loadout_gauge_frame);
    image_free(loadout_gauge_fill);
    image_load("slider05.bmp", loadout_gauge_frame);
    image_load("slider06.bmp", loadout_gauge_fill);
    roster_tab_images(1);
    load_item_category_buttons();
}

// Also releases the bar and its twin, which loadout_nav_top creates rather than load_images.
void free_images()
{
    launch_craft_buttons_load(false);
    for (ScreenImage& image : loadout_segments) image_free(image);
    image_free(loadout_bar);
    image_free(loadout_bar_twin);
    for (ScreenImage& image : loadout_none_images) image_free(image);
    image_free(loadout_forward_arrow);
    for (ScreenImage& image : loadout_unload_all) image_free(image);
    for (ScreenImage& image : loadout_jettison_all) image_free(image);
    image_free(loadout_gauge_frame);
    image_free(loadout_gauge_fill);
    roster_tab_images(0);
    free_item_category_buttons();
}

// The replacement lines: red, in the default font, one under the other from y 150 at x 50.
struct ReportLines {
    int y = 150;
    void add(const char* text)
    {
        text_left(text, y, 50);
        // Lines fall at y 150, 170, 190 and so on.
        y += 20;
    }
    void add_label(const char* format, int kind, int index)
    {
        char line[80];
        std::snprintf(line, sizeof line, format, craft_label(kind, index));
        add(line);
    }
    // The replace button beside the line to come.
    void button(int value, ZoneCallback callback) const
    {
        // y is not advanced, so the button has to be placed before the add of its line: after one
        // title line both stand at 170.
        zone_add_image_button(shell_arrows[3][1], y, 30, 3, value, callback);
    }
};

bool ship_system_destroyed(int n)
{
    const ShipSystem* system = gamer ? gamer->ship_system(n) : nullptr;
    // A system that cannot be found counts as not destroyed.
    return system && system_is_destroyed(system);
}

bool in_stores(int item)
{
    return gamer && gamer->item_count(item) > 0;
}

// Kinds without a record here and indexes out of range answer 0, so the caller can ask before
// checking either.
int craft_state(int kind, int index)
{
    if (!gamer || index < 0 || index >= CRAFT_RECORD_COUNT) return 0;
    switch (kind) {
    case kind_fighter: return gamer->fighters[index].state;
    case kind_shuttle: return gamer->shuttles[index].state;
    case kind_oc: return gamer->other_craft[index].state;
    case kind_drone: return gamer->drones[index].state;
    default: return 0;
    }
}

} // namespace

void loadout_page_images(bool load)
{
    if (load)
        load_images();
    else
        free_images();
}

// The top level picture sets the bar's width and segment 4 its height; the other paths are fitted
// into that rectangle.
int loadout_bar_width()
{
    return loadout_segments[6].width;
}

int loadout_bar_height()
{
    return loadout_segments[4].height;
}

// The two transport types have shorter paths, with fewer ordnance lists; any other ship gets the
// full capital row.
int loadout_capital_level()
{
    const char* type = item_type_code(player_asset_record());
    if (text_equals_nocase(type, "unarmed transport")) return level_unarmed;
    if (text_equals_nocase(type, "armed transport")) return level_armed;
    return level_capital;
}

// Leaves zone group 2 alone, so the bar stays usable while the area under it is emptied.
void loadout_clear_content()
{
    zones_clear(3, true);
    screen_restore_rect(60, 20, 390, 620);
}

void loadout_bar_compose(const std::int32_t* sequence, std::int32_t* out, int x)
{
    const int bar_width = loadout_bar_width(), bar_height = loadout_bar_height();
    // The bar's former look, for the slide.
    if (loadout_bar.texture >= 0 && loadout_bar_twin.texture >= 0)
        image_copy_into(loadout_bar_twin, loadout_bar, 0, 0, bar_height, bar_width, 0, 0, false);
    // Has to come after the copy into the twin, or the slide would start from an empty bar.
    fill_image(loadout_bar, kClear);
    int total = 0;
    for (int j = 0; j < 5 && sequence[j] >= 0; ++j) total += loadout_segments[sequence[j]].width;
    // Centres the path: segments totalling 360 in a bar of 500 start at 70. The strip counts with
    // all its buttons, shown or not, and a total wider than the bar starts at 0.
    int c = std::max((bar_width - total) / 2, 0);
    for (int j = 0; j < 5 && sequence[j] >= 0; ++j) {
        const ScreenImage& segment = loadout_segments[sequence[j]];
        out[j] = x + c;
        if (sequence[j] == LOADOUT_STRIP_SEGMENT) {
            // Shows the craft left from loadout_strip_first on, held to one stripful and to the
            // end of the strip picture. With 7 craft and the strip starting at 5, 2 cells are
            // copied.
            const int cells = std::clamp(craft_count_of_type(craft_selection_kind) - loadout_strip_first, 0,
                                         std::min(LOADOUT_STRIP_CELLS, CRAFT_BUTTON_COUNT - loadout_strip_first));
            const int w = number_button_width();
            if (cells > 0 && loadout_bar.texture >= 0)
                image_copy_into(loadout_bar, segment, 0, loadout_strip_first * w, bar_height, cells * w, 0, c, true);
        } else if (loadout_bar.texture >= 0) {
            image_copy_into(loadout_bar, segment, 0, 0, std::min(segment.height, bar_height), segment.width, 0, c,
                            true);
        }
        c += segment.width;
    }
}

std::int32_t loadout_nav_top(HotZone* zone)
{
    // A null zone means the page is being opened: the bar is created and slides in forwards. A
    // zone means a return from a lower level.
    if (!zone)
        make_bar_images();
    else if (!nav_hover(zone))
        return 0;
    restore_bar_surroundings();
    compose_level(level_top);
    slide(zone ? -1 : 1);
    zones_clear(2, true);
    loadout_clear_content();
    const int w = cell_width(), left = loadout_segment_x[0], bottom = LOADOUT_BAR_Y + loadout_bar_height();
    for (int i = 0; i < 5; ++i) {
        // A kind with no craft keeps its cell in the picture but gets no zone. Cell i stands for
        // kind i - 1, so cell 3 chooses kind 2, the shuttles.
        if (i > 0 && craft_count_of_type(i - 1) < 1) continue;
        HotZone* cell = zone_add_rect(LOADOUT_BAR_Y, left + i * w, bottom, left + (i + 1) * w - 1, 2, i == 0 ? 1 : i - 1,
                                      i == 0 ? loadout_transporter_clicked : loadout_kind_clicked);
        if (cell) cell->flags = ZONE_HOVER_ACTION;
    }
    return 0;
}

std::int32_t loadout_transporter_clicked(HotZone* zone)
{
    if (!nav_hover(zone)) return 0;
    craft_selection_kind = kind_transporter;
    // The top bar's cells go with it.
    zones_clear(2, true);
    const int w = cell_width();
    // The transporter's cell, cut from the top bar picture, is shown left of the bar as the
    // current choice.
    image_blit_part(loadout_segments[6], 0, 0, loadout_bar_height(), w, LOADOUT_BAR_Y, LOADOUT_CHOSEN_RIGHT - w, true);
    compose_level(level_transporter);
    slide(1);
    add_segment_zones(loadout_nav_path[level_transporter], loadout_nav_top, loadout_function_clicked);
    return 0;
}

// Serves three callers: a top bar cell brings the kind as its value, the back segment of a craft
// brings -1, and the strip's scrolling passes null. The last two keep the kind already selected,
// clear the content and slide back.
std::int32_t loadout_kind_clicked(HotZone* zone)
{
    if (zone && !nav_hover(zone)) return 0;
    zones_clear(2, true);
    const int value = zone ? zone->value : -1;
    if (value >= 0)
        craft_selection_kind = value;
    else
        loadout_clear_content();
    restore_bar_surroundings();
    const int kind = craft_selection_kind;
    // Kinds 1 to 3 use rows 3 to 5, so an other craft (3) gets row 5; the capital ship's row
    // depends on its type.
    const int level = kind == kind_capital ? loadout_capital_level() : 2 + kind;
    compose_level(level);
    slide(value < 0 ? -1 : 1);
    const std::int32_t* sequence = loadout_nav_path[level];
    if (kind == kind_capital) {
        add_segment_zones(sequence, loadout_nav_top, capital_list_clicked);
        return 0;
    }
    const int bottom = LOADOUT_BAR_Y + loadout_bar_height();
    // On the first stripful the back segment returns to the top bar. Further on, the same picture
    // in the same place scrolls the strip back instead.
    if (loadout_strip_first == 0) {
        add_segment_zones(sequence, loadout_nav_top, nullptr);
    } else {
        zone_add_image_button(loadout_segments[8], LOADOUT_BAR_Y, loadout_segment_x[0], 2, -1,
                              craft_strip_scroll_clicked);
    }
    const int w = number_button_width(), strip_x = loadout_segment_x[1];
    int n = craft_count_of_type(kind) - loadout_strip_first;
    // More craft than cells: the zones are held to one stripful and the forward arrow appears
    // right of it.
    if (n > LOADOUT_STRIP_CELLS) {
        n = LOADOUT_STRIP_CELLS;
        zone_add_image_button(loadout_forward_arrow, LOADOUT_BAR_Y, 5 * w + strip_x, 2, 1, craft_strip_scroll_clicked);
    }
    for (int d = 0; d < n; ++d) {
        // The value is the craft's index in its records, not its cell: with the strip starting at
        // 5, the third cell chooses index 7.
        HotZone* cell = zone_add_rect(LOADOUT_BAR_Y, strip_x + d * w, bottom, strip_x + (d + 1) * w - 1, 2,
                                      loadout_strip_first + d, loadout_craft_clicked);
        if (cell) cell->flags = ZONE_HOVER_ACTION;
    }
    return 0;
}

std::int32_t craft_strip_scroll_clicked(HotZone* zone)
{
    // The back arrow carries -1 and exists just when the strip has been moved forward.
    loadout_strip_first += zone && zone->value > 0 ? LOADOUT_STRIP_CELLS : -LOADOUT_STRIP_CELLS;
    // Null makes loadout_kind_clicked rebuild the strip at once, without the hover rule and
    // without changing the kind.
    return loadout_kind_clicked(nullptr);
}

std::int32_t capital_list_clicked(HotZone* zone)
{
    if (!zone || !nav_hover(zone)) return 0;
    ordnance_list_kind = zone->value;
    // For the capital ship the selection index holds the chosen ordnance list rather than a craft
    // number.
    craft_selection_index = zone->value;
    frontend_sound_play(tactical_sound);
    ordnance_list_open(zone->value);
    ordnance_bay_panel(false, -1);
    return 0;
}

std::int32_t loadout_craft_clicked(HotZone* zone)
{
    if (!zone || !nav_hover(zone)) return 0;
    const int kind = craft_selection_kind;
    const int level = kind == kind_fighter ? level_fighter : kind == kind_shuttle ? level_shuttle : level_oc;
    zones_clear(2, true);
    craft_selection_index = zone->value;
    const int w = cell_width(), height = loadout_bar_height();
    // The kind's cell is drawn first and the number button over its right end, since both end at
    // LOADOUT_CHOSEN_RIGHT. The + 1 steps over the transporter's cell.
    image_blit_part(loadout_segments[6], 0, (kind + 1) * w, height, w, LOADOUT_BAR_Y, LOADOUT_CHOSEN_RIGHT - w, true);
    if (zone->value >= 0 && zone->value < CRAFT_BUTTON_COUNT) {
        const ScreenImage& button = launch_craft_buttons[zone->value][1];
        image_blit_part(button, 0, 0, std::min(button.height, height), button.width, LOADOUT_BAR_Y,
                        LOADOUT_CHOSEN_RIGHT - button.width, true);
    }
    compose_level(level);
    slide(1);
    add_segment_zones(loadout_nav_path[level], loadout_kind_clicked, loadout_function_clicked);
    // A fighter's path has a single function, so it opens without another click.
    if (kind == kind_fighter) open_function(0);
    return 0;
}

std::int32_t loadout_function_clicked(HotZone* zone)
{
    if (!zone || !nav_hover(zone)) return 0;
    open_function(zone->value);
    return 0;
}

bool fighter_bay_available()
{
    if (!gamer) return false;
    // The smaller of the two limits keeps the loop inside bay_fighter when the ship's asset gives
    // more bays than there are records.
    const int bays = std::min(asset_fc_count(gamer->ship_asset()), CRAFT_RECORD_COUNT);
    for (int i = 0; i < bays; ++i)
        if (gamer->bay_fighter[i] == no_fighter && !ship_system_destroyed(first_fighter_bay_system + i)) return true;
    return false;
}

// Answers 0 when the function may open, 1 when the craft is lost or its crew has ejected, and 2
// when it is merely not on board. Results 1 and 2 have already been explained on the screen, and 1
// may come with a replace button. `function` is not tested here; it is stored in that button so
// the same function can reopen afterwards.
int craft_replacement_check(int kind, int index, int function)
{
    if (kind == kind_capital || kind == kind_transporter) return 0;
    select_font_none();
    text_colour(kRed);
    ReportLines lines;
    const int state = craft_state(kind, index);
    // Fighters alone have the ejected case. It never offers a button: with a replacement in the
    // stores the player is told to recover the pod first.
    if (kind == kind_fighter && (state == CRAFT_LOST || state == CRAFT_EJECTED)) {
        const bool replacement = in_stores(REPLACEMENT_FIGHTER_ITEM);
        if (state == CRAFT_LOST) {
            lines.add_label("%s - DESTROYED", kind, index);
            if (!replacement) {
                // The stores are asked before the bays, so a missing replacement is reported even
                // when no bay is free either.
                lines.add("NO REPLACEMENT AVAILABLE");
            } else if (fighter_bay_available()) {
                lines.button(function, craft_replace_clicked);
                lines.add("REPLACE FC");
            } else {
                lines.add("NO BAY AVAILABLE FOR REPLACEMENT");
            }
        } else {
            lines.add_label("%s CREW HAS EJECTED", kind, index);
            if (replacement) lines.add("RECOVER POD BEFORE REPLACING FC");
        }
        return 1;
    }
    if ((kind == kind_shuttle || kind == kind_oc) && state == CRAFT_LOST) {
        const bool shuttle = kind == kind_shuttle;
        lines.add_label("%s - DESTROYED", kind, index);
        if (!in_stores(shuttle ? REPLACEMENT_SHUTTLE_ITEM : REPLACEMENT_OC_ITEM)) {
            // Shuttles and other craft share one launch bay, so its destruction blocks the
            // replacement of both.
            lines.add("NO REPLACEMENT AVAILABLE");
        } else if (ship_system_destroyed(launch_bay_system)) {
            lines.add(shuttle ? "SHUTTLE LAUNCH BAY TOO DAMAGED FOR REPLACEMENT" : "Shuttle Launch Bay Destroyed");
        } else {
            lines.button(function, craft_replace_clicked);
            lines.add(shuttle ? "REPLACE SHUTTLE" : "REPLACE FROM INVENTORY");
        }
        return 1;
    }
    if (kind == kind_drone && state == CRAFT_LOST) {
        lines.add_label("%s - DESTROYED", kind, index);
        if (in_stores(REPLACEMENT_DRONE_ITEM)) {
            // Carries the drone's index instead of the function, because the drone on the page is
            // not the selected craft.
            lines.button(index, drone_replace_clicked);
            lines.add("REPLACE FROM INVENTORY");
        } else {
            lines.add("NO REPLACEMENT AVAILABLE");
        }
        return 1;
    }
    if (craft_is_available(kind, index)) return 0;
    char line[80];
    std::snprintf(line, sizeof line, "%s - NOT ON-BOARD", craft_label(kind, index));
    text_centre(line, 400, 470);
    return 2;
}

// The craft comes from the selection, since the zone's value is the function to reopen. One
// replacement item is taken from the stores, the craft's record is set up anew and the craft is
// given a bay.
std::int32_t craft_replace_clicked(HotZone* zone)
{
    if (!zone || !gamer) return 0;
    const int index = craft_selection_index;
    if (index < 0 || index >= CRAFT_RECORD_COUNT) return 0;
    switch (craft_selection_kind) {
    case kind_fighter:
        gamer->add_items(REPLACEMENT_FIGHTER_ITEM, -1);
        gamer->fighters[index].fighter_bay_init(index);
        gamer->best_free_fighter_bay(index);
        break;
    case kind_shuttle:
        gamer->add_items(REPLACEMENT_SHUTTLE_ITEM, -1);
        gamer->shuttles[index].shuttle_bay_init(index);
        gamer->return_shuttle_to_bay(index);
        break;
    case kind_oc:
        gamer->add_items(REPLACEMENT_OC_ITEM, -1);
        gamer->other_craft[index].oc_bay_init(index);
        gamer->return_oc_to_bay(index);
        break;
    default: return 0;
    }
    // The replace button's value is a function number, so the click can be handed on as if the bar
    // had been used; the check then runs again on the renewed craft.
    return loadout_function_clicked(zone);
}

std::int32_t drone_replace_clicked(HotZone* zone)
{
    if (!zone || !gamer || zone->value < 0 || zone->value >= CRAFT_RECORD_COUNT) return 0;
    // The button is offered while the stores hold a replacement drone, and one is used up here.
    gamer->add_items(REPLACEMENT_DRONE_ITEM, -1);
    gamer->drones[zone->value].drone_bay_init();
    drone_page(zone->value, true);
    return 0;
}

// The pictures have to be loaded before the null call of loadout_nav_top, which sizes the bar from
// them, and are freed once screen_run has returned. Its result is passed on to the caller.
int loadout_page()
{
    screen_open("tac-loa.bmp");
    load_images();
    loadout_nav_top(nullptr);
    const int result = screen_run();
    free_images();
    zones_clear(2, true);
    select_font_none();
    return result;
}
