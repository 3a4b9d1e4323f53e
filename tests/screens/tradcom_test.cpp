// The Tradcom's rules on the small carrier: buying and recruiting against money, space and the
// station's stock; the sale credit; the space rule of each storage; the page's category and scrolling;
// the bay gauges; the detail and information rows; the inspection for illegal goods.
#include "ship_screens_fixture.h"

#include "core/game_random.h"
#include "crew/base_markets.h"
#include "data/item_defs.h"
#include "data/nav_chart.h"
#include "screens/current_location.h"
#include "screens/loadout_cargo.h"
#include "screens/tradcom.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The columns of one item line that the tests depend on; item_lines fills in the rest with
// constants.
struct TestItem {
    const char* name;
    int bay;
    const char* type;
    const char* component;
    int size;
    int sale_class; // the file's digit: index number + 1
};
// The key is the item kind. Size 5000 makes one unit of 260 too big even for the 3000 of bay 0,
// and 420 and 425 are the goods the inspection takes.
const std::map<int, TestItem> test_items = {
    {10, {"CRATES", 0, "CM", "", 30, 1}},        {11, {"BARRELS", 1, "", "HULL", 5, 4}},
    {12, {"NOTHING", 0, "", "", 5, 8}},          {168, {"INTERCEPTOR", 5, "MT", "", 1, 1}},
    {225, {"SHUTTLE", 5, "MT", "", 1, 1}},       {226, {"FUEL CELLS", 5, "", "", 1, 1}},
    {260, {"HUGE CRATE", 2, "MT", "", 5000, 1}}, {420, {"SPICE", 0, "CB", "", 1, 1}},
    {425, {"STIMS", 0, "CB", "", 1, 1}},         {458, {"MARINE", 4, "PR", "", 10, 3}},
};

// A line carries no item number, so its position decides the kind. Every kind gets a line, and
// those not in the table a BLANK one, or all later items would shift.
std::string item_lines()
{
    std::string body;
    for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind) {
        auto found = test_items.find(kind);
        const TestItem item = found == test_items.end() ? TestItem{"BLANK", 0, "", "", 1, 1} : found->second;
        char line[128];
        // The widths make up the fixed columns of the item file. A full line is 85 characters,
        // well inside the buffer, as long as no text outgrows its column.
        std::snprintf(line, sizeof line, "   %-20s%-7d%-6d%-6s%-13s%-5d%dCARGO         0     100\n", item.name, 100,
                      item.bay, item.type, item.component, item.size, item.sale_class);
        body += line;
    }
    return body;
}

// A region with a station and a base, both tolerating no illegal goods but the base.
const char* const chart = ":Meridian Quadrant,Terran,EARTHCOM,Meridian,3,1,2,meridian,320,240\n"
                          ".TARSIS     W 1  2  0  3  1.0  V  H 2  4  5  tarsis    300  220\n"
                          ",Tarsis Dock    S  2 CM  5  0\n"
                          ",TarsisPrime       4 MT  3  1\n";

// Sets up a commander with a carrier, the test items and a single market that every location
// shares: DockAt changes the place but not the stock or prices.
class Tradcom : public ShipScreensTest {
  protected:
    void SetUp() override
    {
        ShipScreensTest::SetUp();
        items_parse(item_lines());
        location_markets.assign(1, LocationStock{});
        // This points into the vector, so a test must not resize location_markets while it runs.
        gamer->market = &location_markets[0];
        gamer->has_carrier = 1;
        gamer->reset_ship_stores();
        // Storage 0 is the ship's own stores and has no craft index. Tests switch to other
        // storages, so both globals are set again each time.
        trade_storage = 0;
        trade_storage_craft = -1;
    }
    void TearDown() override
    {
        current_location_reset();
        navchart_free();
        location_markets.clear();
        items_free();
        ShipScreensTest::TearDown();
    }
    LocationStock& Market() { return location_markets[0]; }
    void Offer(int item, int stock, int price)
    {
        Market().stock[item] = stock;
        Market().price[item] = price;
    }
    // Region and sector are looked up after the parse because they come from the chart just read.
    // The name is only stored, so a test can also dock at a place that the chart does not have.
    void DockAt(const char* name)
    {
        navchart_parse(chart);
        current_nav_region = nav_region_at(0);
        current_nav_sector = nav_sector_at(0);
        std::snprintf(gamer->dock_location, sizeof gamer->dock_location, "%s", name);
    }
};

