#pragma once
#include "screens/screen_image.h"

#include <cstdint>

// Shared by the Tactical loadout pages and the Tradcom: a message for the player in grey, in the
// default font, centred on x 172 at y 413 as a tooltip (it goes when the tooltip expires).
void trade_message(const char* text);

// The loadout page's selection kinds (craft_selection_kind): 0 the capital ship, 1 fighters, 2 shuttles,
// 3 other craft, 4 the transporter, 5 a drone.

// Takes the function content (zone layers 3 and up) off the page.
void loadout_clear_content();
// Before a craft's function opens: 0 nothing to report, 1 a destroyed or ejected craft was reported
// (with its replacement offer), 2 the craft is not on board.
int craft_replacement_check(int kind, int index, int function);
// The capital ship class's capacity of bay 0, 1 (cargo bays) or 2, 3 (weapon bays); 0 for a bay the
// class lacks or any other number.
int ship_bay_capacity(int bay);

// The Tactical computer's loadout page (page 1, "tac-loa.bmp"): a bar at the top leads to a kind of craft
// (the transporter, the capital ship, fighters, shuttles, other craft), then to one craft from a scrolling
// strip of craft numbers, then to one of its functions. Before a function opens the craft is checked
// (destroyed, crew ejected, away) and a destroyed craft is offered for replacement from the stores.
struct HotZone;

// The bar's segments: 0..5 the functions (weapons, probes, mines, people, cargo, drone), 6 the top bar of
// five equal cells (transporter, capital ship, fighters, shuttles, other craft), 7 the craft strip (16 cells,
// cell j the active number button j + 1), 8..10 the back arrow.
inline constexpr int LOADOUT_SEGMENTS = 11;
inline constexpr int LOADOUT_STRIP_SEGMENT = 7;
inline constexpr int LOADOUT_LEVELS = 11;
inline constexpr int LOADOUT_STRIP_CELLS = 4;
// Where the bar and the chosen cell left of it stand.
inline constexpr int LOADOUT_BAR_Y = 23;
inline constexpr int LOADOUT_BAR_X = 78;
inline constexpr int LOADOUT_CHOSEN_RIGHT = 73;

extern ScreenImage loadout_segments[LOADOUT_SEGMENTS];
// The bar as composed, and its twin (the bar's former look, which the slide pushes out).
extern ScreenImage loadout_bar;
extern ScreenImage loadout_bar_twin;
// Pictures the functions share while the page is open: the empty choice ("none0/1.bmp"), the strip's
// forward arrow ("ar51.bmp"), unload-all and jettison ("uldall0/1.bmp", "jetall0/1.bmp") and the gauge
// ("slider05.bmp" frame, "slider06.bmp" fill).
extern ScreenImage loadout_none_images[2];
extern ScreenImage loadout_forward_arrow;
extern ScreenImage loadout_unload_all[2];
extern ScreenImage loadout_jettison_all[2];
extern ScreenImage loadout_gauge_frame;
extern ScreenImage loadout_gauge_fill;
// Loads (true) or frees the page's pictures: the segments and the strip, the ones above, the craft number
// buttons, the roster tabs and the item-category buttons.
void loadout_page_images(bool load);

// The segments of each bar level, each list ended by -1: 0 the top, 1 the transporter, 2 the capital
// ship, 3..5 the fighter, shuttle and other-craft strips, 6 a shuttle, 7 an other craft, 8 a fighter,
// 9 an unarmed transport, 10 an armed transport.
extern const std::int32_t loadout_nav_path[LOADOUT_LEVELS][5];
// The first craft the strip shows (a multiple of 4); it outlives the page and the three craft kinds
// share it.
extern std::int32_t loadout_strip_first;
// The screen x of each segment of the level composed last.
extern std::int32_t loadout_segment_x[5];

// Replacement craft in the stores.
inline constexpr int REPLACEMENT_FIGHTER_ITEM = 168;
inline constexpr int REPLACEMENT_SHUTTLE_ITEM = 225;
inline constexpr int REPLACEMENT_OC_ITEM = 98;
inline constexpr int REPLACEMENT_DRONE_ITEM = 188;

int loadout_page();
// The bar's size: as wide as the top bar, as high as a function segment.
int loadout_bar_width();
int loadout_bar_height();
// The level the capital ship's cell opens: 2, or 9 and 10 for the unarmed and armed transport classes.
int loadout_capital_level();
// Composes a level's segments into the bar, centred in it (from its left when they are wider), after
// keeping the bar's former look in the twin; `out` receives each segment's screen x from `x` on.
void loadout_bar_compose(const std::int32_t* sequence, std::int32_t* out, int x);

// The bar's zone callbacks. Each first draws the bar with the hover box on its zone; only a press of the
// left button goes on to act (a null zone acts at once).
std::int32_t loadout_nav_top(HotZone* zone);
std::int32_t loadout_transporter_clicked(HotZone* zone);
std::int32_t loadout_kind_clicked(HotZone* zone);
std::int32_t capital_list_clicked(HotZone* zone);
std::int32_t loadout_craft_clicked(HotZone* zone);
std::int32_t craft_strip_scroll_clicked(HotZone* zone);
std::int32_t loadout_function_clicked(HotZone* zone);

// The replacement buttons: one craft of the selected kind from the stores, then the function asked
// for; a drone (the zone's value), then its page.
std::int32_t craft_replace_clicked(HotZone* zone);
std::int32_t drone_replace_clicked(HotZone* zone);
// Some fighter bay of the class holds no fighter and its bay system (34 + bay) is not destroyed.
bool fighter_bay_available();
