#pragma once

// Makes one trading record per navigation location, with its price factor and stock.
void build_base_trading();

struct LocationStock;
// The market of a navigation location with its prices set again; null outside the market table.
LocationStock* location_stock_touch(int location);
// The market's price level in percent.
float location_stock_price_level(const LocationStock* market);
// Renews the stock of the market of navigation location n (a ship or convoy delivered to it).
void restock_base_market(int location);
// A number of game minutes pass for every base market.
void markets_minute_step(int minutes);