TEST_F(Tradcom, BuyingChecksFundsThenSpaceThenStock)
{
    struct Case {
        int item;
        // Wider than int for the last case: 1 << 32 cut to 32 bits would be 0 and be refused, and
        // the balance left, 4294967296 - 2147483647 = 2147483649, does not fit in an int either.
        long long finances;
        int stock, price;
        const char* refusal;
    };
    // Where several checks would fail, the message shows which comes first. Item 260 has exactly
    // enough money but neither space nor stock, and space is reported.
    const Case cases[] = {
        {10, 99, 5, 100, "Insufficient funds for purchase"},
        {260, 100, 0, 100, "Insufficient cargo space for purchase"}, // space is checked before stock
        {10, 100, 0, 100, "Insufficient inventory for purchase"},
        {458, 5, 5, 10, "Insufficient funds to recruit"},
        {458, 50, 0, 10, "No vacancies at that position"}, // the class has no marine posts
        {10, 100, 1, 100, nullptr},                         // exactly the price
        {10, 1LL << 32, 1, 2147483647, nullptr},
    };
    for (const Case& c : cases) {
        gamer->finances = c.finances;
        gamer->stock[c.item] = 0;
        // Gives back the space that the case before used. The last two cases both buy item 10, and
        // without this the second would end at 2940 instead of 2970.
        gamer->reset_ship_stores();
        Offer(c.item, c.stock, c.price);
        const char* got = trade_buy(c.item);
        if (c.refusal) {
            ASSERT_NE(got, nullptr) << c.item;
            EXPECT_STREQ(got, c.refusal);
            // A refusal must leave both the money and the station's stock as they were.
            EXPECT_EQ(gamer->finances, c.finances) << c.refusal;
            EXPECT_EQ(Market().stock[c.item], c.stock) << c.refusal;
        } else {
            EXPECT_EQ(got, nullptr);
            EXPECT_EQ(gamer->finances, c.finances - c.price);
            EXPECT_EQ(Market().stock[c.item], c.stock - 1);
            EXPECT_EQ(gamer->stock[c.item], 1);
            EXPECT_EQ(gamer->pod_capacity[0], 3000 - 30) << "the unit takes its space";
        }
    }
}

TEST_F(Tradcom, SellingCreditsThePriceTimesTheFactor)
{
    gamer->finances = 1000;
    // Personnel is refused by kind, before the stock matters; item 10 is refused because none is
    // held.
    EXPECT_STREQ(trade_sell(458), "Personnel can only be recruited");
    EXPECT_STREQ(trade_sell(10), "Insufficient inventory for sale");
    EXPECT_EQ(gamer->finances, 1000);

    // Sale class 0 at spread 0 and 1: exactly 98 and 95 of 100 (a float factor would give 94).
    for (const auto& [spread, credit] : {std::pair{0.0f, 98}, std::pair{1.0f, 95}}) {
        Market().trend_fraction = spread;
        gamer->finances = 0;
        gamer->stock[10] = 1;
        Offer(10, 7, 100);
        ASSERT_EQ(trade_sell(10), nullptr);
        EXPECT_EQ(gamer->finances, credit) << spread;
        EXPECT_EQ(gamer->stock[10], 0);
        // The unit sold goes on the station's shelf, 7 + 1.
        EXPECT_EQ(Market().stock[10], 8);
    }
    Market().trend_fraction = 0.0f;
    // BARRELS has the digit 4 and so sale class 3, whose factor falls from 0.95 to 0.85 as the
    // trend goes from 0 to 1.
    EXPECT_NEAR(trade_sell_factor(11), 0.95, 1e-12);
    Market().trend_fraction = 1.0f;
    EXPECT_NEAR(trade_sell_factor(11), 0.85, 1e-12);
    // The trend is still 1 here, so for this class the spread takes nothing off.
    EXPECT_EQ(trade_sell_factor(12), 1.0) << "sale class 7 pays the full price";
}

