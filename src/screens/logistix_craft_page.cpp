/*
 * Runs the craft page: a strip of kinds, then a strip of decks or craft, then the picture, title
 * and system list of the one picked. Clicks go from `craft_category_clicked` through
 * `open_category` to `draw_craft_list`, whose zones lead to `craft_selected` and `select_craft`.
 * The strips' zones are in group 2 and the panel's in group 3, so one can be cleared without the
 * other. `craft_selection_kind` and `craft_selection_index` hold the choice between the steps.
 * When `locked` is set, the kind strip is passed over and the commander's own craft is selected at
 * once.
 */
#include "screens/logistix_craft_page.h"

#include "crew/craft_records.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "gfx/gfx_device.h"
#include "screens/computer_helpers.h"
#include "screens/craft_buttons.h"
#include "screens/craft_selection.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/logistix_base_work.h"
#include "screens/logistix_engineering.h"
#include "screens/logistix_screen.h"
#include "screens/logistix_system_list.h"
#include "screens/screen_chrome.h"
#include "screens/screen_loop.h"

#include <cstdio>

std::int32_t craft_strip_first = 0;
std::int32_t last_craft_category = 0;
ScreenImage logistix_work_buttons[5][2];

namespace {

constexpr int strip_y = 205, strip_x = 72;
constexpr int picture_y = 40, picture_x = 50, picture_height = 160, picture_width = 256;
constexpr std::uint32_t title_green = 0xff55ff55u;

ScreenImage left_arrow;  // "ar41.bmp"
ScreenImage right_arrow; // "ar51.bmp"
ScreenImage deck_buttons[4];
ScreenImage gauge_frame; // "slider05.bmp"
ScreenImage gauge_fill;  // "slider06.bmp"
// Set by `craft_page` for as long as the page runs. While it is true there is no strip on the
// screen, so the click handlers must not draw one.
bool locked = false;

bool left_button_down()
{
    return (ui_buttons & 1) != 0;
}

// Each image is freed before it is loaded, so opening the page again does not pile up textures.
// The deck files count from 1: `j` 0 loads "lx-deck1.bmp".
void load_images()
{
    image_free(left_arrow);
    image_free(right_arrow);
    image_load("ar41.bmp", left_arrow);
    image_load("ar51.bmp", right_arrow);
    char name[32];
    for (int pair = 0; pair < 5; ++pair)
        for (int v = 0; v < 2; ++v) {
            image_free(logistix_work_buttons[pair][v]);
            std::snprintf(name, sizeof name, "lxcbut%d%d.bmp", pair, v);
            image_load(name, logistix_work_buttons[pair][v]);
        }
    for (int j = 0; j < 4; ++j) {
        image_free(deck_buttons[j]);
        std::snprintf(name, sizeof name, "lx-deck%d.bmp", j + 1);
        image_load(name, deck_buttons[j]);
    }
}

// Also frees the two gauge images, which `craft_page` loads itself and not `load_images`.
void free_images()
{
    image_free(left_arrow);
    image_free(right_arrow);
    for (auto& pair : logistix_work_buttons)
        for (auto& image : pair) image_free(image);
    for (auto& image : deck_buttons) image_free(image);
    image_free(gauge_frame);
    image_free(gauge_fill);
}

void restore_picture_area()
{
    screen_restore_rect(picture_y, picture_x, picture_height, picture_width);
}

// The kind strip's cells, one zone per kind that has any deck or craft.
void add_kind_zones()
{
    const int w = logistix_kind_strip.width, h = logistix_kind_strip.height;
    const int cells = craft_kind_cells();
    for (int c = 0; c < 4; ++c) {
        // A kind without entries leaves its cell drawn but without a zone, so the other cells keep
        // their places.
        if (!(cells & (1 << c))) continue;
        // Multiplying before dividing spreads a width that is no multiple of 4 over the cells
        // without a gap. With a strip 256 wide, cell 1 runs from x 72 + 64 = 136 to 72 + 128 - 1 =
        // 199.
        HotZone* zone = zone_add_rect(strip_y, strip_x + c * w / 4, strip_y + h, strip_x + (c + 1) * w / 4 - 1, 2, c,
                                      craft_category_clicked);
        // The action runs for a mere hover too, which is why the handlers test the left button
        // before they act.
        if (zone) zone->flags = ZONE_HOVER_ACTION;
    }
}

// Draws the hover box on the zone so that it stays drawn: the box is captured with what is under it,
// forgotten, and the capture drawn back.
void keep_hover_box(HotZone* zone, int y, int x, int height, int width)
{
    hover_highlight(zone);
    ScreenImage capture;
    image_grab_screen(capture, y, x, height, width);
    hover_highlight(nullptr);
    image_blit(capture, y, x, false);
    image_free(capture);
}

// `value` is kept in `last_craft_category` because the scroll arrows reopen the same kind through
// it. With `initial` true, `draw_craft_list` ignores `value` and keeps the kind already selected,
// so -1 will do.
void open_category(bool initial, int value)
{
    craft_strip_first = 0;
    last_craft_category = value;
    screen_restore_rect(strip_y, strip_x, logistix_kind_strip.height, logistix_kind_strip.width);
    draw_craft_list(initial, value);
}

int loaded_slots(const std::int16_t (&slots)[10])
{
    int n = 0;
    for (std::int16_t s : slots)
        if (s != EMPTY_ITEM) ++n;
    return n;
}

void draw_status_block()
{
    const CraftStatusBlock b = craft_status_block();
    if (!b.shown) return;
    char value[16];
    const std::uint32_t charge_colour = ratio_colour(b.charge, 100);
    text_colour(charge_colour);
    text_left_yx(270, 45, "POWER CHARGE");
    std::snprintf(value, sizeof value, "%d", b.charge);
    text_right_yx(270, 265, value);
    draw_gauge(gauge_frame, gauge_fill, 270, 165, b.charge);
    if (b.loadout) {
        const std::uint32_t load_colour = ratio_colour(b.loaded, 10);
        text_colour(load_colour);
        text_left_yx(290, 45, "WEAPONS LOADOUT");
        std::snprintf(value, sizeof value, "%d", b.loaded);
        text_right_yx(290, 265, value);
        // The gauge takes a percentage and there are ten slots, so 7 loaded slots give 70.
        draw_gauge(gauge_frame, gauge_fill, 290, 165, b.loaded * 10);
    }
    // The button is in group 3, so it must be added after that group has been cleared.
    zone_add_image_button(logistix_refit_button, 415, 420, 3, 0, refit_craft_clicked);
}

void select_craft(int kind, int index)
{
    // Takes the place of the engineers' hook, which would otherwise draw their assignments over
    // the system list at the next minute.
    minute_hook = system_list_minute_hook;
    selected_system_row = selected_system_line = -1;
    system_list_page = 0;
    // The picture is looked up by `craft_selection_kind`, which is assigned only further down. It
    // already fits, since `draw_craft_list` or `lock_to_player_craft` has set it to the same kind.
    draw_craft_picture(index);
    zones_clear(3, true);
    // For the commander's own craft, `craft_page` has cleared the panel just before.
    if (!locked) clear_detail_panel();
    draw_status_block();
    restore_picture_area();
    image_blit(logistix_craft_picture, picture_y, picture_x, true);
    craft_selection_kind = kind;
    craft_selection_index = index;

    std::string title = craft_label(kind, index);
    // The three notes are tested one by one, so a craft may carry more than one of them.
    if (craft_is_deployed(kind, index)) title += "  - DEPLOYED";
    if (craft_is_destroyed(kind, index)) title += "  - DESTROYED";
    if (deck_high_radiation(kind, index)) title += "  - HIGH RADIATION";
    draw_craft_title(title.c_str());
    draw_system_list();
}

} // namespace

