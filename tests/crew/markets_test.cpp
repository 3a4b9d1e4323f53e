// The location markets: fresh stock and prices, restocking, the drift of the price level, the current
// market's counts and the markets' part of the saved game.
#include "commander_fixture.h"

#include "crew/base_markets.h"
#include "core/game_random.h"
#include "data/item_defs.h"
#include "data/nav_chart.h"
#include "platform/byte_reader.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

// The three fields of an item definition these tests vary; market_item_lines() writes the same
// values in every other column.
struct TestItem {
    int price;
    int stock_base;
    const char* type;
};

// Kind 0 local goods, kind 1 foreign goods with a small stock base, kind 2 a stock base above 32767
// draws, kind 420 restricted, kind 440 special; every other kind costs 50 with stock base 0.
const std::map<int, TestItem> market_items = {
    {0, {1000, 100, "CM"}}, {1, {37, 5, "XX"}}, {2, {9, 30000, "CM"}}, {420, {500, 100, "CM"}}, {440, {80, 100, "CM"}},
};

// Builds the whole definition table, kinds 0 to 461, one line per kind in order, so a kind's
// position in the text is its number. Kinds missing from market_items get price 50, stock base 0
// and type CM.
std::string market_item_lines()
{
    std::string body;
    for (int kind = 0; kind < 462; ++kind) {
        auto found = market_items.find(kind);
        const TestItem item = found == market_items.end() ? TestItem{50, 0, "CM"} : found->second;
        char line[128];
        // The widths pad every value to a fixed column. A value wider than its field would shift
        // the columns after it.
        std::snprintf(line, sizeof line, "   %-20s%-7d%-6d%-6s%-13s%-5d1CARGO         %-6d100\n", "GOODS", item.price,
                      0, item.type, "", 1, item.stock_base);
        body += line;
    }
    return body;
}

// A chart line: name, price factor, kind, stock multiplier, restricted goods allowed.
std::string location_line(const std::string& name, int price_factor, const char* kind, int multiplier, int security)
{
    std::string l(32, ' ');
    // The line starts as 32 blanks and is overwritten in place. The name begins at column 1 and
    // the numbers at column 19, so a name longer than 18 characters would lose its end to them.
    // Vesta Dock gets " 2CM    50": factor 2, kind CM, multiplier 5, restricted goods not allowed.
    l[0] = ',';
    l.replace(1, name.size(), name);
    char numbers[16];
    std::snprintf(numbers, sizeof numbers, "%2d%-2s  %3d%d", price_factor, kind, multiplier, security);
    l.replace(19, std::string(numbers).size(), numbers);
    return l + "\n";
}

// The clock counts minutes: the special goods test adds 4320 to this for three days.
constexpr int CAREER_START = 15914700;

// Two contrasting locations serve all tests. The dock is of kind CM with stock multiplier 5 and
// refuses restricted goods; the gate is of kind MI with multiplier 0 and allows them.
class Markets : public CommanderTest {
  protected:
    void SetUp() override
    {
        CommanderTest::SetUp();
        items_parse(market_item_lines());
        navchart_parse(":Reach,Terran\n.VESTA\n" + location_line("Vesta Dock", 2, "CM", 5, 0) +
                       location_line("3RD GATE", 0, "MI", 0, 1));
        gamer->clock = CAREER_START;
        // Items, chart and clock are in place before the markets are built from them. The fixed
        // seed lets a test repeat the draws of this build.
        game_srand(4);
        build_base_markets();
    }
    void TearDown() override
    {
        // The current market points at an element of location_markets, so it is dropped before the
        // vector is emptied.
        gamer->market = nullptr;
        location_markets.clear();
        navchart_free();
        items_free();
        CommanderTest::TearDown();
    }
    // Looked up by index on every call, in chart order, so the result stays right after
    // build_base_markets(). A reference kept across a rebuild might not.
    LocationStock& dock() { return location_markets[0]; }
    LocationStock& gate() { return location_markets[1]; }
};

// Compares level, location, stock and prices, the values a saved record holds. The special flag,
// renewal time and trend are left out.
bool same_market(const LocationStock& a, const LocationStock& b)
{
    return a.price_level == b.price_level && a.location == b.location &&
           std::equal(std::begin(a.stock), std::end(a.stock), std::begin(b.stock)) &&
           std::equal(std::begin(a.price), std::end(a.price), std::begin(b.price));
}

