// commander-script's commands on the location markets and the navigation place names.
#include "tools/crew/commander_markets.h"
#include "tools/crew/commander_helpers.h"

#include "crew/base_markets.h"
#include "data/nav_chart.h"
#include "data/nav_names.h"

#include <cstdio>

const char commander_markets_usage[] =
    "  markets [LOCATION]      per market (or only LOCATION's): the price level, renewal minutes, special\n"
    "                          flag and trend, then stock and price of kinds 0 42 95 300 420 440\n"
    "  restock LOCATION        renews LOCATION's stock as a docking does; prints that market\n"
    "  nav-name CODE...        the place name of each navigation place code\n";

namespace {

// A fixed sample of item kinds that keeps each market to two lines; the usage text names the same
// six, so change both together.
constexpr int shown_kinds[] = {0, 42, 95, 300, 420, 440};

// The caller must pass a valid market index, as it is used unchecked. A market without a chart
// location is still printed, with an empty name. Kind 42 with stock 7 at price 130 appears as
// 42:7@130.
void print_market(int location)
{
    const LocationStock& m = location_markets[static_cast<std::size_t>(location)];
    const NavLocation* where = location_vector_at(location);
    std::printf("market %d \"%s\" level %.3f renewal %d special %d trend %.4f\n", location,
                where ? where->name.c_str() : "", static_cast<double>(m.price_level), m.renewal_minutes,
                m.special_flag, static_cast<double>(m.trend_fraction));
    std::printf(" ");
    for (int kind : shown_kinds) std::printf(" %d:%d@%d", kind, m.stock[kind], m.price[kind]);
    std::printf("\n");
}

// Turns away an empty market list first, since the range would otherwise run from 0 to -1. With
// three markets, 0 to 2 are accepted.
bool location_number(const std::string& word, int& location, std::string& error)
{
    if (location_markets.empty()) {
        error = "no markets (no navigation chart loaded)";
        return false;
    }
    return command_number(word, "LOCATION", 0, static_cast<std::int64_t>(location_markets.size()) - 1, location, error);
}

} // namespace

// The location and the word count are checked before any market is touched; an unmatched line
// leaves handled false.
bool commander_markets_command(const std::vector<std::string>& w, std::string& error, bool& handled)
{
    handled = true;
    const std::string& c = w[0];
    int location = 0;
    if (c == "markets" && w.size() <= 2) {
        if (w.size() == 2) {
            if (!location_number(w[1], location, error)) return false;
            print_market(location);
            return true;
        }
        // The total goes first, so a reader knows how many market entries follow.
        std::printf("markets %zu\n", location_markets.size());
        for (std::size_t i = 0; i < location_markets.size(); ++i) print_market(static_cast<int>(i));
        return true;
    }
    if (c == "restock" && w.size() == 2) {
        if (!location_number(w[1], location, error)) return false;
        restock_base_market(location);
        print_market(location);
        return true;
    }
    if (c == "nav-name" && w.size() >= 2) {
        // Codes are parsed and printed one at a time: a bad third code ends the command with an
        // error after two names are already out. The limits are those of a signed 16-bit number.
        for (std::size_t i = 1; i < w.size(); ++i) {
            int code = 0;
            if (!command_number(w[i], "CODE", -32768, 32767, code, error)) return false;
            std::printf("%d %s\n", code, nav_name_by_code(nav_name_tree, code));
        }
        return true;
    }
    handled = false;
    return false;
}
