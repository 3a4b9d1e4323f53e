// The Navitron's view, arrow keys, status, labels and destination picks over a small chart.
#include "core/game_random.h"
#include "crew/crew_classes.h"
#include "crew/gamer.h"
#include "crew/ship_system.h"
#include "data/nav_chart.h"
#include "screens/frontend_text.h"
#include "screens/navitron_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A region line of the chart at picture point (x, y).
std::string region_line(const char* name, int x, int y)
{
    char line[96];
    // Padding the name to 11 characters and "map" to 10 keeps the later columns in place; a longer
    // name would push them right.
    std::snprintf(line, sizeof line, ".%-11sG 1  2  0  3  1.0  T  M 2  1  5  %-10s%3d  %3d\n", name, "map", x, y);
    return line;
}

class Navitron : public ::testing::Test {
  protected:
    // Sets up the case in which a click is accepted: the navigation officer on station with
    // ability 50, career 0 and the systems at 100. The tests then spoil one condition at a time.
    void SetUp() override
    {
        chart(true);
        gamer = new Gamer;
        for (int n = 0; n < 65; ++n) system_set_condition(gamer->ship_system(n), 100);
        auto officer = std::make_unique<NavigationOfficer>();
        officer->location_code = LOCATION_ON_STATION;
        officer->ability = 50;
        gamer->officers[4] = std::move(officer);
        gamer->career = 0;
        gamer->player_craft_class = 0;
        nav_scroll_x = nav_scroll_y = 0.0f;
        navitron_status = 1;
    }
    // All of this is global and would reach the next test. With nav_info_drawn left true,
    // navitron_info_draw() would draw the destination alone instead of all six lines.
    void TearDown() override
    {
        delete gamer;
        gamer = nullptr;
        navchart_free();
        frontend_text_observer = nullptr;
        texts.clear();
        nav_previous_destination.clear();
        nav_info_drawn = false;
        navitron_status = 1;
    }
    // TARSIS and a neighbour 15 pixels to its right (both near 300, 220), VELAN, and ORUNA in its own sector.
    static void chart(bool with_regions)
    {
        // A region belongs to the nearest line above it that starts with a colon, so the order
        // counts: ORUNA is labelled Oruna Reach, the other three Meridian Quadrant.
        std::string body = ":Meridian Quadrant,Terran,EARTHCOM,Meridian,1,1,0,meridian,320,240\n";
        if (with_regions)
            body += region_line("TARSIS", 300, 220) + region_line("TWIN", 315, 220) + region_line("VELAN", 250, 180) +
                    ":Oruna Reach,Mixed,INSURGENT,Oruna,0,0,1,oruna,420,300\n" + region_line("ORUNA", 410, 310);
        navchart_parse(body);
    }
    // A click at picture point (x, y) with the view where it is.
    const NavRegion* click(int x, int y)
    {
        // navitron_pick() takes a screen point, so the view's corner is added and the scroll taken
        // off, the reverse of what the pick itself works out.
        return navitron_pick(x + kNavViewLeft - int(nav_scroll_x), y + kNavViewTop - int(nav_scroll_y));
    }
    std::string nav_point() const { return std::string(gamer->nav_point, strnlen(gamer->nav_point, 12)); }
    std::string hsd_point() const { return std::string(gamer->hsd_nav_point, strnlen(gamer->hsd_nav_point, 12)); }

    struct Text {
        int x, y;
        std::string text;
        std::uint32_t colour;
    };
    static inline std::vector<Text> texts;
    static void observe(int x, int y, const char* text, std::uint32_t colour) { texts.push_back({x, y, text, colour}); }
};

TEST_F(Navitron, ViewStaysInsideThePictureAlsoCentredNearAnEdge)
{
    // The view is 590 by 350, so centring takes 295 and 175 off the point: (300, 220) gives (5,
    // 45). At (700, 100) the axes part: 405 fits, while 100 - 175 = -75 is raised to 0.
    struct Case {
        int x, y;
        float scroll_x, scroll_y;
    } cases[] = {
        {300, 220, 5, 45},   // centred freely
        {10, 5, 0, 0},       // top-left corner
        {1020, 760, 434, 418}, // bottom-right corner: 1024 - 590, 768 - 350
        {700, 100, 405, 0},
    };
    for (const Case& c : cases) {
        nav_view_centre(c.x, c.y, 1024, 768);
        EXPECT_EQ(nav_scroll_x, c.scroll_x) << c.x << "," << c.y;
        EXPECT_EQ(nav_scroll_y, c.scroll_y) << c.x << "," << c.y;
    }
    // For a 400 by 300 picture the upper limits, 400 - 590 and 300 - 350, are negative. The lower
    // limit of 0 has to win over them.
    nav_scroll_x = 5000;
    nav_scroll_y = -30;
    nav_view_clamp(400, 300); // a picture smaller than the view shows from its corner
    EXPECT_EQ(nav_scroll_x, 0.0f);
    EXPECT_EQ(nav_scroll_y, 0.0f);
}