std::vector<std::uint8_t> saved_markets()
{
    ByteWriter out;
    save_markets(out);
    return out.buffer();
}

// Reads straight into location_markets, so the tests inspect the result through dock() and gate().
bool load(const std::vector<std::uint8_t>& bytes, int& records, std::string& reason)
{
    ByteReader in(bytes);
    return load_markets(in, location_markets, records, reason);
}

} // namespace

TEST_F(Markets, FreshStockFollowsTheDefinitionsAndTheDraws)
{
    ASSERT_EQ(location_markets.size(), 2u);
    // Price factor 2 gives 120 and factor 0 gives 100.
    EXPECT_EQ(dock().price_level, 120.0f);
    EXPECT_EQ(gate().price_level, 100.0f);

    // The draws in order: kind 0, kind 1, then the two of kind 2.
    game_srand(4);
    // Seed 4 again, as in SetUp(). The replay matches because the dock is the first market built
    // and kind 0 its first draw.
    const float d0 = random_float(150.0f);   // 100 / 10 x (5 + 10)
    const float d1 = random_float(2.0f);     // 5 / 10 x 15 = 0, raised to 2
    const float d2a = random_float(32767.0f); // 3000 x 15 = 45000
    // Each draw has its own statement because the order of two calls inside one sum is not fixed
    // by the language.
    const float d2b = random_float(45000.0f - 32767.0f);
    EXPECT_EQ(dock().stock[0], static_cast<int>(d0));
    EXPECT_EQ(dock().price[0], 1100); // local goods: level - 10
    // Integer arithmetic: a draw of 0 is raised to 1, 1 gives 5 / 4 = 1 and 2 gives 10 / 4 = 2.
    EXPECT_EQ(dock().stock[1], std::max(static_cast<int>(d1) * 5 / 4, 1));
    EXPECT_EQ(dock().price[1], 48); // foreign goods: trunc(37 x 130 / 100)
    // The two parts are added before the fraction is cut off; cutting each one first could come
    // out one unit short.
    EXPECT_EQ(dock().stock[2], static_cast<int>(d2a + d2b));
    EXPECT_EQ(dock().price[2], 9); // trunc(9 x 110 / 100)

    // Restricted goods only where the location allows them; specials never to begin with.
    EXPECT_EQ(dock().stock[420], 0);
    EXPECT_EQ(dock().price[420], 0);
    EXPECT_GT(gate().price[420], 0);
    // Kind 440 has a stock base of 100, so its 0 comes from being special and not from an empty
    // definition.
    for (int kind = 435; kind <= 444; ++kind) EXPECT_EQ(gate().stock[kind], 0) << kind;
    for (int kind = 461; kind < MARKET_ENTRIES; ++kind) EXPECT_EQ(gate().price[kind], 0) << kind;
}

TEST_F(Markets, SmallStockBaseGivesAtMostTwoUnitsAndForeignGoodsAtLeastOne)
{
    // Kind 1 is foreign at both locations: its stock is never 0 and at most 2 x 5 / 4.
    for (std::uint32_t seed = 1; seed < 40; ++seed) {
        game_srand(seed);
        build_base_markets();
        EXPECT_GE(dock().stock[1], 1);
        EXPECT_LE(dock().stock[1], 2);
    }
}

TEST_F(Markets, FlagRenewalAndTrendAreTheLastThreeDraws)
{
    std::set<int> renewals;
    for (std::uint32_t seed = 1; seed < 30; ++seed) {
        game_srand(seed);
        // Read after seeding, so the difference counts only the draws made by
        // generate_market_stock().
        const std::uint64_t before = game_rand_draws();
        LocationStock m;
        m.location = 0;
        m.price_level = 120;
        generate_market_stock(m);
        const std::uint64_t used = game_rand_draws() - before;
        game_srand(seed);
        // Skips everything but the last three draws. Adding 3 to i avoids used - 3, which would
        // wrap to a huge unsigned number if fewer than three draws were made.
        for (std::uint64_t i = 0; i + 3 < used; ++i) game_rand();
        const int flag = game_rand();
        const int renewal = game_rand();
        const int trend = game_rand();
        EXPECT_EQ(m.special_flag, flag % 3 == 0 ? 1 : 0);
        // The renewal lies between 3600 and 10800 minutes, 2.5 to 7.5 days. A draw of 16384 gives
        // 3600 + 3600.1, kept as 7200.
        EXPECT_EQ(m.renewal_minutes, static_cast<int>(3600.0f + static_cast<float>(renewal) / 32767.0f * 7200.0f));
        EXPECT_FLOAT_EQ(m.trend_fraction, static_cast<float>(trend) / 32767.0f);
        EXPECT_GE(m.renewal_minutes, 3600);
        EXPECT_LE(m.renewal_minutes, 10800);
        renewals.insert(m.renewal_minutes);
    }
    // Out of 29 seeds, more than 20 different times show that the renewal really depends on the
    // draw.
    EXPECT_GT(renewals.size(), 20u);
}