TEST_F(Tradcom, SpaceRuleByStorage)
{
    trade_storage = 2;
    trade_storage_craft = 0; // hold of 100
    // The result is the number of units that do not fit, 0 when all do: 3 x 30 = 90 is within the
    // 100.
    EXPECT_EQ(trade_space_shortfall(10, 3), 0);
    EXPECT_EQ(trade_space_shortfall(10, 4), 1) << "(120 - 100) / 30 + 1";
    // (300 - 100) / 30 is 6 in whole numbers, plus 1 makes 7; the 3 units left over are those that
    // fit.
    EXPECT_EQ(trade_space_shortfall(10, 10), 7);
    gamer->shuttles[0].cargo[10] = 2;
    // A negative count asks to take units out, and the answer is then the missing units as a
    // negative number: 2 held, 5 wanted, -3.
    EXPECT_EQ(trade_space_shortfall(10, -5), -3);
    EXPECT_EQ(trade_space_shortfall(10, -2), 0);
    EXPECT_EQ(trade_held_count(10), 2);
    // Takes storage and craft as arguments, where trade_held_count reads them from the two
    // globals.
    EXPECT_EQ(craft_cargo_count(2, 0, 10), 2);

    trade_store(10, 1);
    EXPECT_EQ(gamer->shuttles[0].cargo[10], 3);
    // trade_storage picks the kind of craft and trade_storage_craft the one within it, so the same
    // call now adds to other_craft[1] and the shuttle keeps its 3.
    trade_storage = 3;
    trade_storage_craft = 1;
    trade_store(10, 2);
    EXPECT_EQ(gamer->other_craft[1].cargo[10], 2);
    EXPECT_EQ(trade_held_count(10), 2);
    EXPECT_EQ(trade_space_shortfall(10, 9), 3) << "(270 - 190) / 30 + 1: two units are aboard";

    // People: the role's free posts, at most the craft's seats (no one aboard the small carrier).
    trade_storage = 2;
    EXPECT_EQ(trade_space_shortfall(458, 20), 0);
    EXPECT_EQ(trade_space_shortfall(458, 25), 5) << "a shuttle seats 20";
    trade_storage = 3;
    // Seats decide here and not size: six marines at 10 each would take 60 of the 190 still free
    // in the hold.
    EXPECT_EQ(trade_space_shortfall(458, 6), 2) << "an other craft seats 4";

    // These two storages take no goods through this rule, so the whole count comes back as short.
    for (int storage : {1, 4}) {
        trade_storage = storage;
        EXPECT_EQ(trade_space_shortfall(10, 6), 6) << storage;
        EXPECT_EQ(trade_held_count(10), 0);
    }
    trade_storage = 0;
    gamer->stock[10] = 1;
    // One unit is in stock and three are to go, which leaves two missing.
    EXPECT_EQ(trade_space_shortfall(10, -3), -2) << "aboard, the stores' own rule";
}

TEST_F(Tradcom, PageCategoryScrollingAndMenu)
{
    for (const auto& [caste, category] : {std::pair{0, 2}, {1, 2}, {2, 2}, {6, 2}, {3, 0}, {5, 0}}) {
        gamer->caste = std::int16_t(caste);
        EXPECT_EQ(trade_starting_category(), category) << caste;
    }
    trade_set_category(2);
    // Items 83 to 94 are twelve, fewer than the fifteen rows of a page.
    EXPECT_EQ(trade_first_item, 83);
    EXPECT_EQ(trade_last_item, 94);
    EXPECT_FALSE(trade_can_scroll_up());
    EXPECT_FALSE(trade_can_scroll_down()) << "twelve items never scroll";
    trade_set_category(0);
    EXPECT_TRUE(trade_can_scroll_down());
    // Setting the first item directly stands in for a scroll. 15 + 15 = 30 is still within the
    // last item, 41, so there is more in both directions.
    trade_first_item = 15;
    EXPECT_TRUE(trade_can_scroll_up());
    EXPECT_TRUE(trade_can_scroll_down());
    trade_first_item = 30;
    EXPECT_FALSE(trade_can_scroll_down()) << "30 + 15 passes the last item 41";
    trade_set_category(7);
    EXPECT_EQ(trade_first_item, 455);
    EXPECT_EQ(trade_last_item, 458);

    struct Menu {
        int career, caste, situation, offered;
    };
    // The offer is a bit mask: 0x7f lacks bit 7 and 0x5f lacks bits 7 and 5. Situation 2 takes bit
    // 7 from career 0, the other careers tried here never have it, and for them the caste decides
    // bit 5.
    for (const Menu& m : {Menu{0, 0, 0, 0xff}, Menu{0, 0, 2, 0x7f}, Menu{1, 0, 0, 0x5f}, Menu{3, 2, 0, 0x5f},
                          Menu{1, 6, 0, 0x5f}, Menu{1, 1, 0, 0x7f}, Menu{1, 3, 0, 0x7f}}) {
        gamer->career = std::int16_t(m.career);
        gamer->caste = std::int16_t(m.caste);
        gamer->player_craft_class = m.situation;
        EXPECT_EQ(trade_offered_categories(), m.offered) << m.career << " " << m.caste << " " << m.situation;
    }
}

