#pragma once
#include "screens/screen_image.h"

#include <cstdint>

// The Logistix, the ship's logistics computer (screen 18): a row of tabs over its pages (1 craft,
// 2 cargo, 3 power, 99 the weapon loading of a fighter or other craft) and the loop that moves between
// them. A commander flying a craft of his own gets a reduced set of tabs.

inline constexpr int LOGISTIX_SCREEN = 18;
enum : int { LOGISTIX_CRAFT_PAGE = 1, LOGISTIX_CARGO_PAGE = 2, LOGISTIX_POWER_PAGE = 3, LOGISTIX_WEAPON_PAGE = 99 };

// 1 while the commander is docked at headquarters or a base (set on entry).
extern std::int32_t logistix_docked;

// The tab slots, rectangles row first: top, left, bottom, right.
inline constexpr int LOGISTIX_TAB_COUNT = 3;
extern const std::int32_t logistix_tab_rects[LOGISTIX_TAB_COUNT][4];

// Which tabs the commander's situation shows (bit t - 1 for tab t) and the slot of the weapon-loading
// button: the first slot not in use, -1 when the commander's craft has no weapon slots to load.
int logistix_visible_tabs();
int logistix_weapon_button_slot();

// The pictures of the screen's visit: the weapon-loading and refit buttons; the craft page's kind strip
// (and the screen under it), craft picture and craft strip.
extern ScreenImage logistix_load_button;  // "lxcrb1.bmp"
extern ScreenImage logistix_refit_button; // "lxcrb0.bmp"
extern ScreenImage logistix_kind_strip;
extern ScreenImage logistix_kind_strip_copy;
extern ScreenImage logistix_craft_picture;
extern ScreenImage logistix_craft_strip;

int logistix_screen();
// Layer 1 made anew: the hover catcher, one zone per visible tab, the weapon-loading button; then drawn.
void logistix_build_tabs();
// Covers the tabs the commander may not use and draws the weapon-loading button; every page calls it
// after opening its background.
void logistix_draw_tabs();
void logistix_free_images();

// The pages (the craft page is in screens/logistix_craft_page.h, the power page in screens/power_page.h),
// each returning its run loop's result: a tab code, a screen id or 0.
int cargo_page();
int weapon_loading_page();
