#pragma once
#include "screens/screen_image.h"

#include <cstdint>
#include <string>

// Page 1 of the Logistix: aboard the capital ship the commander picks a kind (decks, fighters,
// shuttles, other craft) from a strip of four cells, then a deck or craft from a scrolling strip; the page
// shows its picture and title, and the right-hand panel turns from the engineers' duties to its system
// list. A commander flying his own craft sees it at once and, docked at a base, may have it refitted.

struct HotZone;

// The first craft of the strip (a multiple of 4) and the kind whose strip was opened last.
extern std::int32_t craft_strip_first;
extern std::int32_t last_craft_category;

// The work buttons of the system detail: "lxcbut%d%d.bmp", pair 0 replace, 1 repair, 2 variants, 4 the
// schedule header; variant 0 inactive, 1 active. Loaded while the page is open.
extern ScreenImage logistix_work_buttons[5][2];

// The picture of a craft: from an AssetModel text everything after the last '.' becomes "bmp" (no '.':
// no picture); from a class's model name the last two characters do (shorter than 2: none). Empty when
// there is none.
std::string asset_model_picture_name(const char* asset_model);
std::string class_model_picture_name(const std::string& model);
// The commander's own ship picture in a career, else the picture of the craft's class.
std::string craft_picture_name(int kind, int index);

// The kinds that get a cell in the kind strip (bit k for kind k): those with any deck or craft.
int craft_kind_cells();
// The craft strip from `first`: the entries shown, and whether the right arrow scrolls on (else it is
// drawn inactive) and the left arrow scrolls back (else it returns to the kind strip).
struct CraftStripView {
    int count = 0;
    int shown = 0;
    bool right_active = false;
    bool left_scrolls = false;
};
CraftStripView craft_strip_view(int kind, int first);

// The status block of the commander's own craft at a base: its power charge, and the weapon slots
// loaded (not for a shuttle); `shown` false elsewhere.
struct CraftStatusBlock {
    bool shown = false;
    int charge = 0;
    bool loadout = false;
    int loaded = 0;
};
CraftStatusBlock craft_status_block();

int craft_page();
bool lock_to_player_craft();
std::int32_t craft_category_clicked(HotZone* zone);
std::int32_t craft_list_back_clicked(HotZone* zone);
std::int32_t craft_list_scroll_clicked(HotZone* zone);
std::int32_t craft_selected(HotZone* zone);
std::int32_t refit_craft_clicked(HotZone* zone);
void draw_craft_list(bool initial, int kind);
void draw_craft_picture(int index);
void draw_craft_title(const char* text);
void clear_detail_panel();
