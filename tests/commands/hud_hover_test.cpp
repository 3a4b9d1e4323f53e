// The HUD's answer to a resting cursor (page previews, group pop-outs, gauge readings, slot hints and
// the status pop-ups) and the menus of the information and display panels.
#include "commands/hud_hover.h"

#include "commands/hud_hot_spots.h"
#include "commands/hud_layout.h"
#include "commands/menus.h"
#include "commands/order_request.h"
#include "commands/page_menus.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/input_queues.h"
#include "crew/craft_readiness.h"
#include "crew/fleet_fixture.h"
#include "data/connect.h"
#include "data/routes.h"
#include "flight/supply_platforms.h"
#include "hud/g2d.h"
#include "hud/hud_drawer.h"
#include "hud/hud_gauges.h"
#include "hud/panel_text.h"
#include "hud/view_state.h"
#include "tools/commands/ship_command_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The capital ship of the test carrier (three fighters, two shuttles, one other craft) with its three
// panels on, on a 640 x 480 screen.
class HoverTest : public FleetTest {
  protected:
    void SetUp() override
    {
        FleetTest::SetUp();
        set_text(gamer->asset_model, "TESTER.3D");
        gamer->asset_cache = nullptr;
        for (std::int16_t& item : gamer->weapon_slot_item) item = EMPTY_ITEM;
        capital->is_command_craft = 1;
        capital->is_capital_ship = 1;
        capital->fleet_slot = FLEET_CAPITAL_SHIP;
        capital->region = &space;
        capital->info_panel_on = capital->radar_panel_on = capital->display_panel_on = 1;
        capital->hud_groups = 3;
        screen_width = 640;
        screen_height = 480;
        view_mode = VIEW_COMMAND_CRAFT;
        blink = 0;
        ship_command_log_start();
    }
    void TearDown() override
    {
        ship_command_log_stop();
        message_tree_free();
        menu_close_all();
        info_menu = nullptr;
        open_menu_count = 0;
        current_menu = nullptr;
        menu_anchor = MenuAnchor();
        menu_click_armed = 0;
        menu_buttons = 0;
        menu_click_consumed = 0;
        hud_hot_spots_reset();
        order_request_reset();
        hud_groups_revealed = 0;
        for (int& t : hud_group_timers_ms) t = 0;
        reading_request_shield = 0;
        hud_cached_route = nullptr;
        view_mode = -1;
        blink = 0;
        mouse_x = mouse_y = mouse_buttons = 0;
        active_screen = return_screen = 0;
        screen_message.clear();
        screen_width = screen_height = 0;
        FleetTest::TearDown();
    }

    static HudHotSpot* spot(int code)
    {
        for (HudHotSpot* s = hud_layout(HUD_LAYOUT_COMMAND); s->type != HOT_SPOT_END; ++s)
            if (s->code == code) return s;
        return nullptr;
    }
    static void frame(int x, int y, int buttons)
    {
        mouse_x = x;
        mouse_y = y;
        mouse_buttons = buttons;
        menu_dispatch_code();
    }
    // One frame with the cursor resting on the hot spot of that code.
    static void rest_on(int code, int buttons = 0)
    {
        const HudHotSpot* s = spot(code);
        ASSERT_NE(s, nullptr) << code;
        const int x = design_x((s->x0 + s->x1) / 2), y = design_y(s->y0 + s->height / 2);
        frame(x, y, buttons);
        HudHotSpot* under = hot_spot_under_cursor(x, y);
        ASSERT_TRUE(under && under->code == code) << code;
    }
    // One frame with the cursor on no hot spot.
    static void away()
    {
        ASSERT_EQ(hot_spot_under_cursor(320, 40), nullptr);
        frame(320, 40, 0);
    }
    // The rows of a menu, upper case as shown: separators "-".
    static Lines rows(const Menu* m)
    {
        Lines out;
        for (int i = 0; m && i < m->used_count; ++i) {
            const MenuItem& item = m->items[std::size_t(i)];
            out.push_back(item.kind == MENU_SEPARATOR ? "-" : item.text);
        }
        return out;
    }
    static int item_count(const Menu* m)
    {
        int n = 0;
        for (int i = 0; m && i < m->used_count; ++i) n += m->items[std::size_t(i)].kind == MENU_ITEM;
        return n;
    }
    static void choose(int number)
    {
        ASSERT_NE(current_menu, nullptr);
        current_menu->noted_number = number;
        menu_click_armed = 1;
        current_menu->MouseRelease(1);
    }
    // Shows and discards the frame's pop-up as the menu step does.
    static Lines take_popup()
    {
        const Lines out = rows(info_menu);
        menus_frame();
        return out;
    }