// Only the last dot counts: "a.b.xyz" becomes "a.b.bmp". A null pointer is taken as an empty text
// and gives no name.
std::string asset_model_picture_name(const char* asset_model)
{
    const std::string text = asset_model ? asset_model : "";
    const std::size_t dot = text.rfind('.');
    if (dot == std::string::npos) return {};
    return text.substr(0, dot + 1) + "bmp";
}

// The dot is not looked for: it survives only when exactly two characters follow it, as in
// "abc.xy", which becomes "abc.bmp".
std::string class_model_picture_name(const std::string& model)
{
    if (model.size() < 2) return {};
    return model.substr(0, model.size() - 2) + "bmp";
}

// In a career `kind` and `index` play no part, as the picture comes from the commander record
// alone. Without a commander or a class the name is empty, and `draw_craft_picture` then draws
// nothing.
std::string craft_picture_name(int kind, int index)
{
    if (!gamer) return {};
    if (gamer->career != 0) return asset_model_picture_name(gamer->asset_model);
    const AssetClass* c = craft_kind_class(kind, index);
    return c ? class_model_picture_name(c->model) : std::string();
}

// Counts of 4, 2, 0 and 1 set bits 0, 1 and 3, which gives 11.
int craft_kind_cells()
{
    int cells = 0;
    for (int c = 0; c < 4; ++c)
        if (craft_count_of_type(c) > 0) cells |= 1 << c;
    return cells;
}

