#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The right-hand panel of the Logistix craft page while a deck or craft is selected: its ship systems,
// 18 to a page, coloured by state, and on a radiated deck the offer to clean it up with one clean-up item.
// The page's content is worked out apart from the drawing, so that it can be read without a device.

struct HotZone;

inline constexpr int SYSTEM_LIST_LINES = 18;
inline constexpr int RADIATION_CLEANUP_ITEM = 33;

// The page shown (0 when a deck or craft is picked), the selected system as an offset into the range of
// the deck or craft (-1 none) and its line on the page.
extern std::int32_t system_list_page;
extern std::int32_t selected_system_row;
extern std::int32_t selected_system_line;

struct SystemListRow {
    int offset = 0; // into the range
    int line = 0;
    int system = 0; // 0..736
    std::string text;
    int condition = 0;
    std::uint32_t colour = 0;
};
struct SystemListView {
    bool present = true; // false: the craft is deployed or destroyed and only `absent_text` shows
    std::string absent_text;
    std::vector<SystemListRow> rows;
    bool up = false, down = false;
    int cleanup_deck = -1; // the deck whose clean-up is offered, -1 none
};
// The page of the deck or craft as it is drawn.
SystemListView system_list_view(int kind, int index, int page);

// The row's text: the definition's name, with the fitted variant's item in brackets for the reactor,
// engine, hull and shield; "absent detail" for a system the class lacks.
void system_row_text(int kind, int index, int row, std::string& out);
bool deck_high_radiation(int kind, int deck);

// What a clean-up took: from the base's market (true) or the stores.
struct CleanUpResult {
    bool from_market = false;
};
// Takes one clean-up item, ends the deck's clearing job and clears its radiation; the chief engineer on
// station says so the first time.
CleanUpResult clean_up_radiation(int deck);

void draw_system_list();
void draw_system_row(int row, int line, bool highlighted);
std::int32_t system_row_clicked(HotZone* zone);
std::int32_t system_list_scroll_clicked(HotZone* zone);
std::int32_t clean_up_radiation_clicked(HotZone* zone);
void system_list_minute_hook();
