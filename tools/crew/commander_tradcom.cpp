/*
 * Lets the script dock at a named place, adjust the market there and trade as the Tradcom does.
 * Dock comes first: it resolves the name to a market and a region through the same globals the
 * screens use, and market-set and market-spread refuse to work without a current market. The
 * commands that depend on a storage call own_storage before asking the trade code, so they do not
 * rely on an earlier selection. Refusals and results are printed; only unusable input or a missing
 * market counts as an error.
 */
#include "tools/crew/commander_tradcom.h"

#include "tools/crew/commander_helpers.h"

#include "core/frame_state.h"
#include "crew/base_markets.h"
#include "crew/gamer.h"
#include "crew/record_image.h"
#include "data/item_defs.h"
#include "data/nav_chart.h"
#include "screens/current_location.h"
#include "screens/screen_chrome.h"
#include "screens/tradcom.h"

#include <cstdio>
#include <cstdlib>

const char commander_tradcom_usage[] =
    "  dock NAME               docks at NAME (the rest of the line) as a docking at a station does: the chart\n"
    "                          and markets loaded when not yet, screen 5 with NAME as the report code; prints\n"
    "                          dock \"NAME\" market M region \"R\" (M -1: no market)\n"
    "  market-set ITEM STOCK PRICE  the current market's stock and price of ITEM\n"
    "  market-spread F         the current market's sale spread (0..1)\n"
    "  trade-buy ITEM, trade-sell ITEM  one unit in the Tradcom's storage of the commander's situation: the\n"
    "                          refusal, or traded finances F stock S held H\n"
    "  sell-factor ITEM        factor F (4 decimals)\n"
    "  shortfall ITEM COUNT    shortfall N of COUNT more (negative: fewer) units in that storage\n"
    "  item-details ITEM, info-page  the detail panel's or the information tab's rows: \"LABEL\" \"VALUE\"\n"
    "  inspect                 the inspection for illegal goods: counts N demerits D\n";

namespace {

bool item_number(const std::string& word, int& item, std::string& error)
{
    return command_number(word, "ITEM", 0, ITEM_KIND_COUNT - 1, item, error);
}

// The storage of the commander's situation, as the dispatcher leaves the selection.
void own_storage()
{
    // The storage is derived from the current selection, so the own craft has to be selected
    // first; the other way round the previous selection would decide.
    select_own_craft();
    trade_storage_from_selection();
}

LocationStock* current_market(std::string& error)
{
    LocationStock* m = gamer->market;
    // The pointer is only compared, not followed, until it is found among the loaded markets. A
    // null pointer, or one to anything else, gives the error.
    for (LocationStock& candidate : location_markets)
        if (&candidate == m) return m;
    error = "no current market (dock first)";
    return nullptr;
}

void print_rows(const std::vector<TradeInfoRow>& rows)
{
    for (const TradeInfoRow& row : rows) std::printf("\"%s\" \"%s\"\n", row.label.c_str(), row.value.c_str());
}

bool Dock(const std::string& name)
{
    // The chart and the markets are loaded only when still empty, so a second docking does not
    // build the markets again over values set by market-set.
    if (nav_region_count() == 0) navchart_load();
    items_load();
    if (location_markets.empty()) build_base_markets();
    set_text(gamer->dock_location, name.c_str());
    // What an earlier docking resolved does not carry over into this one's answer.
    current_location_reset();
    // The name is resolved as on screen 5, from the report code. The returned text is dropped,
    // since the line below prints the market and region from the globals. The screen goes back to
    // 0 at once so that later commands do not run as if screen 5 were open.
    active_screen = 5;
    commlink_report_code = name;
    current_location_name();
    active_screen = 0;
    std::printf("dock \"%s\" market %d region \"%s\"\n", gamer->dock_location, current_base_location,
                current_nav_region ? current_nav_region->name.c_str() : "");
    return true;
}

bool Trade(bool buy, int item)
{
    own_storage();
    const char* refusal = buy ? trade_buy(item) : trade_sell(item);
    // A refused trade is a valid answer, so its text is printed and the command still succeeds.
    if (refusal) {
        std::printf("%s\n", refusal);
        return true;
    }
    // The finances are shown as an unsigned 64-bit number; the outer cast only fits the type to
    // %llu.
    std::printf("traded finances %llu stock %d held %d\n",
                static_cast<unsigned long long>(static_cast<std::uint64_t>(gamer->finances)), gamer->market_count(item),
                trade_held_count(item));
    return true;
}

} // namespace

