// The markets of the navigation-chart locations: stock and prices drawn from the item definitions, the
// renewal when the ship docks, the drift of the price level and the markets' part of the saved game.
#include "crew/base_markets.h"
#include "crew/gamer.h"

#include "core/game_random.h"
#include "data/item_defs.h"
#include "data/nav_chart.h"
#include "platform/byte_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// Keeps one market per chart location, held at the index of that location. A market's price level
// drives its prices: building sets the level and then draws stock and prices from it, while the
// minute step moves only the level, so prices lag behind until location_stock_touch works them out
// again. Restocking changes stock alone. The commander record reads and changes its current market
// through a pointer into this list, which is checked against the list on every use. Saved records
// are matched to locations by name, so they survive a reordered chart.
std::vector<LocationStock> location_markets;

namespace {

constexpr int RESTRICTED_FIRST = 416;
constexpr int RESTRICTED_LAST = 434;
constexpr int SPECIAL_FIRST = 435;
constexpr int SPECIAL_LAST = 444;
// Specials come only once the career has run three days.
constexpr int SPECIAL_DELAY_MINUTES = 4320;
constexpr int MAX_NAME_LENGTH = 255;
constexpr int MAX_LENGTH_DIGITS = 5;

struct StockRange {
    int first, last, minimum, maximum;
};
// The kinds 345..348 and 445..460 are never restocked.
constexpr StockRange stock_ranges[] = {
    {0, 41, 100, 5000},    {42, 82, 100, 2500},    {83, 94, 100, 1000},   {95, 256, 50, 500},
    {257, 289, 100, 1000}, {290, 344, 50, 500},    {349, 361, 10, 100},   {362, 391, 25, 100},
    {392, 415, 100, 1000}, {416, 434, 100, 1000},
};

// Without a location the answer is no, the same as for a security level of 0.
bool restricted_allowed(const NavLocation* where)
{
    return where && where->base_security_level != 0;
}

bool is_restricted(int item)
{
    return item >= RESTRICTED_FIRST && item <= RESTRICTED_LAST;
}

// The first two letters of the item's type against the location's kind.
bool foreign_goods(int item, const NavLocation* where)
{
    // Missing letters compare as '\0', so a one-letter code matches only a kind that is equally
    // short. Without a location the kind is empty, and any item that has a type code counts as
    // foreign.
    const std::string_view type = item_type_code(item);
    const std::string_view kind = where ? std::string_view(where->kind) : std::string_view{};
    for (std::size_t i = 0; i < 2; ++i) {
        const char a = i < type.size() ? type[i] : '\0';
        const char b = i < kind.size() ? kind[i] : '\0';
        if (a != b) return true;
    }
    return false;
}

// The level is a percentage, raised by 10 points for foreign goods and lowered by 10 for local
// ones. At level 100 an item priced 200 costs 220 foreign and 180 local. The clamp comes before
// the cast because converting a double outside the 32-bit range is undefined.
std::int32_t price_at(int item, float level, bool foreign)
{
    const double value = std::trunc(static_cast<double>(item_price(item)) * (level + (foreign ? 10.0 : -10.0)) / 100.0);
    return static_cast<std::int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// Takes a long long so that callers can add a change to a stock without overflow before the limits
// 0 and MARKET_STOCK_MAX apply.
std::int32_t clamp_stock(long long value)
{
    return static_cast<std::int32_t>(std::clamp<long long>(value, 0, MARKET_STOCK_MAX));
}

// A chart price level of 3 gives 130 percent; without a location the level is a neutral 100.
float fresh_price_level(const NavLocation* where)
{
    return where ? static_cast<float>(where->price_level * 10 + 100) : 100.0f;
}

// A game_rand of 0 gives 3600 minutes (two and a half days) and one of 32767 gives 10800 (seven
// and a half).
void draw_renewal(LocationStock& market)
{
    market.renewal_minutes = static_cast<std::int32_t>(3600.0f + random_scaled(7200.0f));
}

// The commander record's market, when it is one of the list (a list made anew for a chart of another
// size leaves the old pointer behind).
LocationStock* current_market(const Gamer& g)
{
    // The pointer is only compared here, not followed, since it may point outside the list.
    // std::less orders unrelated pointers reliably, which the built-in < does not promise.
    LocationStock* m = g.market;
    if (!m || location_markets.empty()) return nullptr;
    const std::less<const LocationStock*> before;
    const LocationStock* first = location_markets.data();
    return !before(m, first) && before(m, first + location_markets.size()) ? m : nullptr;
}

} // namespace

// Maps 0..32767 onto 0..x with both ends included: for x = 10, a draw of 16384 gives about 5.0.
float random_scaled(float x)
{
    return static_cast<float>(game_rand()) / 32767.0f * x;
}

// Reads market.location and market.price_level, so both must be set before the call. Restricted
// goods get neither stock nor price where they are not allowed.
void generate_market_stock(LocationStock& market)
{
    const NavLocation* where = location_vector_at(market.location);
    const int multiplier = where ? where->stock_multiplier : 0;
    for (int i = 0; i < MARKET_ITEM_KINDS; ++i) {
        if (is_restricted(i) && !restricted_allowed(where)) {
            market.stock[i] = 0;
            market.price[i] = 0;
            continue;
        }
        // A negative base wraps to a large unsigned value and so takes the top of the range.
        const int c_signed = item_initial_stock(i) / 10 * (multiplier + 10);
        // The division by 10 comes first: an initial stock of 509 with multiplier 5 gives 50 * 15
        // = 750. A stock of 0 to 9 gives 0 and is lifted to 2.
        const unsigned c = std::clamp(static_cast<unsigned>(c_signed), 2u, 50000u);
        long long stock;
        if (c < 32768) {
            stock = static_cast<long long>(random_float(static_cast<float>(c)));
        } else {
            // Large bounds are split over two draws whose limits add up to c: 40000 becomes one
            // draw up to 32767 plus one up to 7233.
            const float first = random_float(32767.0f);
            stock = static_cast<long long>(first + random_float(static_cast<float>(c - 32767)));
        }
        const bool foreign = foreign_goods(i, where);
        // Foreign goods get a quarter more and at least one piece: 10 becomes 12 and 0 becomes 1.
        // Local goods may stay at 0.
        if (foreign) stock = std::max(stock * 5 / 4, 1LL);
        market.stock[i] = clamp_stock(stock);
        market.price[i] = price_at(i, market.price_level, foreign);
        // Specials keep their price but start with no stock; market_stock_ranges brings them in
        // later.
        if (i >= SPECIAL_FIRST && i <= SPECIAL_LAST) market.stock[i] = 0;
    }
    market.special_flag = game_rand() % 3 == 0 ? 1 : 0;
    draw_renewal(market);
    market.trend_fraction = random_scaled(1.0f);
}

// Must follow the same rules as generate_market_stock, or prices would jump at the first touch.
// Needed after market_drift, which leaves the price table as it was.
void set_market_prices(LocationStock& market)
{
    const NavLocation* where = location_vector_at(market.location);
    for (int i = 0; i < MARKET_ITEM_KINDS; ++i)
        market.price[i] = is_restricted(i) && !restricted_allowed(where)
                              ? 0
                              : price_at(i, market.price_level, foreign_goods(i, where));
}

// Adds to or takes from the present stock instead of replacing it, so repeated calls accumulate
// within the limits of clamp_stock. Prices are not touched.
void market_stock_ranges(LocationStock& market)
{
    const NavLocation* where = location_vector_at(market.location);
    for (const StockRange& range : stock_ranges) {
        // Tests only the first kind of the row, which works because the restricted kinds have a
        // row of their own in the table. Merging or splitting that row would break the check.
        if (range.first == RESTRICTED_FIRST && !restricted_allowed(where)) continue;
        for (int i = range.first; i <= range.last; ++i) {
            long long change = static_cast<long long>(
                random_float(static_cast<float>(range.maximum - range.minimum)) + static_cast<float>(range.minimum));
            // One remainder in four turns the delivery into a loss. A stock of 300 with a change
            // of -1000 ends at 0.
            if (game_rand() % 4 == 3) change = -change;
            market.stock[i] = clamp_stock(static_cast<long long>(market.stock[i]) + change);
        }
    }
    // Without a commander record the -1 stays below the delay, so no special can appear.
    const long long since_start =
        gamer ? static_cast<long long>(gamer->clock) - game_date_minutes(4, 4, 3030, 21, 0) : -1;
    for (int i = SPECIAL_FIRST; i <= SPECIAL_LAST; ++i) {
        // The tests run in order, so a chance is drawn only for a special that is out of stock and
        // once the delay has passed. The break limits each restock to one new special, which
        // favours the lower numbers.
        if (market.stock[i] == 0 && since_start >= SPECIAL_DELAY_MINUTES && random_float(1.0f) < 0.1f) {
            market.stock[i] = 1;
            break;
        }
    }
}

// The change is at most about 2 points for each 720 minutes, up or down. A level that leaves
// 10..475 is redrawn near the limit it crossed, at 7..14 or 475..525, so it does not stick to one
// value. When the renewal time runs out, a new time, flag and trend are drawn; stock is left
// alone.
void market_drift(LocationStock& market, int minutes)
{
    const float s = random_scaled(static_cast<float>(minutes) / 720.0f);
    const float u = random_float(4.0f);
    market.price_level += (u - 2.0f) * s;
    if (market.price_level < 10.0f)
        market.price_level = 7.0f + random_scaled(7.0f);
    else if (market.price_level > 475.0f)
        market.price_level = 475.0f + random_scaled(50.0f);
    market.renewal_minutes -= minutes;
    if (market.renewal_minutes < 1) {
        draw_renewal(market);
        market.special_flag = game_rand() % 3 == 0 ? 1 : 0;
        market.trend_fraction = random_scaled(1.0f);
    }
}

void build_base_markets()
{
    // Made fresh in place: while the chart keeps its size, the commander record's current market stays
    // the market of the same location.
    const int count = nav_location_count();
    if (location_markets.size() != static_cast<std::size_t>(count))
        location_markets.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        LocationStock& market = location_markets[static_cast<std::size_t>(i)];
        market = LocationStock{};
        market.location = i;
        // Has to come before generate_market_stock, which prices the goods from this level.
        market.price_level = fresh_price_level(location_vector_at(i));
        generate_market_stock(market);
    }
}

