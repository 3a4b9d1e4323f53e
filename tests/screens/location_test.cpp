// Where the commander is, resolved before a screen runs, over a small chart.
#include "core/frame_state.h"
#include "crew/gamer.h"
#include "data/nav_chart.h"
#include "screens/current_location.h"
#include "screens/screen_chrome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks how a commander's dock, status, active screen and commlink report code become a current
// location, and how that location selects a region and sector of a parsed chart. The fixture gives
// every test the same small chart and a new Gamer. The first two tests set the inputs by hand and
// call current_location_name, which leaves its results in globals and in the Gamer. Those results
// carry over from call to call within a test, so the order of the steps matters. The last two
// tests cover dock kinds and the own-craft selection.
const char* const chart = ":Meridian Quadrant,Terran,EARTHCOM,Meridian,1,1,0,meridian,320,240\n"
                          ".TARSIS     G 1  2  0  3  1.0  T  M 2  1  5  tarsis    300  220\n"
                          ",Tarsis Dock    S  2 CM  5  0\n"
                          ",TarsisPrime       1 MT  3  0\n"
                          ".EARTH      G 1  2  0  3  1.0  T  M 2  1  5  earth     300  220\n"
                          ",Earth Dock     S  2 CM  5  0\n"
                          ":Oruna Reach,Mixed,INSURGENT,Oruna,0,0,1,oruna,420,300\n"
                          ".ORUNA      M 0  0  1  0  0.0  N  C 0  0  2  oruna     410  310\n"
                          ",Oruna Post     S  3 CB  2  1\n";

class Location : public ::testing::Test {
  protected:
    void SetUp() override
    {
        navchart_parse(chart);
        gamer = new Gamer;
        saved_screen = active_screen;
        current_location_reset();
    }
    void TearDown() override
    {
        active_screen = saved_screen;
        commlink_report_code.clear();
        // The current region and sector are pointers, so they are reset before navchart_free
        // releases the chart.
        current_location_reset();
        delete gamer;
        gamer = nullptr;
        navchart_free();
    }
    void Dock(const char* name) { std::snprintf(gamer->dock_location, sizeof gamer->dock_location, "%s", name); }
    std::string Region() const { return current_nav_region ? current_nav_region->name : "-"; }
    std::int16_t saved_screen = 0;
};

TEST_F(Location, DockFindsItsRegionSectorAndStart)
{
    Dock("TarsisPrime");
    active_screen = 4;
    current_location_name();
    EXPECT_EQ(current_location_text, "TARSIS");
    EXPECT_EQ(Region(), "TARSIS");
    ASSERT_NE(current_nav_sector, nullptr);
    EXPECT_EQ(current_nav_sector->name, "Meridian Quadrant");
    EXPECT_STREQ(gamer->start_region, "tarsis") << "screen 4 takes the map name as it is";
    // The label still falls back to EARTH although current_location_text is already TARSIS; it
    // follows only after the pass on screen 5.
    EXPECT_EQ(navitron_location_label, "EARTH") << "no current location text yet";
    EXPECT_EQ(dock_location_kind(), 3);
    active_screen = 5;
    commlink_report_code = "tarsis";
    current_location_name();
    // The same region gives "tarsis" on screen 4 and "tarsisZ" on screen 5.
    EXPECT_STREQ(gamer->start_region, "tarsisZ");
    EXPECT_TRUE(commlink_report_code.empty()) << "the report code is used up";
    EXPECT_STREQ(gamer->location_text, "TARSIS");
    EXPECT_EQ(navitron_location_label, "TARSIS");
}

TEST_F(Location, StatusOrEmptyGivesEarthAndUnknownNamesLeaveTheRegion)
{
    Dock("Oruna Post");
    active_screen = 9;
    current_location_name();
    EXPECT_EQ(Region(), "ORUNA");
    gamer->status = 2;
    current_location_name();
    EXPECT_EQ(current_location_text, "EARTH") << "a commander who is not active is on Earth";
    EXPECT_EQ(Region(), "EARTH");
    gamer->status = 0;
    active_screen = 17;
    // On screen 17 the whole code is upper-cased into commlink_location, but the location text
    // drops its first letter: "Knowhere" gives KNOWHERE and NOWHERE.
    commlink_report_code = "Knowhere";
    current_location_name();
    EXPECT_EQ(commlink_location, "KNOWHERE");
    EXPECT_EQ(current_location_text, "NOWHERE");
    EXPECT_EQ(Region(), "EARTH") << "a name no region knows leaves the region as it was";
    commlink_report_code = "Ktarsis";
    current_location_name();
    // The dock is still Oruna Post, so TARSIS here shows that the report code takes precedence
    // over the dock.
    EXPECT_EQ(Region(), "TARSIS");
    EXPECT_EQ(commlink_location, "KTARSIS");
    // The upper-cased code is compared with the chart's names exactly: "Earth Dock" is not EARTH DOCK.
    commlink_report_code = "Kearth dock";
    current_location_name();
    EXPECT_EQ(current_location_text, "EARTH DOCK");
    EXPECT_EQ(Region(), "TARSIS");
}

TEST_F(Location, DockKinds)
{
    for (const auto& [dock, kind] : std::vector<std::pair<const char*, int>>{
             {"galcomhq", 1}, {"GALCOMHQ", 1}, {"", 0}, {"Nowhere", 0}, {"Tarsis Dock", 2}, {"tarsis dock", 0},
             {"Oruna Post", 2}, {"TarsisPrime", 3}}) {
        Dock(dock);
        EXPECT_EQ(dock_location_kind(), kind) << dock;
    }
    delete gamer;
    // The pointer must be cleared after this early delete, because TearDown deletes gamer again
    // and that is harmless only on null.
    gamer = nullptr;
    EXPECT_EQ(dock_location_kind(), 1) << "without a commander";
    EXPECT_EQ(player_state(), 0);
}

TEST_F(Location, OwnCraftSelection)
{
    // Situation 9 runs straight after 4, which selected craft 2, so its -1 shows that the old
    // selection is cleared and not merely left alone.
    for (const auto& [situation, index, kind, selected] :
         std::vector<std::tuple<int, int, int, int>>{{0, 3, 0, -1}, {1, 3, 1, 3}, {4, 2, 4, 2}, {9, 2, 0, -1}}) {
        gamer->player_craft_class = situation;
        gamer->player_craft_index = std::int16_t(index);
        select_own_craft();
        EXPECT_EQ(craft_selection_kind, kind) << situation;
        EXPECT_EQ(craft_selection_index, selected) << situation;
    }
    // The fixture does not save these two globals, so the test puts them back to no selection
    // itself.
    craft_selection_kind = 0;
    craft_selection_index = -1;
}

} // namespace