// With 6 craft and `first` 4, two are shown, the right arrow is inactive (8 is not below 6) and
// the left arrow scrolls back. With `first` 0 it would show four, and the left arrow would leave
// the strip.
CraftStripView craft_strip_view(int kind, int first)
{
    CraftStripView v;
    v.count = craft_count_of_type(kind);
    for (int d = 0; d < 4 && first + d < v.count; ++d) ++v.shown;
    v.right_active = first + 4 < v.count;
    v.left_scrolls = first > 0;
    return v;
}

CraftStatusBlock craft_status_block()
{
    CraftStatusBlock b;
    const std::int16_t* charge = player_craft_charge();
    if (!charge || !gamer || gamer->dock_location[0] == '\0') return b;
    b.shown = true;
    b.charge = *charge;
    // The slots are read from the commander's own craft, not from `craft_selection_index`; only
    // the kind comes from the selection.
    const int k = gamer->player_craft_index;
    switch (craft_selection_kind) {
    case 1:
        b.loadout = true;
        b.loaded = loaded_slots(gamer->fighters[k].stores);
        break;
    case 3:
        b.loadout = true;
        b.loaded = loaded_slots(gamer->other_craft[k].gun_ammo);
        break;
    default:
        break;
    }
    return b;
}

// Folds the craft class codes into the kinds of the strip, so class 7 gives kind 2 and class 11
// gives kind 3. Class 0 means no craft of his own and leaves the selection as it was. The selected
// system is dropped, as a row of another craft's list would mean nothing here.
bool lock_to_player_craft()
{
    if (!gamer || gamer->player_craft_class == 0) return false;
    craft_selection_index = gamer->player_craft_index;
    selected_system_row = selected_system_line = -1;
    switch (gamer->player_craft_class) {
    case 1:
        craft_selection_kind = 1;
        return true;
    case 2:
    case 6:
    case 7:
    case 8:
        craft_selection_kind = 2;
        return true;
    case 3:
    case 10:
    case 11:
    case 12:
        craft_selection_kind = 3;
        return true;
    default:
        return false;
    }
}

void clear_detail_panel()
{
    screen_restore_rect(250, 45, 178, 275);
}

// An empty text just wipes the old title. The centre, 178, is the middle of the restored strip: 50
// + 256 / 2.
void draw_craft_title(const char* text)
{
    if (!gamer || gamer->has_carrier != 1) return;
    screen_restore_rect(24, 50, 20, 256);
    text_colour(title_green);
    text_centre_yx(24, 178, text);
}

// Draws nothing on the screen: the bitmap is stretched into `logistix_craft_picture`, which the
// callers then show. An empty name leaves the previous picture in it.
void draw_craft_picture(int index)
{
    const std::string name = craft_picture_name(craft_selection_kind, index);
    if (name.empty()) return;
    ScreenImage bitmap;
    image_load(name.c_str(), bitmap);
    // The target is made once and reused for each craft until `logistix_free_images` drops it. A
    // negative `texture` means that there is none yet.
    if (logistix_craft_picture.texture < 0)
        image_create(logistix_craft_picture, nullptr, picture_height, picture_width);
    if (gfx_device && logistix_craft_picture.texture >= 0)
        gfx_device->StretchTexture(logistix_craft_picture.texture, bitmap.texture);
    image_free(bitmap);
}