bool commander_tradcom_command(const std::vector<std::string>& w, const std::string& line, std::string& error,
                               bool& handled)
{
    handled = true;
    const std::string& c = w[0];
    int item = 0;
    if (c == "dock" && w.size() >= 2) {
        // The name is cut from the raw line, not joined from the words, so blanks inside it stay
        // as typed. The first "dock" in the line is the command itself, even for "dock Drydock",
        // which gives "Drydock".
        const std::size_t start = line.find_first_not_of(" \t", line.find("dock") + 4);
        return Dock(start == std::string::npos ? std::string() : line.substr(start));
    }
    if (c == "market-set" && w.size() == 4) {
        int stock = 0, price = 0;
        LocationStock* m = current_market(error);
        // Nothing is written until every number has passed, so a bad PRICE leaves the stock as it
        // was. The market is tested first, and its error comes before any about the numbers.
        if (!m || !item_number(w[1], item, error) || !command_number(w[2], "STOCK", 0, MARKET_STOCK_MAX, stock, error) ||
            !command_number(w[3], "PRICE", -2147483647, 2147483647, price, error))
            return false;
        m->stock[item] = stock;
        m->price[item] = price;
        std::printf("market-set %d stock %d price %d\n", item, stock, price);
        return true;
    }
    if (c == "market-spread" && w.size() == 2) {
        LocationStock* m = current_market(error);
        if (!m) return false;
        char* end = nullptr;
        const double f = std::strtod(w[1].c_str(), &end);
        // Refuses a word without a number, and one with text after it such as "0.5x". Writing the
        // range test as a negation also turns away NaN, for which both comparisons are false.
        if (end == w[1].c_str() || *end != '\0' || !(f >= 0.0 && f <= 1.0)) {
            error = "bad F (0..1) " + w[1];
            return false;
        }
        m->trend_fraction = static_cast<float>(f);
        // Prints the stored float, so any rounding from the typed value shows in the answer.
        std::printf("market-spread %.4f\n", static_cast<double>(m->trend_fraction));
        return true;
    }
    if ((c == "trade-buy" || c == "trade-sell") && w.size() == 2) {
        if (!item_number(w[1], item, error)) return false;
        return Trade(c == "trade-buy", item);
    }
    if (c == "sell-factor" && w.size() == 2) {
        if (!item_number(w[1], item, error)) return false;
        std::printf("factor %.4f\n", trade_sell_factor(item));
        return true;
    }
    if (c == "shortfall" && w.size() == 3) {
        int count = 0;
        if (!item_number(w[1], item, error) || !command_number(w[2], "COUNT", -32768, 32767, count, error)) return false;
        own_storage();
        std::printf("shortfall %d\n", trade_space_shortfall(item, count));
        return true;
    }
    if (c == "item-details" && w.size() == 2) {
        if (!item_number(w[1], item, error)) return false;
        print_rows(trade_detail_rows(item));
        return true;
    }
    if (c == "info-page" && w.size() == 1) {
        print_rows(tradcom_info_rows());
        return true;
    }
    if (c == "inspect" && w.size() == 1) {
        own_storage();
        // The inspection works on the storage just selected. The demerits printed are the
        // commander's total afterwards, not the number this inspection added.
        const int counts = illegal_cargo_seize();
        std::printf("counts %d demerits %d\n", counts, gamer->demerits);
        return true;
    }
    // A known word with the wrong number of words also ends here, with error left untouched.
    handled = false;
    return false;
}
