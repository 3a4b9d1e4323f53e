/*
 * Shows the galaxy map in a scrollable view and lets the player choose a navigation point on it.
 * navitron_screen centres the map on the region of the location label, remembers the destination
 * held on entry, and then loops: dragging and arrow keys move the view origin, Enter hands the
 * cursor position to navitron_pick, and a successful pick redraws the destination line. The
 * origin, the damage status and the remembered destination are shared variables that the screen
 * sets on entry. Whatever moves the origin has to be followed by nav_view_clamp before map_draw.
 */
#include "screens/navitron_screen.h"

#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/input_queues.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/ship_system.h"
#include "data/nav_chart.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "screens/current_location.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/screen_chrome.h"
#include "screens/screen_functions.h"
#include "screens/screen_loop.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <strings.h>

// Map pixel shown at the view's top left corner; kept as float because the arrow steps grow by
// fractions of a pixel.
float nav_scroll_x = 0.0f, nav_scroll_y = 0.0f;
ScreenImage navitron_galaxy;
// 1 in order, 2 damaged, 3 destroyed; worked out once each time the screen is entered.
std::int16_t navitron_status = 1;
std::string nav_previous_destination;
bool nav_info_drawn = false;
NavArrowKeys nav_arrow_keys;

namespace {

constexpr int kSystemNavitron = 2;
constexpr int kSystemMainComputer = 3;
constexpr int kNavigationOfficer = 4;
constexpr int kHyperspaceItem = 435;
constexpr int kScreenNavitron = 8;
constexpr int kKeyAltQ = 593; // modifier byte 2 (Alt) over 'Q'
constexpr std::uint32_t kGreen = 0xff55ff55u;
constexpr std::uint32_t kRed = 0xffff0000u;
// Held-key indices of the arrow keys (extended keys at 0x80 | scan code) and of Q.
constexpr int kScanLeft = 0xcb, kScanRight = 0xcd, kScanUp = 0xc8, kScanDown = 0xd0, kScanQ = 0x10;
constexpr int kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;
constexpr const char* kNoDestination = "- - - - -";

std::string upper(const char* text)
{
    std::string s = text ? text : "";
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

template <std::size_t N> std::string field_text(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

bool system_destroyed(int n)
{
    return gamer && system_is_destroyed(gamer->ship_system(n));
}

// Moves one direction's origin by the held key; a new key restarts its timer.
float arrow_step(int& held, std::uint32_t& since, int key, std::uint32_t now_ms)
{
    // A released key passes 0, which also resets held, so the next press starts slowly again. The
    // step grows with the time held: 1 pixel at first, 2 after 500 ms, 3 after a second.
    if (key != held) {
        held = key;
        since = now_ms;
    }
    if (key == 0) return 0.0f;
    return 1.0f + 0.002f * float(now_ms - since);
}

void map_draw()
{
    if (navitron_galaxy.texture < 0 && navitron_galaxy.width == 0) return;
    image_blit_part(navitron_galaxy, int(nav_scroll_y), int(nav_scroll_x), kNavViewHeight, kNavViewWidth, kNavViewTop,
                    kNavViewLeft, false);
}

int sign(int v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// The state of the screen's own input between passes.
struct NavInput {
    bool dragging = false;
    int drag_x = 0, drag_y = 0;
    bool q_down = false;
};

// Leaves to the screen it was opened from (flight when that is the Navitron itself).
int leave_target()
{
    return return_screen == kScreenNavitron ? SCREEN_FLIGHT : return_screen;
}

} // namespace

int navitron_status_now()
{
    // Destruction of either system outranks damage, and damage to the main computer alone still
    // counts as 1.
    if (system_destroyed(kSystemNavitron) || system_destroyed(kSystemMainComputer)) return 3;
    if (gamer && system_is_damaged(gamer->ship_system(kSystemNavitron))) return 2;
    return 1;
}

void nav_view_clamp(int image_width, int image_height)
{
    // An image smaller than the view gives a limit of 0, which also keeps the bounds in the order
    // that std::clamp requires.
    const float max_x = float(std::max(0, image_width - kNavViewWidth));
    const float max_y = float(std::max(0, image_height - kNavViewHeight));
    nav_scroll_x = std::clamp(nav_scroll_x, 0.0f, max_x);
    nav_scroll_y = std::clamp(nav_scroll_y, 0.0f, max_y);
}

void nav_view_centre(int map_x, int map_y, int image_width, int image_height)
{
    nav_scroll_x = float(map_x - kNavViewWidth / 2);
    nav_scroll_y = float(map_y - kNavViewHeight / 2);
    nav_view_clamp(image_width, image_height);
}

bool nav_arrow_pass(NavArrowKeys& keys, bool left, bool right, bool up, bool down, std::uint32_t now_ms)
{
    // Left wins over right and up over down; the axes are timed apart, so diagonal movement works.
    // The result tells that a key is held, even at the map's edge, and clamping is left to the
    // caller.
    const int h = left ? kVkLeft : right ? kVkRight : 0;
    const int v = up ? kVkUp : down ? kVkDown : 0;
    const float dx = arrow_step(keys.horizontal, keys.horizontal_ms, h, now_ms);
    const float dy = arrow_step(keys.vertical, keys.vertical_ms, v, now_ms);
    nav_scroll_x += h == kVkLeft ? -dx : dx;
    nav_scroll_y += v == kVkUp ? -dy : dy;
    return h != 0 || v != 0;
}

const char* nav_region_label(const char* name)
{
    // The returned pointer refers to this one string, so a label must be printed or copied before
    // the next call.
    static std::string label;
    const std::string wanted = upper(name);
    label = wanted;
    for (int r = 0; r < nav_region_count(); ++r) {
        const NavRegion* region = nav_region_at(r);
        // The match is exact against the upper-cased name, so only region names stored in capitals
        // can get a sector. Without one the upper-cased name comes back alone.
        if (!region || region->name != wanted) continue;
        for (int s = 0; s < nav_sector_count(); ++s)
            if (const NavSector* sector = nav_sector_at(s); sector && sector->name == region->sector_name) {
                label = region->name + "/" + sector->name;
                return label.c_str();
            }
    }
    return label.c_str();
}

const NavRegion* nav_region_near(float map_x, float map_y)
{
    for (int r = 0; r < nav_region_count(); ++r) {
        const NavRegion* region = nav_region_at(r);
        if (!region) continue;
        // Strictly under 10 pixels on both axes: a region at x 200 is hit at 209.5 but not at 210.
        // Where two overlap, the first in the chart wins, not the nearer.
        if (std::fabs(float(chart_region_map_x(*region)) - map_x) < 10.0f &&
            std::fabs(float(chart_region_map_y(*region)) - map_y) < 10.0f)
            return region;
    }
    return nullptr;
}

const NavRegion* navitron_pick(int cursor_x, int cursor_y)
{
    if (!gamer) return nullptr;
    const CrewMember* officer = gamer->crew_member(kNavigationOfficer);
    if (!officer || officer->location() != LOCATION_ON_STATION) return nullptr;
    if (gamer->career != 0 && gamer->career != 2 && gamer->career != 9) return nullptr;
    const NavRegion* region = nullptr;
    // The officer's ability is the skill that grows with service.
    if (officer->ability > 34 || game_rand() % 5 > 0) {
        // Turns the cursor into map pixels by removing the view's corner and adding the scroll: at
        // the view's left edge with a scroll of 120, map x is 120. With an ability of 34 or less,
        // a remainder of 0 out of five takes the random branch instead.
        region = nav_region_near(float(cursor_x - kNavViewLeft) + nav_scroll_x,
                                 float(cursor_y - kNavViewTop) + nav_scroll_y);
    } else if (const int count = nav_region_count(); count > 0) {
        // A chart without regions has nothing to pick at random.
        region = nav_region_at(game_rand() % count);
    }
    if (!region || region->name == gamer->current_loc()) return nullptr;
    gamer->set_nav_point(region->name.c_str());
    // The second point follows only when the item is carried, its state is 2 and player_state() is
    // 0; otherwise just the first one changes.
    if (gamer->item_count(kHyperspaceItem) > 0 && player_state() == 0 && gamer->item_state(kHyperspaceItem) == 2)
        gamer->set_hsd_nav_point(region->name.c_str());
    return region;
}

void navitron_info_draw()
{
    if (!gamer) return;
    constexpr int label_x = 285, value_x = 435;
    text_colour(kGreen);
    if (navitron_status == 3) {
        if (gamer->assignment == GAME_MODE_INSTANT_ACTION) {
            print_left("THIS GALAXY IS UNCHARTED", label_x, 215);
        } else {
            text_colour(kRed);
            print_left("NAVITRON COMPUTER IS DESTROYED", label_x, 430);
            print_left("AND CANNOT BE ACCESSED.", label_x, 448);
        }
        return;
    }
    if (!nav_info_drawn) {
        print_left("CURRENT LOCATION:", label_x, 415);
        print_left(nav_region_label(gamer->current_loc()), value_x, 415);
        print_left("PREVIOUS DESTINATION:", label_x, 433);
        print_left(nav_previous_destination.empty() ? kNoDestination
                                                    : nav_region_label(nav_previous_destination.c_str()),
                   value_x, 433);
        print_left("CURRENT DESTINATION:", label_x, 451);
        nav_info_drawn = true;
    } else {
        // Later calls restore and reprint only the destination's value. The box covers y 448 to
        // 468, around the text at 451, so the old name does not show through.
        screen_restore_rect(448, 430, 21, 181);
    }
    const std::string point = field_text(gamer->nav_point);
    // nav_previous_destination is nav_point as it was on entry, so the dashes stand until a
    // different region is picked; picking the old one again also shows dashes.
    print_left(point == nav_previous_destination ? kNoDestination : nav_region_label(point.c_str()), value_x, 451);
}

int navitron_screen()
{
    if (active_screen != kScreenNavitron) return 0;
    nav_scroll_x = nav_scroll_y = 0.0f;
    int font = -1;
    frontend_font_load(font);
    screen_open("navitron.bmp");
    frontend_font_select(&font);
    image_load("galaxy.bmp", navitron_galaxy);
    const int image_w = navitron_galaxy.width, image_h = navitron_galaxy.height;

    navitron_status = std::int16_t(navitron_status_now());
    if (navitron_status == 2) {
        text_colour(kRed);
        print_left("WARNING:", 21, 446);
        print_left("THIS SYSTEM MAY MALFUNCTION", 21, 461);
    }
    for (int r = 0; r < nav_region_count(); ++r) {
        const NavRegion* region = nav_region_at(r);
        if (!region || strcasecmp(region->name.c_str(), navitron_location_label.c_str()) != 0) continue;
        bool sector_known = false;
        for (int s = 0; s < nav_sector_count(); ++s)
            if (const NavSector* sector = nav_sector_at(s); sector && sector->name == region->sector_name)
                sector_known = true;
        // The map is centred only for a region whose sector is in the chart; otherwise the view
        // stays at the map's top left corner.
        if (!sector_known) continue;
        if (gamer) gamer->set_location_text(region->name.c_str());
        nav_view_centre(chart_region_map_x(*region), chart_region_map_y(*region), image_w, image_h);
        break;
    }
    nav_previous_destination = gamer ? field_text(gamer->nav_point) : std::string();
    nav_info_drawn = false;
    navitron_info_draw();
    zones_clear(0, true);
    map_draw();

    nav_arrow_keys = NavArrowKeys();
    NavInput input;
    int result = 0;
    for (;;) {
        int x = 0, y = 0;
        cursor_position(x, y);
        platform_sleep_ms(2);
        if (window_close_requested()) break;
        // While this button is held the pass skips screen_loop, so it must flip the screen itself,
        // and keys and hot zones wait. The view moves one pixel a pass toward the cursor's side of
        // the starting point, however far away the cursor is.
        if (mouse_buttons & 2) {
            if (!input.dragging) {
                input.dragging = true;
                input.drag_x = x;
                input.drag_y = y;
            }
            nav_scroll_x += float(sign(x - input.drag_x));
            nav_scroll_y += float(sign(y - input.drag_y));
            nav_view_clamp(image_w, image_h);
            map_draw();
            screen_flip();
            continue;
        }
        input.dragging = false;
        const int chosen = screen_loop(SCREEN_LOOP_ONE_PASS | SCREEN_LOOP_POPUP);
        if (chosen != -1) {
            result = chosen;
            break;
        }
        const bool moved = nav_arrow_pass(nav_arrow_keys, platform_key_is_down(kScanLeft),
                                          platform_key_is_down(kScanRight), platform_key_is_down(kScanUp),
                                          platform_key_is_down(kScanDown), platform_clock_ms());
        nav_view_clamp(image_w, image_h);
        if (moved) map_draw();

        int key = key_with_modifiers();
        // Alt and a letter bring no typed character: Alt+Q is the Q key pressed while Alt is held.
        const bool q_down = platform_key_is_down(kScanQ);
        // Fires only on the pass in which Q goes down with Alt held; the remembered state stops a
        // held key from repeating.
        if (q_down && !input.q_down && alt_held()) key = kKeyAltQ;
        input.q_down = q_down;
        if (key == 13) {
            if (navitron_status != 3 && navitron_pick(x, y)) navitron_info_draw();
        } else if (key == kKeyAltQ) {
            // Back where it was opened from: a result of 0 would have the game open the Navitron again.
            active_screen = std::int16_t(return_screen);
            result = leave_target();
            break;
        }
    }
    // The font is deselected before it is freed, so that no released font stays selected.
    frontend_font_select(nullptr);
    frontend_font_free(font);
    image_free(navitron_galaxy);
    return result;
}