TEST_F(Tradcom, BayGaugesBySituation)
{
    // A gauge's value is the space still free, not the space used: lowering pod_capacity lowers
    // the value, and the empty shuttle below shows 200 of 200.
    gamer->pod_capacity[1] = 1200;
    std::vector<TradeBay> bays = trade_bays();
    ASSERT_EQ(bays.size(), 4u);
    EXPECT_STREQ(bays[3].label, "WEAPON BAY 2:");
    EXPECT_EQ(bays[3].y, 375);
    EXPECT_EQ(bays[3].x, 175);
    EXPECT_EQ(bays[0].capacity, 3000);
    EXPECT_EQ(bays[1].value, 1200);
    EXPECT_EQ(bays[2].capacity, 800);

    trade_storage = 2;
    trade_storage_craft = 1;
    bays = trade_bays();
    ASSERT_EQ(bays.size(), 2u);
    EXPECT_EQ(bays[0].capacity, 200);
    EXPECT_EQ(bays[0].value, 200);
    EXPECT_STREQ(bays[1].label, "Personnel");
    EXPECT_EQ(bays[1].value, 20);

    // An other craft has a gauge for its hold only, without the Personnel one that a shuttle gets.
    trade_storage = 3;
    bays = trade_bays();
    ASSERT_EQ(bays.size(), 1u);
    EXPECT_EQ(bays[0].x, 105);
    EXPECT_EQ(bays[0].capacity, 250);

    trade_storage = 4;
    bays = trade_bays();
    ASSERT_EQ(bays.size(), 1u);
    EXPECT_EQ(bays[0].capacity, 1500);
    // For this storage the value comes from the commander's limit and not from a bay.
    EXPECT_EQ(bays[0].value, gamer->stores_limit());
    trade_storage = 1;
    EXPECT_TRUE(trade_bays().empty());
}

// Turns each row into "column label value" on a line of its own, column 0 being the left one. One
// comparison then covers text, column and order, and a search for two joined lines proves that
// they are neighbours.
std::string rows_text(const std::vector<TradeInfoRow>& rows)
{
    std::string text;
    for (const TradeInfoRow& r : rows) text += std::to_string(r.column) + " " + r.label + " " + r.value + "\n";
    return text;
}

TEST_F(Tradcom, DetailRows)
{
    // The base buys at 200 x 0.95 = 190, the factor of sale class 3 with the trend at 0, and a
    // stock of 0 does not hide the prices. Bay 1 is shown to the player as Cargo Bay 2.
    Offer(11, 0, 200);
    EXPECT_EQ(rows_text(trade_detail_rows(11)), "0 Item: BARRELS\n"
                                                "0 Base Buys/Sells: 190/200\n"
                                                "0 Storage Loc: Cargo Bay 2\n"
                                                "0 Displacement: 5\n"
                                                "0 System: HULL\n");
    // Personnel get other labels and no displacement. The technology and system rows appear just
    // where the item has that text: BARRELS has only a component, MARINE only a type.
    EXPECT_EQ(rows_text(trade_detail_rows(458)), "0 Position: MARINE\n"
                                                 "0 Base Fee: 0/0\n"
                                                 "0 Location: Crew's Quarters\n"
                                                 "0 Technology: PR\n");
    // All three items have bay number 5, so the place shown must come from the item itself and not
    // from its bay.
    for (const auto& [item, where] : {std::pair{168, "Interceptor Bays"}, {225, "Shuttle Launch Bay"}, {226, "Fuel Tank"}})
        EXPECT_NE(rows_text(trade_detail_rows(item)).find(std::string("Storage Loc: ") + where), std::string::npos) << item;
    EXPECT_TRUE(trade_detail_rows(-1).empty());
}