TEST_F(Markets, PricesFollowTheLevel)
{
    dock().price_level = 203.5f;
    // The level was changed directly, so the prices are stale until this call works them out
    // again. It returns the market itself, or null for an index outside the chart.
    ASSERT_EQ(location_stock_touch(0), &dock());
    EXPECT_EQ(dock().price[0], 1935); // trunc(1000 x 193.5 / 100)
    // The exact value is 78.995, so rounding instead of truncating would give 79.
    EXPECT_EQ(dock().price[1], 78);   // trunc(37 x 213.5 / 100)
    EXPECT_EQ(dock().price[420], 0);
    EXPECT_EQ(location_stock_touch(2), nullptr);
    EXPECT_EQ(location_stock_touch(-1), nullptr);
}

TEST_F(Markets, RestockChangesStayWithinTheirRanges)
{
    struct Range {
        int first, last, minimum, maximum;
    };
    // The ranges cover 431 kinds and leave out 345 to 348 and everything from 435 up, which this
    // restock does not change in the same way.
    const Range ranges[] = {{0, 41, 100, 5000},    {42, 82, 100, 2500},  {83, 94, 100, 1000},
                            {95, 256, 50, 500},    {257, 289, 100, 1000}, {290, 344, 50, 500},
                            {349, 361, 10, 100},   {362, 391, 25, 100},   {392, 415, 100, 1000},
                            {416, 434, 100, 1000}};
    for (std::uint32_t seed = 1; seed < 4; ++seed) {
        // 100000 is far above the largest change, 5000, so the floor at 0 cannot hide part of a
        // reduction.
        for (int kind = 0; kind < MARKET_ENTRIES; ++kind) gate().stock[kind] = dock().stock[kind] = 100000;
        game_srand(seed);
        // The gate is restocked because it allows restricted goods; at the dock, kind 420 would
        // not change.
        restock_base_market(1);
        int negated = 0;
        for (const Range& r : ranges)
            for (int kind = r.first; kind <= r.last; ++kind) {
                const int change = gate().stock[kind] - 100000;
                EXPECT_GE(std::abs(change), r.minimum) << kind;
                EXPECT_LE(std::abs(change), r.maximum) << kind;
                negated += change < 0;
            }
        // Of 431 changes, between about 7 and 37 percent must be reductions, so restocking mostly
        // adds.
        EXPECT_GT(negated, 30);
        EXPECT_LT(negated, 160);
        for (int kind : {345, 348, 445, 460}) EXPECT_EQ(gate().stock[kind], 100000) << kind;
    }
    // Limits at both ends; restricted goods stay away where they are not allowed.
    for (int kind = 0; kind < MARKET_ENTRIES; ++kind) dock().stock[kind] = kind % 2 ? MARKET_STOCK_MAX : 0;
    dock().stock[420] = 0;
    restock_base_market(0);
    for (int kind = 0; kind < 416; ++kind) {
        EXPECT_GE(dock().stock[kind], 0);
        EXPECT_LE(dock().stock[kind], MARKET_STOCK_MAX);
    }
    EXPECT_EQ(dock().stock[420], 0);
    restock_base_market(7); // outside the chart: nothing
}

