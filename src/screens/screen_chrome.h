#pragma once
#include "screens/screen_image.h"

#include <cstdint>
#include <string>

// What every screen opens on: the background picture with the screen's title picture over it, the
// front-end font and the status line; any rectangle is repaired from the two pictures. Also the
// commander's situation as the screens see it.

extern ScreenImage screen_background_image;
extern ScreenImage screen_title_image;
extern std::string screen_title_name;
extern const char* const background_file_name; // "locbak.bmp"

// The status line's condition names and colours, by condition code 1..4.
const char* condition_name(int code);
std::uint32_t condition_colour(int code);

void screen_background(const char* background, const char* title);
void screen_title(const char* title);
void screen_open(const char* title);
void screen_restore_rect(int y, int x, int height, int width);
void screen_status_line(int y, int x);
// A venetian-blind reveal: step < 0 draws rows -step apart in -step + 1 passes straight to the screen;
// step >= 0 copies columns step apart into a grab of the screen in `step` passes.
void image_reveal_interlaced(const ScreenImage& image, int y, int x, bool keyed, int step, bool wait);

// 0 without a commander; else the commander's situation 1..4 (0 for other values): 0 aboard the
// capital ship, 1 in a fighter, 2 in a shuttle, 3 in another craft, 4 none of these.
int player_state();
// The craft selection of the computer screens: kind 0 the capital ship's decks, 1 fighters, 2 shuttles,
// 3 other craft (4 and 5 the Tactical computer's); the deck or craft index, -1 for none.
extern std::int32_t craft_selection_kind;
extern std::int32_t craft_selection_index;
void select_own_craft();
// 1 without a commander or docked at "GALCOMHQ"; 0 for no dock or an unknown one; 2 a station of some
// region's first list, 3 a location of a second list.
int dock_location_kind();
void set_location_kind(int kind);
int location_kind();
int midpoint(int a, int b);
// A message in red capitals in the middle of the screen.
void frontend_message(const char* text);