// Brings the prices up to date before handing the market out. The pointer leads into
// location_markets and stops being valid when build_base_markets resizes the list.
LocationStock* location_stock_touch(int location)
{
    if (location < 0 || location >= static_cast<int>(location_markets.size())) return nullptr;
    LocationStock& market = location_markets[static_cast<std::size_t>(location)];
    set_market_prices(market);
    return &market;
}

float location_stock_price_level(const LocationStock* market)
{
    return market ? market->price_level : 100.0f;
}

void restock_base_market(int location)
{
    if (location < 0 || location >= static_cast<int>(location_markets.size())) return;
    market_stock_ranges(location_markets[static_cast<std::size_t>(location)]);
}

void markets_minute_step(int minutes)
{
    for (LocationStock& market : location_markets) market_drift(market, minutes);
}

// Gives 0 both for an empty stock and when there is no current market or the item is outside the
// table.
int Gamer::market_count(int item)
{
    const LocationStock* m = current_market(*this);
    return m && item >= 0 && item < MARKET_ENTRIES ? m->stock[item] : 0;
}

int Gamer::market_price(int item)
{
    const LocationStock* m = current_market(*this);
    return m && item >= 0 && item < MARKET_ENTRIES ? m->price[item] : 0;
}

// Returns the new stock, not the amount moved: taking 50 from 30 leaves and returns 0. A caller
// that needs to know how much was there must ask market_count first.
int Gamer::add_market_count(int item, int change)
{
    LocationStock* m = current_market(*this);
    if (!m || item < 0 || item >= MARKET_ENTRIES) return 0;
    m->stock[item] = clamp_stock(static_cast<long long>(m->stock[item]) + change);
    return m->stock[item];
}