TEST_F(Tradcom, InformationRowsStationFirstThenBase)
{
    EXPECT_TRUE(tradcom_info_rows().empty()) << "no region resolved";
    // The chart spells it TarsisPrime, so the dock is found without regard to case.
    DockAt("TARSISPRIME");
    // Inflation is the part of the price level above 100, cut to a whole number: 137.9 gives 37%.
    Market().price_level = 137.9f;
    const std::string text = rows_text(tradcom_info_rows());
    // Each line is searched for by itself, so this checks the content and column of the rows but
    // not their order.
    for (const char* line : {"0 Planet: TARSIS\n", "0 Type: Water\n", "0 Weather: Violent\n", "0 Temperature: Hot\n",
                             "0 Satellites: 2\n", "0 Lifeforms: 4%\n", "0 Minerals: 5%\n",
                             "0 System: Meridian Quadrant\n", "0 Species: Terran\n", "0 Starstations: 1\n",
                             "0 Starbases: 2\n", "1 S/Base: TarsisPrime\n", "1 Tech Level: 4\n", "1 Class Level: MT\n",
                             "1 Infl. Level: 37%\n", "1 Sec. Level: Illegal\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    DockAt("Tarsis Dock");
    EXPECT_NE(rows_text(tradcom_info_rows()).find("1 S/Station: Tarsis Dock\n1 Tech Level: 2\n"), std::string::npos);
    // With a dock name that the chart lacks, the rows about the planet and region may remain but
    // none about a station or base.
    DockAt("Nowhere");
    for (const TradeInfoRow& r : tradcom_info_rows()) EXPECT_EQ(r.column, 0) << "no right column";
}

TEST_F(Tradcom, InspectionConfiscatesIllegalGoods)
{
    // Kept as a lambda because an inspection empties what it seizes and the goods are needed a
    // second time.
    auto load = [this] {
        gamer->stock[420] = 3;
        gamer->stock[425] = 1;
        gamer->transfer_list[420] = 2;
        gamer->shuttles[1].cargo[425] = 4;
        gamer->shuttles[2].cargo[420] = 1;
        gamer->shuttles[2].state = 3; // destroyed: not inspected
    };
    // The station has security level 0, so of the conditions only the commander's race stops the
    // first inspection. The calls that follow change one or two of them at a time.
    DockAt("Tarsis Dock");
    gamer->race = 1;
    gamer->caste = 0;
    load();
    EXPECT_EQ(illegal_cargo_seize(), 0) << "a TERRAN commander is never inspected";
    gamer->race = 2;
    DockAt("TarsisPrime");
    EXPECT_EQ(illegal_cargo_seize(), 0) << "security level 1 tolerates them";
    gamer->caste = 3;
    DockAt("Tarsis Dock");
    EXPECT_EQ(illegal_cargo_seize(), 0) << "only EARTHCOM and MILITARY";
    gamer->caste = 2;
    // The three calls that returned 0 took nothing.
    EXPECT_EQ(gamer->stock[420], 3);

    // A draw of 20 or less keeps the transfer list.
    int seed = 1;
    for (;; ++seed) {
        game_srand(unsigned(seed));
        if (game_rand() % 100 <= 20) break;
    }
    // The search has used up the draw, so the same seed is set again to make the inspection's own
    // draw the one just tested.
    game_srand(unsigned(seed));
    // Entries are counted, not units: 3 + 1 units in stores and 4 in the shuttle give 3.
    EXPECT_EQ(illegal_cargo_seize(), 3) << "two kinds in stores, one in an available shuttle";
    EXPECT_EQ(gamer->stock[420], 0);
    EXPECT_EQ(gamer->stock[425], 0);
    EXPECT_EQ(gamer->transfer_list[420], 2);
    EXPECT_EQ(gamer->shuttles[1].cargo[425], 0);
    EXPECT_EQ(gamer->shuttles[2].cargo[420], 1);
    EXPECT_EQ(gamer->demerits, 0) << "the service point acts only for TERRAN commanders";

    // The other side of the limit: any draw from 21 to 99 takes the transfer list too.
    for (seed = 1;; ++seed) {
        game_srand(unsigned(seed));
        if (game_rand() % 100 > 20) break;
    }
    game_srand(unsigned(seed));
    load();
    EXPECT_EQ(illegal_cargo_seize(), 4) << "and the transfer list's entry";
    EXPECT_EQ(gamer->transfer_list[420], 0);

    // From a shuttle: its cargo and that of the craft it carries.
    trade_storage = 2;
    trade_storage_craft = 1;
    gamer->shuttles[1].cargo[420] = 1;
    // The link to the carried craft: through it other_craft[0] is inspected along with the
    // shuttle, one entry in each, which gives the 2 below. The transfer list is empty by now, so
    // the draw, not seeded here, cannot change the count.
    gamer->shuttles[1].carried_oc = 0;
    gamer->other_craft[0].cargo[425] = 2;
    gamer->stock[420] = 5;
    EXPECT_EQ(illegal_cargo_seize(), 2);
    EXPECT_EQ(gamer->stock[420], 5) << "the ship's stores are not inspected from a shuttle";
    trade_storage = 3;
    gamer->other_craft[0].cargo[425] = 2;
    EXPECT_EQ(illegal_cargo_seize(), 0);
}

} // namespace
