/*
 * Draws what the screens have in common: a background with a title picture over it, the condition
 * and repair lines, picture reveals and centred messages. screen_open goes through screen_title to
 * screen_background, which keeps both pictures loaded; screen_restore_rect later copies from them
 * to wipe part of the screen, so a background must have been set first. The remaining functions
 * answer where the player is, from the craft class and dock name in the shared gamer record.
 */
#include "screens/screen_chrome.h"

#include "core/frame_state.h"
#include "core/game_calendar.h"
#include "core/input_queues.h"
#include "core/message_pump.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "data/nav_chart.h"
#include "gfx/gfx_device.h"
#include "platform/clock.h"
#include "screens/frontend_text.h"
#include "screens/screen_loop.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

ScreenImage screen_background_image;
ScreenImage screen_title_image;
std::string screen_title_name;
const char* const background_file_name = "locbak.bmp";
std::int32_t craft_selection_kind = 0;
std::int32_t craft_selection_index = -1;

namespace {
int location_kind_value = 0;

// A fixed field may be filled to its last byte with no terminator, so the length search stops at
// N.
template <std::size_t N> std::string field_text(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}
} // namespace

// Codes start at 1, so code 1 is "GREEN". Any other code gives null, which screen_status_line
// takes as a sign to draw no condition.
const char* condition_name(int code)
{
    static const char* const names[] = {"GREEN", "YELLOW", "RED", "EVACUATE"};
    return code >= 1 && code <= 4 ? names[code - 1] : nullptr;
}

std::uint32_t condition_colour(int code)
{
    static const std::uint32_t colours[] = {0xff00aa00u, 0xffffff00u, 0xffaa0000u, 0xffaa0000u};
    return code >= 1 && code <= 4 ? colours[code - 1] : 0;
}

void screen_background(const char* background, const char* title)
{
    tooltip_hide(true, false);
    image_free(screen_background_image);
    image_load(background, screen_background_image);
    // Without a title the name is emptied and the old title picture stays freed, so nothing of the
    // previous screen is carried over.
    screen_title_name = title ? title : "";
    image_free(screen_title_image);
    if (title) {
        image_load_reloadable(title, screen_title_image);
        if (gfx_device) gfx_device->Clear(1);
        image_blit_part(screen_background_image, 0, 0, screen_background_image.height, screen_background_image.width,
                        0, 0, false);
        image_blit_quad(screen_title_image, 0, 0, screen_title_image.height, screen_title_image.width, 0, 0);
    } else {
        image_blit_part(screen_background_image, 0, 0, screen_background_image.height, screen_background_image.width,
                        0, 0, false);
    }
}

void screen_title(const char* title)
{
    tooltip_hide(true, false);
    screen_background(background_file_name, title);
}

void screen_open(const char* title)
{
    screen_title(title);
    frontend_font_select(nullptr);
    const int s = active_screen;
    // These five screens, and any screen while the player is in a craft of class 1 to 4, go
    // without the status line.
    if (s == 7 || s == 10 || s == 17 || s == 11 || s == 8 || player_state() != 0) return;
    screen_status_line(450, 470);
}

void screen_restore_rect(int y, int x, int height, int width)
{
    if (height <= 0 || width <= 0) return;
    // The background goes first and the title over it, the same order as in screen_background,
    // with equal source and target positions so the patch fits its surroundings.
    image_blit_part(screen_background_image, y, x, height, width, y, x, false);
    image_blit_quad(screen_title_image, y, x, height, width, y, x);
}

void screen_status_line(int y, int x)
{
    if (!gamer) return;
    const int code = gamer->condition;
    if (const char* name = condition_name(code)) {
        // Clears the old text first. For the call from screen_open, y 450 and x 470, this covers y
        // 435 to 465 and x 320 to 620, which also takes in the repair line's position at y 438.
        screen_restore_rect(y - 15, x - 150, 30, 300);
        text_colour(condition_colour(code));
        char line[96];
        std::snprintf(line, sizeof line, "CONDITION: %s  %s", name, minutes_to_date_time_text(gamer->clock));
        text_centre_yx(y, x, line);
    }
    // The spare systems-engineer posts hold the repairs under way.
    int end = -1;
    for (int post = 20; post < 30; ++post) {
        const CrewMember* engineer = gamer->system_engineers[post].get();
        if (!engineer || engineer->location() < 0 || engineer->location() >= 737) continue;
        // The latest time wins: repairs ending at minutes 5000 and 7200 show 7200. With no repair
        // the value stays -1 and no line is drawn.
        end = std::max(end, gamer->repair_minutes(engineer->location()));
    }
    if (end < 0) return;
    char line[96];
    std::snprintf(line, sizeof line, "REPAIRS END TIME: %s", minutes_to_date_time_text(end));
    text_centre_yx(y - 12, x, line);
}

