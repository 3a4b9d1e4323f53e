#pragma once
#include "screens/screen_image.h"

#include <cstdint>
#include <string>

// The Navitron computer (screen 8, `navitron_screen` in screens/screen_functions.h): a scrollable galaxy
// map on which a click picks the ship's destination. The rules are functions of the commander record and
// the navigation chart, so that commander-script and the tests run them without a device.

struct NavRegion;

// The view: 590 x 350 pixels of the galaxy picture at screen (x 20, y 60); its origin in picture pixels.
inline constexpr int kNavViewWidth = 590;
inline constexpr int kNavViewHeight = 350;
inline constexpr int kNavViewLeft = 20;
inline constexpr int kNavViewTop = 60;
extern float nav_scroll_x, nav_scroll_y;
extern ScreenImage navitron_galaxy; // "galaxy.bmp"

// 1 working, 2 damaged (may malfunction), 3 destroyed.
extern std::int16_t navitron_status;
extern std::string nav_previous_destination;
extern bool nav_info_drawn;

// The held arrow key of each direction (virtual key, 0 none) and when it went down.
struct NavArrowKeys {
    int horizontal = 0, vertical = 0;
    std::uint32_t horizontal_ms = 0, vertical_ms = 0;
};
extern NavArrowKeys nav_arrow_keys;

// The status from ship systems 2 (the Navitron) and 3 (the main computer).
int navitron_status_now();
// Keeps the view inside a picture of that size.
void nav_view_clamp(int image_width, int image_height);
// Centres the view on a picture point, then keeps it inside.
void nav_view_centre(int map_x, int map_y, int image_width, int image_height);
// One pass of the arrow keys held at `now_ms`: a new key restarts its direction's timer and the view
// moves 1 + 0.002 x held milliseconds; true when any arrow was down.
bool nav_arrow_pass(NavArrowKeys& keys, bool left, bool right, bool up, bool down, std::uint32_t now_ms);
// "REGION/SECTOR" of the chart region of that name (compared upper-cased; the argument is not changed);
// the name upper-cased when the chart has no such region.
const char* nav_region_label(const char* name);
// The first chart region whose picture point lies within less than 10 pixels of (map_x, map_y) on both
// axes; null for none.
const NavRegion* nav_region_near(float map_x, float map_y);
// A click at the screen point (cursor_x, cursor_y) with the present view: the navigation officer and the
// career must allow it; a navigation officer of ability 34 or less picks a random region one time in
// five. The region picked becomes the destination (and the hyperspace destination when the ship can use
// it) unless it is the current location. Answers the region picked, null when none.
const NavRegion* navitron_pick(int cursor_x, int cursor_y);
// The information lines (location, previous and current destination, or the destroyed notice).
void navitron_info_draw();