TEST_F(Navitron, HeldArrowAcceleratesAndANewPressStartsAgain)
{
    NavArrowKeys keys;
    EXPECT_TRUE(nav_arrow_pass(keys, false, true, false, false, 1000));
    EXPECT_FLOAT_EQ(nav_scroll_x, 1.0f);
    // The step grows with the time since the press: 1 pixel at once, then 3 more after 1000
    // milliseconds, from 1 to 4.
    nav_arrow_pass(keys, false, true, false, false, 2000); // held one second
    EXPECT_FLOAT_EQ(nav_scroll_x, 4.0f);
    // A pass with no key down returns false and ends the hold. Without it the press at 2040 would
    // count as held since 1000 and move further than 1.
    EXPECT_FALSE(nav_arrow_pass(keys, false, false, false, false, 2020));
    EXPECT_FLOAT_EQ(nav_scroll_x, 4.0f);
    nav_arrow_pass(keys, false, true, false, false, 2040); // pressed again
    EXPECT_FLOAT_EQ(nav_scroll_x, 5.0f);
    // Left after Right is a new key of the direction; Up moves the other axis on its own timer.
    nav_arrow_pass(keys, true, false, true, false, 3040);
    EXPECT_FLOAT_EQ(nav_scroll_x, 4.0f);
    EXPECT_FLOAT_EQ(nav_scroll_y, -1.0f);
}

TEST_F(Navitron, StatusFollowsTheNavitronAndTheMainComputer)
{
    // The pairs sit on both sides of each limit: a Navitron at 90 or more gives 1, 15 to 89 gives
    // 2 and below 15 gives 3. A main computer below 15 gives 3 even with a perfect Navitron.
    struct Case {
        int navitron, main_computer, status;
    } cases[] = {{100, 100, 1}, {90, 100, 1}, {89, 100, 2}, {14, 100, 3}, {100, 14, 3}, {15, 100, 2}};
    for (const Case& c : cases) {
        system_set_condition(gamer->ship_system(2), c.navitron);
        system_set_condition(gamer->ship_system(3), c.main_computer);
        EXPECT_EQ(navitron_status_now(), c.status) << c.navitron << " " << c.main_computer;
    }
}

TEST_F(Navitron, DestroyedShowsOnlyItsNotice)
{
    frontend_text_observer = observe;
    navitron_status = 3;
    // Instant action comes first with the status still at 3, to show that its notice replaces the
    // one for a destroyed Navitron.
    gamer->assignment = GAME_MODE_INSTANT_ACTION;
    navitron_info_draw();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "THIS GALAXY IS UNCHARTED");
    texts.clear();
    gamer->assignment = GAME_MODE_ROAM;
    navitron_info_draw();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "NAVITRON COMPUTER IS DESTROYED");
    EXPECT_EQ(texts[1].text, "AND CANNOT BE ACCESSED.");
    EXPECT_EQ(texts[1].colour, 0xffff0000u);
    EXPECT_FALSE(nav_info_drawn);
}

TEST_F(Navitron, InformationLinesShowTheDestinationOnlyOnceItChanged)
{
    frontend_text_observer = observe;
    gamer->set_location_text("TARSIS");
    gamer->set_nav_point("VELAN");
    // Previous and current destination are equal, yet all six texts appear: the first drawing does
    // not wait for a change. Entries 1, 3 and 5 hold the values.
    nav_previous_destination = "VELAN";
    navitron_info_draw();
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[1].text, "TARSIS/Meridian Quadrant");
    EXPECT_EQ(texts[3].text, "VELAN/Meridian Quadrant");
    EXPECT_EQ(texts[5].text, "- - - - -");
    texts.clear();
    ASSERT_NE(click(410, 310), nullptr);
    navitron_info_draw();
    ASSERT_EQ(texts.size(), 1u) << "later drawings redraw the current destination alone";
    EXPECT_EQ(texts[0].text, "ORUNA/Oruna Reach");
    EXPECT_EQ(texts[0].x, 435);
    EXPECT_EQ(texts[0].y, 451);
}

TEST_F(Navitron, RegionLabelUpperCasesACopy)
{
    char name[] = "tarsis";
    EXPECT_STREQ(nav_region_label(name), "TARSIS/Meridian Quadrant");
    EXPECT_STREQ(name, "tarsis") << "the caller's text stays as it was";
    EXPECT_STREQ(nav_region_label("oruna"), "ORUNA/Oruna Reach");
    EXPECT_STREQ(nav_region_label("nowhere"), "NOWHERE");
}