namespace {

// Spins until the front-end tick moves on (or the window is closing).
void wait_for_tick()
{
    const int start = ui_tick();
    while (ui_tick() == start && !window_close_requested()) platform_sleep_ms(1);
}

} // namespace

// The sign of step picks the direction. A negative step draws rows straight to the screen; a
// positive one fills in columns on a copy. With step 4 the passes draw columns 0, 4, 8, then 1, 5,
// 9, and so on until pass 3 completes the picture.
void image_reveal_interlaced(const ScreenImage& image, int y, int x, bool keyed, int step, bool wait)
{
    if (step < 0) {
        const int stride = -step;
        for (int pass = 0; pass <= stride; ++pass) {
            for (int row = pass; row < image.height; row += stride)
                image_blit_part(image, row, 0, 1, image.width, y + row, x, keyed);
            if (wait) wait_for_tick();
            screen_flip();
            if (window_close_requested()) return;
        }
        return;
    }
    ScreenImage copy;
    // Starting from the screen's own pixels keeps the old view in the columns not yet revealed.
    image_grab_screen(copy, y, x, image.height, image.width);
    for (int pass = 0; pass < step; ++pass) {
        // Columns stop below the width: column `width` lies past the picture.
        for (int column = pass; column < image.width; column += step)
            image_copy_into(copy, image, 0, column, image.height, 1, 0, column, keyed);
        image_blit_part(copy, 0, 0, image.height, image.width, y, x, false);
        screen_flip();
        if (wait) wait_for_tick();
        // Leaves the loop without returning, so the copy is still freed.
        if (window_close_requested()) break;
    }
    image_free(copy);
    pump_messages();
    screen_flip();
}

int player_state()
{
    if (!gamer) return 0;
    const int s = gamer->player_craft_class;
    return s >= 1 && s <= 4 ? s : 0;
}

void select_own_craft()
{
    craft_selection_kind = player_state();
    // Uses the kind just set: with no craft the index is -1, never a stale one.
    craft_selection_index = craft_selection_kind != 0 && gamer ? gamer->player_craft_index : -1;
}

// Headquarters is matched without regard to case, other docks exactly. Regions are searched in
// turn, list a before list b, and the first match decides between 2 and 3. An empty or unknown
// name gives 0.
int dock_location_kind()
{
    if (!gamer) return 1;
    const std::string dock = field_text(gamer->dock_location);
    if (strcasecmp(dock.c_str(), "GALCOMHQ") == 0) return 1;
    if (dock.empty()) return 0;
    for (int r = 0; r < nav_region_count(); ++r) {
        const NavRegion* region = nav_region_at(r);
        for (int i = 0; i < region_location_count_a(region); ++i)
            if (const NavLocation* l = region_location_a(region, i); l && l->name == dock) return 2;
        for (int i = 0; i < region_location_count_b(region); ++i)
            if (const NavLocation* l = region_location_b(region, i); l && l->name == dock) return 3;
    }
    return 0;
}

void set_location_kind(int kind)
{
    location_kind_value = kind;
}

int location_kind()
{
    return location_kind_value;
}

int midpoint(int a, int b)
{
    // Avoids forming a + b, which could overflow for two large values. Halves are dropped towards
    // a: 10 and 15 give 12, but 15 and 10 give 13.
    return a + (b - a) / 2;
}

void frontend_message(const char* text)
{
    char upper[256] = {};
    // Cuts the text to 255 characters and turns null into an empty message.
    std::snprintf(upper, sizeof upper, "%s", text ? text : "");
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    frontend_font_select(nullptr);
    text_colour(0xffaa0000u);
    text_centre(upper, 240, 320);
}
