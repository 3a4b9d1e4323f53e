#pragma once
#include <cstdint>
#include <string>
#include <vector>

class ByteReader;
class ByteWriter;

// The market of one navigation-chart location: stock and price of the 461 tradable item kinds (the
// last three entries stay 0) and a price level that drifts with time.
constexpr int MARKET_ITEM_KINDS = 461;
constexpr int MARKET_ENTRIES = 464;
// A market's saved record: the price level, the location, the stock counts and the prices.
constexpr int MARKET_RECORD_BYTES = 4 + 4 + MARKET_ENTRIES * 4 * 2;
constexpr std::int32_t MARKET_STOCK_MAX = 0x3fffffff;

struct LocationStock {
    float price_level = 0; // percent
    std::int32_t stock[MARKET_ENTRIES] = {};
    std::int32_t price[MARKET_ENTRIES] = {};
    std::int32_t location = 0;
    float trend_fraction = 0;
    std::uint8_t special_flag = 0;
    std::int32_t renewal_minutes = 0;
};

// One market per navigation location, in the chart's order.
extern std::vector<LocationStock> location_markets;

// Makes every market fresh: the location's price factor, then new stock. The current market of the
// commander record stays the market of the same location.
void build_base_markets();
void generate_market_stock(LocationStock& market);
void set_market_prices(LocationStock& market);
// One renewal of the market's stock within each kind range's limits.
void market_stock_ranges(LocationStock& market);
void market_drift(LocationStock& market, int minutes);
// rand() / 32767 x x, in floating point.
float random_scaled(float x);

// The market of a navigation location with its prices set again; null outside the market table.
LocationStock* location_stock_touch(int location);
// The market's price level in percent.
float location_stock_price_level(const LocationStock* market);
// Renews the stock of the market of navigation location n (the ship docked there, or a ship or convoy
// delivered to it).
void restock_base_market(int location);
// A number of game minutes pass for every base market.
void markets_minute_step(int minutes);

// The markets' part of the saved game: each market under its location's name, then the end mark "0".
void save_markets(ByteWriter& out);
// Reads that part into `into`, which starts as a fresh set of markets. A name not on the chart has its
// record skipped. False, with the reason, for a part that ends early or a name longer than 255.
bool load_markets(ByteReader& in, std::vector<LocationStock>& into, int& records, std::string& reason);