TEST_F(Markets, AtMostOneSpecialPerRestockAndOnlyAfterThreeDays)
{
    int given_before = 0, given_after = 0, restocks_with_one = 0;
    for (std::uint32_t seed = 1; seed < 60; ++seed) {
        for (int kind = 435; kind <= 444; ++kind) gate().stock[kind] = 0;
        // 4319 minutes is one short of three days of 1440. The same seed is used on both sides of
        // the limit, so the clock is what makes the difference.
        gamer->clock = CAREER_START + 4319;
        game_srand(seed);
        restock_base_market(1);
        for (int kind = 435; kind <= 444; ++kind) given_before += gate().stock[kind];
        gamer->clock = CAREER_START + 4320;
        game_srand(seed);
        restock_base_market(1);
        int given = 0;
        for (int kind = 435; kind <= 444; ++kind) given += gate().stock[kind];
        EXPECT_LE(given, 1);
        given_after += given;
        restocks_with_one += given == 1;
    }
    EXPECT_EQ(given_before, 0);
    // Ten kinds with a chance of one in ten each give about 65 percent, or some 38 of the 59
    // restocks. The bound of 20 leaves ample room for chance.
    EXPECT_GT(restocks_with_one, 20); // 1 - 0.9^10 of the restocks
}

TEST_F(Markets, DriftRestartsALevelPushedOutOfRange)
{
    int low = 0, high = 0;
    for (std::uint32_t seed = 1; seed < 200; ++seed) {
        game_srand(seed);
        LocationStock& m = dock();
        // The starts lie just inside the limits of 10 and 475, so many seeds soon push the level
        // out at one end or the other.
        m.price_level = seed % 2 ? 11.0f : 474.0f;
        m.renewal_minutes = 100000;
        // 200 half days, or 100 days, in one call.
        market_drift(m, 720 * 200);
        const float level = m.price_level;
        if (level < 475.0f) {
            // Restarts at the low end land between 7 and 14. A level that merely drifted to
            // between 10 and 14 is counted as well.
            if (level >= 7.0f && level <= 14.0f) ++low;
        } else {
            EXPECT_LE(level, 525.0f);
            ++high;
        }
        // The three ranges overlap or touch, so together they accept 7 to 525 without a gap. A
        // level that is not a number fails them all.
        EXPECT_TRUE((level >= 7.0f && level <= 14.0f) || (level >= 475.0f && level <= 525.0f) ||
                    (level >= 10.0f && level <= 475.0f))
            << level;
    }
    EXPECT_GT(low, 20);
    EXPECT_GT(high, 20);

    // One minute moves the level by at most 2/720 either way; the renewal comes round below 1.
    dock().price_level = 100.0f;
    // With one minute left, the step brings the renewal to 0, which forces a new draw of at least
    // 3600.
    dock().renewal_minutes = 1;
    markets_minute_step(1);
    EXPECT_NEAR(dock().price_level, 100.0f, 2.0f / 720.0f + 1e-4f);
    EXPECT_GE(dock().renewal_minutes, 3600);
    EXPECT_EQ(gate().renewal_minutes, location_markets[1].renewal_minutes);
}

TEST_F(Markets, CurrentMarketCountsNeverGoNegative)
{
    EXPECT_EQ(gamer->market_count(0), 0); // no current market
    // Without a current market, adding has no effect and reports 0.
    EXPECT_EQ(gamer->add_market_count(0, 5), 0);
    gamer->select_base_market(0);
    ASSERT_EQ(gamer->market, &dock());
    EXPECT_EQ(gamer->market_price_level, 120);
    dock().stock[5] = 3;
    // The return value is the count after limiting: 3 - 10 would be -7 and becomes 0.
    EXPECT_EQ(gamer->add_market_count(5, -10), 0);
    EXPECT_EQ(gamer->market_count(5), 0);
    dock().stock[5] = MARKET_STOCK_MAX - 1;
    EXPECT_EQ(gamer->add_market_count(5, 1000), MARKET_STOCK_MAX);
    EXPECT_EQ(gamer->market_price(0), dock().price[0]);
    // One past the last entry reads as 0 instead of running off the array.
    EXPECT_EQ(gamer->market_count(MARKET_ENTRIES), 0);

    // Markets made fresh again keep the commander on the same location's market.
    build_base_markets();
    // dock() is looked up after the rebuild, so this holds only if the current market was pointed
    // at the new element.
    EXPECT_EQ(gamer->market, &dock());
}