    Region space;
};

TEST_F(HoverTest, PagePreviewsLastWhileTheCursorStaysAndAClickKeepsThem)
{
    // Video Link shows display page 1 at once; leaving brings the former page back.
    capital->display_page = 3;
    rest_on(167);
    EXPECT_EQ(capital->display_page, 1);
    away();
    EXPECT_EQ(capital->display_page, 3);
    EXPECT_EQ(saved_display_page, -1);
    // Clicked, the page stays after the cursor leaves.
    rest_on(167);
    rest_on(167, 1);
    rest_on(167, 0);
    away();
    EXPECT_EQ(capital->display_page, 1);

    // Air Targets applies on planet surfaces only: in space the radar stays as it was.
    capital->radar_mode = 3;
    rest_on(159);
    EXPECT_EQ(capital->radar_mode, 3);
    EXPECT_EQ(saved_radar_mode, -1);
    // Space Targets previews mode 2; moving to a navigation page button puts the radar back and
    // previews that page instead.
    capital->info_page = 2;
    rest_on(158);
    EXPECT_EQ(capital->radar_mode, 2);
    rest_on(163);
    EXPECT_EQ(capital->radar_mode, 3);
    EXPECT_EQ(capital->info_page, 1);
    away();
    EXPECT_EQ(capital->info_page, 2);

    // The Stores Manifest button without a dynamic target refuses, and puts a previewed page back.
    capital->display_page = 0;
    rest_on(167);
    rest_on(168);
    EXPECT_EQ(capital->display_page, 0);
    EXPECT_EQ(saved_display_page, -1);
}

TEST_F(HoverTest, GaugeLabelsLightTheirGaugeAndHiddenGroupsPopOut)
{
    rest_on(41);
    EXPECT_EQ(reading_request_shield, 1);

    // The AutoPilot button of the centre row while that row is hidden (bit 4 set hides it): the row
    // shows for 750 ms.
    const HudHotSpot* s = spot(50);
    ASSERT_TRUE(s && (s->conditions & HOT_SPOT_CENTRE_ROW));
    capital->hud_groups = 4;
    rest_on(50);
    EXPECT_EQ(hud_groups_revealed & 4, 4);
    EXPECT_EQ(hud_group_timers_ms[2], 750);
    // Shown already: nothing pops out.
    hud_groups_revealed = 0;
    hud_group_timers_ms[2] = 0;
    capital->hud_groups = 0;
    rest_on(50);
    EXPECT_EQ(hud_groups_revealed, 0);
    EXPECT_EQ(hud_group_timers_ms[2], 0);
}

TEST_F(HoverTest, SlotsNameTheirContentOrPopUpTheCraftsStatus)
{
    capital->hud_lists = 0x11;
    // An empty weapon slot.
    rest_on(110);
    EXPECT_EQ(hint_text.text, " EMPTY ");
    EXPECT_EQ(hint_text.colour, 4 << 16);
    // A fighter aboard names its class.
    rest_on(52);
    EXPECT_EQ(hint_text.text, std::string(" ") + fc_class_name(0) + " ");
    EXPECT_EQ(hint_text.colour, 15 << 16);
    EXPECT_EQ(info_menu, nullptr);
    // One in flight pops up its status for this frame.
    ShipRecord& fighter = fleet_records[1];
    fighter.state = SLOT_IN_USE;
    fighter.region = &space;
    for (std::int16_t& item : gamer->fighters[0].stores) item = EMPTY_ITEM;
    gamer->fighters[0].stores[3] = gamer->fighters[0].stores[7] = 40;
    rest_on(52);
    ASSERT_NE(info_menu, nullptr);
    const Lines popup = take_popup();
    ASSERT_FALSE(popup.empty());
    EXPECT_NE(popup[0].find("STATUS"), std::string::npos) << popup[0];
    EXPECT_NE(std::find(popup.begin(), popup.end(), "WEAPONS\t2"), popup.end()) << ::testing::PrintToString(popup);
    EXPECT_EQ(info_menu, nullptr);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(open_menu_count, 0);
}