TEST_F(Navitron, ClickPicksTheFirstRegionWithinTenPixelsOnBothAxes)
{
    struct Case {
        // Within means less than 10 on each axis by itself, not along the diagonal: (309, 229) is
        // almost 13 pixels from TARSIS and still hits. At (308, 220) TWIN is nearer, 7 against 8,
        // but TARSIS comes first in the chart.
        int x, y;
        const char* picked; // null: none
    } cases[] = {
        {309, 229, "TARSIS"}, // 9 away on both axes
        {308, 220, "TARSIS"}, // TWIN lies within 10 as well: the first region wins
        {310, 220, "TWIN"},   // 10 from TARSIS
        {300, 230, nullptr},  // 10 below TARSIS
        {250, 171, "VELAN"},
        {600, 600, nullptr},
    };
    for (const Case& c : cases) {
        const NavRegion* r = click(c.x, c.y);
        if (c.picked) {
            ASSERT_NE(r, nullptr) << c.x << "," << c.y;
            EXPECT_EQ(r->name, c.picked);
        } else {
            EXPECT_EQ(r, nullptr) << c.x << "," << c.y;
        }
    }
    // The view's origin counts: the same screen point over a scrolled map.
    nav_scroll_x = 200;
    nav_scroll_y = 100;
    const NavRegion* r = navitron_pick(kNavViewLeft + 100, kNavViewTop + 120);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, "TARSIS");
}

TEST_F(Navitron, PickWritesTheDestinationUnlessItIsTheCurrentLocation)
{
    gamer->set_location_text("TARSIS");
    EXPECT_EQ(click(300, 220), nullptr);
    EXPECT_EQ(nav_point(), "");
    ASSERT_NE(click(250, 180), nullptr);
    EXPECT_EQ(nav_point(), "VELAN");
    EXPECT_EQ(hsd_point(), "") << "no hyperspace unit";
}

TEST_F(Navitron, OfficerAndCareerMustAllowAPick)
{
    const std::uint64_t draws = game_rand_draws();
    gamer->officers[4]->location_code = 0;
    EXPECT_EQ(click(300, 220), nullptr);
    gamer->officers[4]->location_code = LOCATION_ON_STATION;
    for (int career : {1, 3, 8}) {
        gamer->career = std::int16_t(career);
        EXPECT_EQ(click(300, 220), nullptr) << career;
    }
    for (int career : {0, 2, 9}) {
        gamer->career = std::int16_t(career);
        gamer->clear_nav_point();
        EXPECT_NE(click(300, 220), nullptr) << career;
    }
    EXPECT_EQ(game_rand_draws(), draws) << "an able officer draws nothing";
    EXPECT_EQ(nav_point(), "TARSIS");
}

TEST_F(Navitron, WeakOfficerPicksARandomRegionOnADrawOfZero)
{
    gamer->officers[4]->ability = 30;
    std::uint32_t seed = 1;
    // Looks for a seed whose first draw is a multiple of 5, the case that sends a weak officer's
    // pick astray.
    for (;; ++seed) {
        game_srand(seed);
        if (game_rand() % 5 == 0) break;
    }
    // The generator now stands just after that first draw, so this is the second one, which
    // chooses the region. Seeding again then lets the click repeat both draws.
    const int expected = game_rand() % nav_region_count();
    game_srand(seed);
    const NavRegion* r = click(600, 600); // far from every region
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r, nav_region_at(expected));

    // A draw above 0 picks under the cursor, one draw only.
    for (seed = 1;; ++seed) {
        game_srand(seed);
        if (game_rand() % 5 != 0) break;
    }
    game_srand(seed);
    const std::uint64_t draws = game_rand_draws();
    EXPECT_EQ(click(600, 600), nullptr);
    EXPECT_EQ(game_rand_draws(), draws + 1);
}

TEST_F(Navitron, RandomPickOnAChartWithoutRegionsPicksNothing)
{
    navchart_free();
    chart(false);
    gamer->officers[4]->ability = 30;
    std::uint32_t seed = 1;
    for (;; ++seed) {
        game_srand(seed);
        if (game_rand() % 5 == 0) break;
    }
    // This seed leads to the random pick, where the region count is 0 and a remainder by it would
    // be undefined. The pick has to give up before that and leave the destination empty.
    game_srand(seed);
    EXPECT_EQ(click(300, 220), nullptr);
    EXPECT_EQ(nav_point(), "");
}

TEST_F(Navitron, HyperspaceDestinationNeedsTheUnitInStockAboardAndReady)
{
    struct Case {
        // Only the first row meets all three conditions: item 435 in stock, craft class 0 and
        // state 2. The other rows break one each, and the ordinary destination is still written.
        int stock, craft_class, state;
        bool hsd;
    } cases[] = {{1, 0, 2, true}, {0, 0, 2, false}, {1, 1, 2, false}, {1, 0, 1, false}};
    for (const Case& c : cases) {
        gamer->clear_nav_point();
        // Otherwise ORUNA from the first row would still be there in the rows that expect nothing.
        std::memset(gamer->hsd_nav_point, 0, sizeof gamer->hsd_nav_point);
        gamer->stock[435] = std::int16_t(c.stock);
        gamer->player_craft_class = std::int16_t(c.craft_class);
        gamer->set_item_state(435, c.state);
        ASSERT_NE(click(410, 310), nullptr);
        EXPECT_EQ(nav_point(), "ORUNA");
        EXPECT_EQ(hsd_point(), c.hsd ? "ORUNA" : "") << c.stock << " " << c.craft_class << " " << c.state;
    }
}

} // namespace
