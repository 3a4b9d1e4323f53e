#pragma once
#include "screens/roster.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct HotZone;

// The Tactical computer's crew page: the people aboard by category, one category at a time, with their
// life, fatigue, intelligence, hunger, medical state and assignment (or location, or an inventory
// arrow), the assignment picker and the portraits of officers and pilots. Page number n (1..8) shows
// crew category n - 1; crew_page_number (screens/roster.h) is the row page within it.

// First roster index of categories 0..7, then their sizes.
extern const std::int32_t crew_category_first[16];
// The layouts of page numbers 1..8 (index 0 is never shown); group_x[0] is worked out when the header
// is drawn, so that the table is centred on x 310.
extern RosterCategory tactical_crew_categories[9];
// The post titles of officers 1..8 (roster indices 1..8), index 0 empty.
extern const char* const officer_post_titles[9];
// "EFM" .. "MCM" of marine kinds 1..7 (index 0 empty).
extern const char* const marine_kind_codes[8];

// What the last column shows: 0 the assignment, 1 the location, 2 an inventory arrow.
extern std::int32_t crew_mode;
// The portrait on show (pilot n, officer n + 16), -1 none.
extern std::int32_t shown_portrait;

inline constexpr int CREW_ROW_TEXTS = 14;
inline constexpr std::int64_t CREW_KEEP_COLOUR = -1;

int crew_page();
void crew_columns_draw(int n);
void crew_rows_draw(int n);
void crew_row_draw(int n, int post, int position, bool redraw);
// The texts of the row's columns and their colours (CREW_KEEP_COLOUR: the colour in effect); true when
// the person's figures are shown (neither dead, vacant nor cloning).
bool crew_row_texts(int n, int post, std::array<std::string, CREW_ROW_TEXTS>& texts,
                    std::array<std::int64_t, CREW_ROW_TEXTS>& colours);

// One column of a row as it is drawn: the column kind, the text and the colour it is drawn in.
struct CrewRowCell {
    int kind = 0;
    std::string text;
    std::uint32_t colour = 0;
};
// The row as crew_row_draw writes it ("%" after the percentages, "N/A" for "--", colours carried on);
// `shown` as the row's picker and arrow see it (false while crew_mode is not 0).
std::vector<CrewRowCell> crew_row_cells(int n, int post, bool& shown);
// The first group x of page n: 310 less half the width of its columns.
int crew_table_left(int n);

std::int32_t crew_mode_clicked(HotZone* zone);
std::int32_t crew_page_scroll_clicked(HotZone* zone);
std::int32_t crew_portrait_hover(HotZone* zone);
std::int32_t crew_inventory_clicked(HotZone* zone);
void crew_page_minute_hook();
// The inventory lines "%dx %s" of the person of roster index `index` (kinds 0..444 he holds).
std::vector<std::string> crew_inventory_lines(int index);
// The top of a pop-up of `lines` lines of `line_height` at `top` kept above `bottom` and not above 0.
int popup_top_within(int top, int lines, int line_height, int bottom);