// --- The saved form ---

void save_markets(ByteWriter& out)
{
    // Each record is the name length in digits, the name, the level, the index, all stocks and all
    // prices, and read_market_record must read in this order. The renewal time, special flag and
    // trend are not stored.
    for (const LocationStock& market : location_markets) {
        const NavLocation* where = location_vector_at(market.location);
        // A market is found again by its name only: one without a usable name cannot be stored.
        if (!where || where->name.empty() || where->name.size() > MAX_NAME_LENGTH) continue;
        char digits[8];
        const int n = std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(where->name.size()));
        out.bytes(digits, static_cast<std::size_t>(n));
        out.bytes(where->name.data(), where->name.size());
        out.f32(market.price_level);
        out.i32(market.location);
        for (std::int32_t v : market.stock) out.i32(v);
        for (std::int32_t v : market.price) out.i32(v);
    }
    // A lone '0' can serve as the end mark because empty names are skipped above, so no record's
    // length begins with 0.
    out.u8('0');
}

namespace {

int location_by_name(std::span<const std::uint8_t> name)
{
    return location_index_by_name(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
}

void read_market_record(ByteReader& in, LocationStock& market, const NavLocation* where)
{
    const float level = in.f32();
    in.i32(); // the stored index: the name decides
    // Limits the level to 7..525, the span market_drift can redraw into; an infinite or NaN value
    // falls back to the location's fresh level.
    market.price_level = std::isfinite(level) ? std::clamp(level, 7.0f, 525.0f) : fresh_price_level(where);
    for (std::int32_t& v : market.stock) v = clamp_stock(in.i32());
    for (std::int32_t& v : market.price) v = in.i32();
}

} // namespace

// Returns true at the end mark, or false with the reason set. The count includes records passed
// over for unknown names. Markets read before a failure stay changed in the target list, and those
// absent from the data keep their contents.
bool load_markets(ByteReader& in, std::vector<LocationStock>& into, int& records, std::string& reason)
{
    records = 0;
    for (;;) {
        // The length is written as decimal digits with nothing after it, so a name that begins with a
        // digit runs into it. The digits are read greedily (five at most, the length being 16-bit);
        // when that gives no chart name, the shorter readings are tried.
        const std::size_t start = in.pos();
        int digits[MAX_LENGTH_DIGITS];
        int digit_count = 0;
        while (digit_count < MAX_LENGTH_DIGITS && in.remaining() > 0) {
            const std::uint8_t c = in.view(1)[0];
            if (c < '0' || c > '9') {
                // view has already moved past the byte, so it is handed back as the first letter
                // of the name.
                in.seek(in.pos() - 1);
                break;
            }
            digits[digit_count++] = c - '0';
            if (digit_count == 1 && c == '0') break; // the end mark
        }
        if (digit_count == 0) {
            reason = in.remaining() == 0 ? "file ends inside the markets" : "market length";
            return false;
        }
        if (digits[0] == 0) return true;

        int location = -1;
        std::size_t length = 0;
        // A five-letter name "4Star" is stored as "54Star" and first read as length 54. If that
        // gives no chart name, the last digit is dropped, and length 5 then finds "4Star".
        for (int used = digit_count; used >= 1 && location < 0; --used) {
            std::size_t candidate = 0;
            for (int d = 0; d < used; ++d) candidate = candidate * 10 + static_cast<std::size_t>(digits[d]);
            if (used == digit_count) length = candidate;
            if (candidate > MAX_NAME_LENGTH) continue;
            const std::size_t name_at = start + static_cast<std::size_t>(used);
            // A reading that runs past the end of the data is no error yet, since a shorter one
            // may still fit.
            if (name_at + candidate > in.size()) continue;
            in.seek(name_at);
            const int found = location_by_name(in.view(candidate));
            if (found >= 0) {
                location = found;
                length = candidate;
                in.seek(name_at + candidate);
            }
        }
        if (location < 0) {
            // Unknown: the greedy reading stands, and the record is passed over.
            if (length > MAX_NAME_LENGTH) {
                reason = "market name length " + std::to_string(length);
                return false;
            }
            // The trial readings have moved the position, so it is set back to just behind all the
            // digits before skipping.
            in.seek(start + static_cast<std::size_t>(digit_count));
            if (!in.skip(length + MARKET_RECORD_BYTES)) {
                reason = "file ends inside the markets";
                return false;
            }
            ++records;
            continue;
        }
        // Checked before reading, so that a cut-off record does not leave a market half
        // overwritten.
        if (in.remaining() < static_cast<std::size_t>(MARKET_RECORD_BYTES)) {
            reason = "file ends inside the markets";
            return false;
        }
        const NavLocation* where = location_vector_at(location);
        if (location < static_cast<int>(into.size())) {
            read_market_record(in, into[static_cast<std::size_t>(location)], where);
        } else {
            // The chart knows the name but the target list is too short; the record is still read,
            // to bring the position to the next one.
            LocationStock ignored;
            read_market_record(in, ignored, where);
        }
        ++records;
    }
}