// Builds the strip's image first, then the zones and arrows that go with it. With `initial` true
// it stops after the images, for a commander who sees only his own craft.
void draw_craft_list(bool initial, int kind)
{
    if (!initial) craft_selection_kind = kind;
    const int shown_kind = craft_selection_kind;
    image_free(logistix_craft_strip);
    if (shown_kind == 0) {
        const int w = deck_buttons[0].width, h = deck_buttons[0].height;
        image_create(logistix_craft_strip, nullptr, h, 4 * (w + 2));
        // Each deck takes its width plus 2, with one pixel free on either side: buttons 50 wide
        // stand at 1, 53, 105 and 157 in a strip of 208.
        for (int j = 0; j < 4; ++j)
            image_copy_into(logistix_craft_strip, deck_buttons[j], 0, 0, h, w, 0, 1 + j * (w + 2), false);
    } else {
        const ScreenImage& b = launch_craft_buttons[0][1];
        image_create(logistix_craft_strip, nullptr, b.height, 4 * b.width + 8);
        const int count = craft_count_of_type(shown_kind);
        // Ends at the fourth cell, at the last craft or at the last loaded button, whichever comes
        // first; the last test keeps the index inside `launch_craft_buttons`.
        for (int d = 0; d < 4 && craft_strip_first + d < count && craft_strip_first + d < CRAFT_BUTTON_COUNT; ++d) {
            const ScreenImage& button = launch_craft_buttons[craft_strip_first + d][1];
            image_copy_into(logistix_craft_strip, button, 0, 0, button.height, button.width, 0, d * (b.width + 2),
                            false);
        }
    }
    draw_craft_picture(craft_strip_first);
    if (initial) return;

    // Removes the kind cells or the zones of the previous four craft, which lie in the same place
    // as the new ones.
    zones_clear(2, false);
    const CraftStripView v = craft_strip_view(shown_kind, craft_strip_first);
    const int sw = logistix_craft_strip.width, sh = logistix_craft_strip.height;
    for (int d = 0; d < v.shown; ++d) {
        HotZone* zone = zone_add_rect(strip_y, strip_x + d * sw / 4, strip_y + sh, strip_x + (d + 1) * sw / 4 - 1, 2,
                                      craft_strip_first + d, craft_selected);
        if (zone) {
            // The kind travels in `tag` and the craft's index in `value`, so `craft_selected`
            // needs nothing but the zone.
            zone->tag = shown_kind;
            zone->flags = ZONE_HOVER_ACTION;
        }
    }
    if (v.right_active) {
        zone_add_image_button(right_arrow, strip_y, strip_x + sw, 2, 1, craft_list_scroll_clicked);
    } else {
        ScreenImage inactive;
        image_load("ar50.bmp", inactive);
        image_blit(inactive, strip_y, strip_x + sw, true);
        image_free(inactive);
    }
    // Both forms look alike and differ in their action: past the first four craft the arrow
    // scrolls, at the start it returns to the kinds.
    if (v.left_scrolls)
        zone_add_image_button(left_arrow, strip_y, strip_x - left_arrow.width, 2, -1, craft_list_scroll_clicked);
    else
        zone_add_image_button(left_arrow, strip_y, strip_x - left_arrow.width, 2, 0, craft_list_back_clicked);

    image_slide_in(logistix_kind_strip, logistix_craft_strip, strip_y, strip_x, 1);
    image_reveal_interlaced(logistix_craft_picture, picture_y, picture_x, true, -8, true);
    draw_craft_title("");
    clear_detail_panel();
}

// On a hover it redraws the clean strip, which wipes the box of the cell left before, and draws
// the box anew. Only with the left button down does it go on to open the kind.
std::int32_t craft_category_clicked(HotZone* zone)
{
    if (!locked) {
        image_blit(logistix_kind_strip, strip_y, strip_x, false);
        keep_hover_box(zone, strip_y, strip_x, logistix_kind_strip.height, logistix_kind_strip.width);
    }
    if (!left_button_down()) return 0;
    open_category(zone == nullptr, zone ? zone->value : -1);
    return 0;
}