TEST_F(HoverTest, CapitalShipStatusBlinksTheCloaksLastSeconds)
{
    const auto cloak_line = [this] {
        Menu* m = craft_status_popup(capital, 10, 400);
        EXPECT_NE(m, nullptr);
        std::string found;
        for (const std::string& row : rows(m))
            if (row.rfind("EMD:", 0) == 0) found = row;
        menus_frame();
        return found;
    };
    capital->cloak_state = 0;
    EXPECT_EQ(cloak_line(), "EMD: OFF\tTRB: OFF\tCLOAK: --:--");
    capital->cloak_state = 2;
    capital->cloak_reserve = 8000;
    blink = 1;
    EXPECT_EQ(cloak_line(), "EMD: OFF\tTRB: OFF\tCLOAK: 00 08");
    blink = 0;
    EXPECT_EQ(cloak_line(), "EMD: OFF\tTRB: OFF\tCLOAK: ");
    // With more than ten seconds left the time shows steadily.
    capital->cloak_reserve = 75000;
    EXPECT_EQ(cloak_line(), "EMD: OFF\tTRB: OFF\tCLOAK: 01:15");
    // A pop-up opens only while no menu is.
    static int result = 0;
    menu_build(&result, "Other|-|One", nullptr);
    EXPECT_EQ(craft_status_popup(capital, 10, 400), nullptr);
}

TEST_F(HoverTest, RegionMapMenuSetsTheZoomAndClearsTheRoute)
{
    menu_nid_map(nullptr, 0);
    EXPECT_EQ(item_count(current_menu), 19);
    choose(2); // Zoom Factor: the menu stays
    EXPECT_NE(root_menu, nullptr);
    choose(6); // factor 8
    EXPECT_EQ(capital->radar_range_step, 23);
    EXPECT_EQ(root_menu, nullptr);
    menu_nid_map(nullptr, 0);
    choose(3); // factor 1
    EXPECT_EQ(capital->radar_range_step, 26);

    Route route;
    hud_cached_route = &route;
    menu_nid_map(nullptr, 0);
    EXPECT_EQ(item_count(current_menu), 20);
    EXPECT_EQ(rows(current_menu).back(), "CLEAR NAVIGATION ROUTE");
    menu_close_all();
    hud_cached_route = nullptr;

    // The hot spot opens it.
    rest_on(162, 1);
    ASSERT_NE(root_menu, nullptr);
    EXPECT_EQ(rows(root_menu).front(), "NID MAP");
}

TEST_F(HoverTest, RouteMenuOpensTheNavitronWithTheRegionsName)
{
    space.name = "Alpha";
    menu_nid_wts(nullptr, 0);
    EXPECT_EQ(item_count(current_menu), 1);
    choose(1);
    EXPECT_EQ(active_screen, 8);
    EXPECT_EQ(return_screen, 20);
    EXPECT_EQ(view_mode, VIEW_FLEET_COMMAND);
    EXPECT_EQ(screen_message, region_display_name("Alpha"));
    const Lines said = ship_command_log();
    EXPECT_NE(std::find(said.begin(), said.end(), "voice 4 JXV82ONO 500 4"), said.end());
    EXPECT_EQ(root_menu, nullptr);
}

TEST_F(HoverTest, DisplayPageMenusChooseTheLineShownInDetail)
{
    // The test carrier: three fighters, two shuttles and one other craft, numbered across.
    menu_craft(nullptr, 0);
    const Lines craft = rows(current_menu);
    ASSERT_EQ(item_count(current_menu), 6);
    EXPECT_EQ(craft[2], "FC-1 (FLY)");
    EXPECT_EQ(craft[5], "SC-1 (BUS)");
    EXPECT_EQ(craft[7], "OC-1 (ROVER)");
    choose(4);
    EXPECT_EQ(capital->display_page, 5);
    EXPECT_EQ(capital->display_subpage[5], 3);
    EXPECT_EQ(root_menu, nullptr);

    // The officer and pilot texts come from the language; an officer beyond the ninth changes nothing.
    message_body_merge("MENU_CVD_PERSON_CLASS \"Crew|-|Officers@|Pilots@\"\n"
                       "MENU_OFFICER \"Officers|-|1|2|3|4|5|6|7|8|9|10\"\n"
                       "MENU_PILOT \"Pilots|-|1|2|3|4|5|6|7|8\"\n");
    menu_person_class(nullptr, 0);
    choose(2);
    EXPECT_EQ(capital->officer_page, 1);
    ASSERT_NE(current_menu, root_menu);
    choose(3);
    EXPECT_EQ(capital->display_subpage[4], 2);
    EXPECT_EQ(root_menu, nullptr);
    capital->display_subpage[4] = 7;
    menu_officer(nullptr, 0);
    choose(10);
    EXPECT_EQ(capital->display_subpage[4], 7);
    EXPECT_NE(root_menu, nullptr);
    choose(9);
    EXPECT_EQ(capital->display_subpage[4], 8);
    EXPECT_EQ(root_menu, nullptr);
}

} // namespace
