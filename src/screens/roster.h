#pragma once
#include "screens/hot_zones.h"
#include "screens/screen_image.h"

#include <cstdint>

// The crew lists shared by the roster screen and the Tactical computer's crew page: the column kinds,
// the list layouts, the nine category pictures with their pop-up selector, and the crew portraits.

// A crew list's layout: columns (kinds ended by a negative value, widths), one or two column groups.
struct RosterCategory {
    int header_y = 0;   // top of the two column-title lines
    int row_height = 0; // pixels
    int column_kinds[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int column_widths[12] = {};
    int group_x[2] = {};     // left edges of the first and second column group
    int group_count = 0;     // 1 or 2
    int rows_per_group = 0;  // 0: one unbroken list
    int capacity = 0;        // posts in the category
};

// Column kinds 0..13: two title lines, the default width and the alignment (0 left, 1 right, 2 centred).
inline constexpr int kRosterColumnKinds = 14;
extern const char* const roster_column_titles[kRosterColumnKinds][2];
extern const int roster_column_widths[kRosterColumnKinds];
extern const int roster_column_alignments[kRosterColumnKinds];
// Kinds drawn in the front-end font (the others in the default font), and kinds whose value takes "%".
extern const bool roster_column_frontend_font[kRosterColumnKinds];
extern const bool roster_column_percent[kRosterColumnKinds];

// The roster screen's layouts of crew tabs 1..8 (index = tab - 1).
extern const RosterCategory roster_categories[8];

// The tab (roster screen) or page number (Tactical crew page) shown.
extern int roster_tab;

// "ros%d%d.bmp" of tab 0..8 and state 0..1 (state 1: the tab button and the pop-up's highlight).
extern ScreenImage roster_tab_pictures[9][2];
// 1 loads the 18 tab pictures, 0 frees them.
void roster_tab_images(int load);
// Hot-zone callback of the tab button: the picture pop-up of the tabs (1..8 from the Tactical computer).
std::int32_t roster_tab_selector(HotZone* zone);

// Crew portraits: the commander (0) and the eight officers, and the eight pilots.
extern ScreenImage officer_portraits[9];
extern ScreenImage pilot_portraits[8];
// 1 loads the portraits, 0 frees them.
void tactical_portraits(int load);

// The Tactical computer's crew page: its row page and its drawing of category page n (1..8).
extern std::int32_t crew_page_number;
void crew_page_draw(int n);