TEST_F(Markets, SavedMarketsReadBackWhole)
{
    // 333.25 is exact in binary, so the comparison after loading needs no tolerance.
    gate().price_level = 333.25f;
    gate().stock[7] = 12345;
    const std::vector<LocationStock> before = location_markets;
    const std::vector<std::uint8_t> bytes = saved_markets();
    // The name "3RD GATE" begins with digits, right after its length 8.
    const std::string text(bytes.begin(), bytes.end());
    // Taking all leading digits as the length would read 83, so the reader has to settle where the
    // length ends.
    EXPECT_NE(text.find("83RD GATE"), std::string::npos);
    EXPECT_EQ(bytes.back(), '0');

    // Another seed makes the markets differ from the saved ones, so the match below must come from
    // the loaded bytes.
    game_srand(99);
    build_base_markets();
    int records = 0;
    std::string reason;
    ASSERT_TRUE(load(bytes, records, reason)) << reason;
    EXPECT_EQ(records, 2);
    EXPECT_TRUE(same_market(dock(), before[0]));
    EXPECT_TRUE(same_market(gate(), before[1]));
}

TEST_F(Markets, UnknownNamesAreSkippedAndBadValuesMended)
{
    // A copy, since the load works on the live markets.
    const LocationStock fresh_dock = dock();
    // A record of a place the chart no longer has, then the gate with damaged values and a wrong index.
    ByteWriter out;
    // Ten bytes: the length digit and the nine characters of the name. A full record follows,
    // which the reader must step over to reach the gate.
    out.bytes("9OLD COAST", 10);
    out.zeros(MARKET_RECORD_BYTES);
    out.bytes("8", 1);
    // Lower case on purpose: the name is matched to the chart's 3RD GATE regardless of case.
    out.bytes("3rd gate", 8);
    out.f32(std::numeric_limits<float>::quiet_NaN());
    // The name decides where the record goes, so the dock must stay as it was in spite of this
    // index.
    out.i32(0); // says the dock
    for (int i = 0; i < MARKET_ENTRIES; ++i) out.i32(i == 3 ? -5 : i == 4 ? 0x7fffffff : 10);
    for (int i = 0; i < MARKET_ENTRIES; ++i) out.i32(77);
    out.u8('0');
    int records = 0;
    std::string reason;
    ASSERT_TRUE(load(out.buffer(), records, reason)) << reason;
    // The skipped record is counted too.
    EXPECT_EQ(records, 2);
    EXPECT_TRUE(same_market(dock(), fresh_dock));
    EXPECT_EQ(gate().price_level, 100.0f); // not a number: the location's own level
    EXPECT_EQ(gate().stock[3], 0);
    EXPECT_EQ(gate().stock[4], MARKET_STOCK_MAX);
    EXPECT_EQ(gate().stock[5], 10);
    // Stored prices are kept as read and not worked out from the level.
    EXPECT_EQ(gate().price[5], 77);

    // A finite level is held to the drift's range.
    for (auto [stored, kept] : {std::pair{1e9f, 525.0f}, {-3.0f, 7.0f}, {250.5f, 250.5f}}) {
        ByteWriter one;
        one.bytes("10Vesta Dock", 12);
        one.f32(stored);
        // The level takes the first 4 bytes of the record; the zeros fill the location, stock and
        // prices.
        one.zeros(MARKET_RECORD_BYTES - 4);
        one.u8('0');
        ASSERT_TRUE(load(one.buffer(), records, reason)) << reason;
        EXPECT_EQ(dock().price_level, kept);
    }
}

TEST_F(Markets, DamagedPartsAreRefused)
{
    const std::vector<std::uint8_t> whole = saved_markets();
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* why;
    };
    // Takes away the end mark and the last 99 bytes of the gate's record.
    std::vector<std::uint8_t> cut(whole.begin(), whole.end() - 100);
    std::vector<std::uint8_t> no_end(whole.begin(), whole.end() - 1);
    std::string long_name = "300" + std::string(300, 'A');
    std::vector<std::uint8_t> too_long(long_name.begin(), long_name.end());
    // A full record's worth of bytes follows the name, so the length of 300 is what is wrong here,
    // not a lack of data.
    too_long.resize(too_long.size() + MARKET_RECORD_BYTES + 1, 0);
    std::vector<std::uint8_t> not_digits = {'x'};
    for (const Case& c : {Case{cut, "cut inside a record"}, Case{no_end, "no end mark"},
                          Case{too_long, "name of 300"}, Case{not_digits, "no length"}}) {
        int records = 0;
        // Starts empty for each case, so any text in it afterwards was put there by this load.
        std::string reason;
        EXPECT_FALSE(load(c.bytes, records, reason)) << c.why;
        EXPECT_FALSE(reason.empty()) << c.why;
    }
}
