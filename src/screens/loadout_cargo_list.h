#pragma once
#include "screens/loadout_navigation.h"
#include "screens/screen_image.h"

#include <cstdint>

struct HotZone;

// The Tactical loadout's cargo function for the selected transporter, shuttle or other craft (the
// craft selection of screens/screen_chrome.h): stores items moved one at a time into or out of the
// craft, or all of it unloaded at once; for a shuttle also the other craft and the drone it carries.
// The rules change the commander record and answer what the player is told, so that commander-script
// and the tests run them without a device; the zone callbacks draw on top of them. cargo_list_open is
// declared in screens/loadout_cargo.h.

inline constexpr int CARGO_LIST_ROWS = 16;
inline constexpr int CARGO_LIST_CATEGORIES = 7; // item categories 0..6, item kinds 0..444
inline constexpr int CARGO_LIST_ITEMS = 445;
inline constexpr int NOTHING_CARRIED = 99;
// The free cargo space a shuttle needs to take its first carried craft or drone.
inline constexpr int CARRIED_CRAFT_SPACE = 750;
inline constexpr int TRANSPORTER_BAY = 1500;


// A column of pictures unrolled at (y, x), plain and lit per entry: the entry chosen, -1 when the
// pop-up was left.
int loadout_picture_popup(const ScreenImage* const* plain, const ScreenImage* const* lit, int count, int y, int x);

// The last item kind of the cargo list's category.
extern std::int16_t cargo_list_last;

// Some item kind 0..444 of the selected craft has a count.
bool craft_has_cargo();
// Every item 0..444 of the craft into the stores, one at a time, while the stores take them: true when
// something stayed. Only the transporter (4), a shuttle (2) or an other craft (3) holds cargo.
bool craft_unload_all(int kind, int index);
bool craft_unload_all_selected();
// The free space of the craft's hold: a shuttle's, an other craft's, the transporter's; 0 for others.
int craft_free_space(int kind, int index);

// One item between the stores and the selected craft.
enum CargoMove : int { CARGO_UNCHANGED = 0, CARGO_MOVED = 1, CARGO_NO_SPACE = 2 };
inline constexpr const char* CARGO_NO_SPACE_MESSAGE = "INSUFFICIENT SPACE AVAILABLE";
CargoMove cargo_load_item(int item);
CargoMove cargo_unload_item(int item);
// The unload-all button's work on the selection and its message.
const char* cargo_unload_all_message();
// The shuttle's carried other craft (`craft` 0..15, or -1 to carry none) or drone: the message for the
// player, null when there is none. A craft or drone loaded leaves every other shuttle that carried it.
const char* shuttle_carry_oc(int shuttle, int craft);
const char* shuttle_carry_drone(int shuttle, int drone);

void cargo_row_draw(int row, bool redraw);
// The free space of the capital ship's bays and of the selected craft's hold; `item` is not used.
void cargo_bay_panel(bool keep, int item);
// The carried craft and drone of the selected shuttle (a destroyed one is dropped first).
void shuttle_carried_draw();

std::int32_t cargo_scroll_clicked(HotZone* zone);
std::int32_t cargo_category_clicked(HotZone* zone);
std::int32_t cargo_load_clicked(HotZone* zone);
std::int32_t cargo_unload_clicked(HotZone* zone);
std::int32_t cargo_unload_all_clicked(HotZone* zone);
std::int32_t shuttle_craft_clicked(HotZone* zone);
std::int32_t shuttle_drone_clicked(HotZone* zone);