// Undoes what `draw_craft_list` put up. The arrows stand at the ends of the craft strip, so its
// width is needed to find them, and group 2 must be empty before the kind cells are added again.
std::int32_t craft_list_back_clicked(HotZone*)
{
    restore_picture_area();
    draw_craft_title("");
    const int sw = logistix_craft_strip.width;
    screen_restore_rect(strip_y, strip_x + sw, right_arrow.height, right_arrow.width);
    screen_restore_rect(strip_y, strip_x - left_arrow.width, left_arrow.height, left_arrow.width);
    zones_clear(2, true);
    // Also puts the engineers' minute hook back in place of the system list's.
    show_engineering(nullptr);
    clear_detail_panel();
    add_kind_zones();
    // The push ends on its second picture: the kind strip comes back.
    image_slide_in(logistix_craft_strip, logistix_kind_strip, strip_y, strip_x, -1);
    // A deck strip narrower than the kind strip leaves the cells' right end to draw.
    image_blit(logistix_kind_strip, strip_y, strip_x, false);
    return 0;
}

// Moves by whole strips of four, so `craft_strip_first` stays a multiple of 4: from 4 a step back
// gives 0, a step on gives 8.
std::int32_t craft_list_scroll_clicked(HotZone* zone)
{
    craft_strip_first += (zone && zone->value >= 1) ? 4 : -4;
    if (craft_strip_first < 0) craft_strip_first = 0;
    restore_picture_area();
    draw_craft_title("");
    screen_restore_rect(strip_y, strip_x - left_arrow.width, left_arrow.height, left_arrow.width);
    draw_craft_list(false, last_craft_category);
    return 0;
}

// A hover only moves the box and returns 0; a click selects the craft and returns 1. Without a
// zone the present selection is opened again.
std::int32_t craft_selected(HotZone* zone)
{
    if (!locked) {
        image_blit(logistix_craft_strip, strip_y, strip_x, false);
        image_blit(left_arrow, strip_y, strip_x - left_arrow.width, true);
        keep_hover_box(zone, strip_y, strip_x, logistix_craft_strip.height, logistix_craft_strip.width);
    }
    if (!left_button_down()) return 0;
    const int kind = zone ? zone->tag : craft_selection_kind;
    const int index = zone ? zone->value : craft_selection_index;
    select_craft(kind, index);
    return 1;
}

std::int32_t refit_craft_clicked(HotZone*)
{
    ScreenImage capture;
    // The status panel is saved here and drawn back at the end, since `clear_detail_panel` wipes
    // it on the way.
    image_grab_screen(capture, 250, 45, 180, 275);
    draw_system_row(selected_system_row, selected_system_line, false);
    refit_craft(craft_selection_kind, craft_selection_index);
    zones_clear(3, true);
    clear_detail_panel();
    // Reset only after the old row has been redrawn above, and before the list is drawn anew with
    // no row selected.
    selected_system_row = selected_system_line = -1;
    draw_system_list();
    image_blit(capture, 250, 45, false);
    image_free(capture);
    return 0;
}

int craft_page()
{
    load_images();
    zones_clear(2, true);
    screen_open("lx-cra.bmp");
    logistix_draw_tabs();
    image_free(gauge_frame);
    image_free(gauge_fill);
    image_load("slider05.bmp", gauge_frame);
    image_load("slider06.bmp", gauge_fill);

    locked = lock_to_player_craft();
    if (!locked) show_engineering(nullptr);
    // For the commander's own craft this holds only until `select_craft` sets the system list's
    // hook.
    minute_hook = engineering_minute_hook;
    clear_detail_panel();

    if (locked) {
        logistix_draw_tabs();
        // The commander's own craft opens at once, as if its cells had been pressed.
        open_category(true, -1);
        select_craft(craft_selection_kind, craft_selection_index);
    } else {
        image_free(logistix_kind_strip);
        image_free(logistix_kind_strip_copy);
        image_load("lx-but.bmp", logistix_kind_strip);
        // Keeps the backdrop under the strip, which the slide below uses as its first picture.
        image_grab_screen(logistix_kind_strip_copy, strip_y, strip_x, logistix_kind_strip.height,
                          logistix_kind_strip.width);
        add_kind_zones();
        image_slide_in(logistix_kind_strip_copy, logistix_kind_strip, strip_y, strip_x, 1);
    }

    const int result = screen_run();
    // The hook draws on this page's panel, so it must be gone before another page runs.
    minute_hook = nullptr;
    free_images();
    logistix_free_images();
    zones_clear(2, true);
    locked = false;
    return result;
}
