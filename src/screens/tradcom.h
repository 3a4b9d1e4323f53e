#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The Tradcom computer (screen 9): the docked station's market with buying, selling and recruiting, the
// details of the item under the cursor, the planet and station information, and the inspection for
// illegal goods that runs on every entry.

struct LocationStock;

// Item categories 0..7: first item kinds (7 is the personnel list, 455..458).
inline constexpr int TRADE_CATEGORY_COUNT = 8;
inline constexpr int TRADE_ROWS = 15;
extern const std::int16_t trade_category_first[TRADE_CATEGORY_COUNT + 1];

// The page: its category, first item shown, last item of the category and the item whose details are
// shown (-1 none).
extern std::int16_t trade_category;
extern std::int16_t trade_first_item;
extern std::int16_t trade_last_item;
extern std::int32_t trade_detail_item;
// The storage the trades use: 0 the capital ship's stores, 1 a fighter, 2 a shuttle, 3 an other craft,
// 4 other; and the craft's index (-1 aboard). Taken from the computers' craft selection on entry.
extern std::int32_t trade_storage;
extern std::int32_t trade_storage_craft;
// Units of each item kind that unfinished repairs still need, recomputed with each page.
extern std::int16_t repair_need[462];

int tradcom_screen();
// The two front-end fonts of a visit (-1 when not loaded).
extern int trade_fonts[2];
// The commander's current market, null when there is none.
const LocationStock* trade_market();
// Copies the craft selection into the storage in use.
void trade_storage_from_selection();

void trade_repair_need_update();
// The category the market opens on: 2 for the castes EARTHCOM, INSURGENT, MILITARY and POLICE, else 0.
int trade_starting_category();
// Bit c set for each category the category menu offers.
int trade_offered_categories();
// Sets the page to a category: its first and last item.
void trade_set_category(int category);
// Whether the scroll arrows act: up when the page does not start at the category's first item, down
// while first + 15 is below the category's last.
bool trade_can_scroll_up();
bool trade_can_scroll_down();

void trade_page_draw(int category, bool full);
void trade_row_draw(int row, bool refresh);
void trade_bays_draw();
void trade_category_menu();

// One unit bought (recruited) or sold: null when it was done, else the refusal, nothing changed.
const char* trade_buy(int item);
const char* trade_sell(int item);
// The fraction of the price a station pays for one unit: 1 - x / 100 with x between the item's sale
// class bounds by the market's spread.
double trade_sell_factor(int item);
// What a sale of one unit credits: the price times the factor, truncated.
std::int64_t trade_sell_credit(int item);
int trade_held_count(int item);
int trade_space_shortfall(int item, int count);
void trade_store(int item, int count);

// One gauge of the bay panel as trade_bays_draw shows it.
struct TradeBay {
    const char* label = "";
    int y = 0, x = 0;
    int capacity = 0, value = 0;
};
std::vector<TradeBay> trade_bays();

// A label and its value, as the detail panel and the information tab draw them (column 1 is the
// information tab's right column).
struct TradeInfoRow {
    std::string label;
    std::string value;
    int column = 0;
};
std::vector<TradeInfoRow> trade_detail_rows(int item);
std::vector<TradeInfoRow> tradcom_info_rows();
void trade_item_details(int item);
void tradcom_info_page();

// The inspection: illegal goods taken from the storage in use, the violation recorded; the number of
// entries confiscated (0: nothing found or no inspection).
int illegal_cargo_seize();
// The inspection on entering the Tradcom: the seizure, then the box until its button is clicked.
void illegal_cargo_inspection();
