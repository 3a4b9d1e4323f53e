// The HUD's hot spots: the layout tables, the per-frame dispatch of clicks and hints, the codes, the
// Systems Menu, the ship settings menus and the crew id lists.
#include "commands/hud_hot_spots.h"

#include "commands/crew_menus.h"
#include "commands/hud_layout.h"
#include "commands/keyboard.h"
#include "commands/menus.h"
#include "commands/object_menus.h"
#include "commands/object_queries.h"
#include "commands/order_menus.h"
#include "commands/order_request.h"
#include "commands/settings_menus.h"
#include "commands/tacops.h"
#include "core/display_state.h"
#include "core/input_queues.h"
#include "core/start_switches.h"
#include "crew/fleet_fixture.h"
#include "data/anomalies.h"
#include "data/connect.h"
#include "flight/supply_platforms.h"
#include "hud/view_state.h"
#include "tools/commands/ship_command_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The player's capital ship of the test carrier (three fighters, two shuttles, one other craft) on a
// 640 x 480 screen, the menu texts of the demo language, what the crew said and played logged.
class HotSpotTest : public FleetTest {
  protected:
    void SetUp() override
    {
        FleetTest::SetUp();
        hud_hot_spots_reset(); // other suites of the binary move the mouse over the HUD too
        set_text(gamer->asset_model, "TESTER.3D");
        gamer->asset_cache = nullptr;
        for (std::int16_t& p : gamer->power) p = 100;
        for (std::int16_t& item : gamer->weapon_slot_item) item = EMPTY_ITEM;
        capital->is_command_craft = 1;
        capital->weapons_armed = 0; // other suites of the binary may leave the record armed
        capital->fleet_slot = FLEET_CAPITAL_SHIP;
        capital->max_throttle = 100;
        capital->region = &space;
        screen_width = 640;
        screen_height = 480;
        view_mode = VIEW_COMMAND_CRAFT;
        message_body_merge("MENU_SHIELD_SET \"Shield Level|-|Off|25 %|50 %|75 %|100 %\"\n"
                           "MENU_PTA_SET \"PTA Level|-|Off|1|2|3|4|5|6|7|8|9|10\"\n"
                           "MENU_IOD_SET \"IOD Level|-|Off|1|2|3|4|5|6|7|8|9|10|IOD Option\"\n"
                           "MENU_COMMLINK \"Commlink|-|Message Delay@|Message Lines@|Message Icons@\"\n"
                           "MENU_COM_DELAY \"Message Delay|-|0|1|2|3|4|5|6|7|8|9\"\n"
                           "JXV87PTO \"Automatic weapons engaged\"\n");
        ship_command_log_start();
    }
    void TearDown() override
    {
        ship_command_log_stop();
        message_tree_free();
        menu_close_all();
        open_menu_count = 0;
        current_menu = nullptr;
        menu_anchor = MenuAnchor();
        menus_open_rightwards = 0;
        menu_click_armed = 0;
        menu_buttons = 0;
        menu_click_consumed = 0;
        hud_hot_spots_reset();
        order_request_reset();
        tacops_button_page = 0;
        tacops_ots_slot = -1;
        tacops_ots_state = 0;
        tacops_click_mode = 0;
        command_view_region = nullptr;
        view_mode = -1;
        cheat_mode = 0;
        mouse_x = mouse_y = mouse_buttons = 0;
        key_ring = KeyRing();
        session_result = 0;
        active_screen = 0;
        commlink_delay = 5;
        message_strip_backdrop = false;
        for (char*& line : message_history) {
            std::free(line);
            line = nullptr;
        }
        screen_width = screen_height = 0;
        FleetTest::TearDown();
    }

    // One frame of the dispatcher with the mouse at (x, y) and these buttons.
    static void frame(int x, int y, int buttons)
    {
        mouse_x = x;
        mouse_y = y;
        mouse_buttons = buttons;
        menu_dispatch_code();
    }
    // A press and a release at (x, y).
    static void click(int x, int y)
    {
        frame(x, y, 1);
        frame(x, y, 0);
    }
    static int code_at(int x, int y)
    {
        HudHotSpot* spot = hot_spot_under_cursor(x, y);
        return spot ? spot->code : 0;
    }
    static Lines said()
    {
        Lines out = ship_command_log();
        ship_command_log().clear();
        return out;
    }
    static int menu_items(const Menu* m)
    {
        int n = 0;
        for (int i = 0; i < m->used_count; ++i) n += m->items[std::size_t(i)].kind == MENU_ITEM;
        return n;
    }
    static std::string last_item(const Menu* m)
    {
        for (int i = m->used_count - 1; i >= 0; --i)
            if (m->items[std::size_t(i)].kind == MENU_ITEM) return m->items[std::size_t(i)].text;
        return {};
    }
    // Chooses item `number` of the deepest menu as a click does.
    static void choose(int number)
    {
        ASSERT_NE(current_menu, nullptr);
        current_menu->noted_number = number;
        menu_click_armed = 1;
        current_menu->MouseRelease(1);
    }

    Region space;
};

TEST(HudLayouts, CountsBoundsTypesAndGroupsFollowTheColumns)
{
    const int rows[HUD_LAYOUT_COUNT] = {102, 36, 29, 36, 1, 103};
    for (int kind = 0; kind < HUD_LAYOUT_COUNT; ++kind) {
        const HudHotSpot* table = hud_layout(kind);
        ASSERT_EQ(hud_layout_rows(table), rows[kind]) << kind;
        EXPECT_EQ(table[rows[kind]].type, HOT_SPOT_END);
        for (int i = 0; i < rows[kind]; ++i) {
            const HudHotSpot& s = table[i];
            const std::string at = std::to_string(kind) + " code " + std::to_string(s.code);
            EXPECT_TRUE(s.x0 >= 0 && s.x0 < s.x1 && s.x1 <= 639 && s.y0 >= 0 && s.height > 0 && s.y0 + s.height <= 480)
                << at;
            const int c = s.code;
            const int type = c >= 110 && c <= 129   ? HOT_SPOT_WEAPON_SLOT
                             : c >= 130 && c <= 139 ? HOT_SPOT_MINE_SLOT
                             : c >= 52 && c <= 99   ? HOT_SPOT_FIGHTER_SLOT + (c - 52) / 16
                             : c >= 140 && c <= 149 ? HOT_SPOT_PROBE_SLOT
                             : c >= 100 && c <= 102 ? HOT_SPOT_INFO_PANEL + c - 100
                             : c >= 158 && c <= 161 ? 14 + c - 158
                             : c >= 162 && c <= 165 ? 18 + c - 162
                             : c >= 166 && c <= 173 ? 22 + c - 166
                                                    : HOT_SPOT_BUTTON;
            EXPECT_EQ(s.type, type) << at;
            // The gauge labels of the left column and the buttons of the right one carry their group bit.
            if (s.x0 == 1 && (s.x1 == 55 || s.x1 == 60) && s.code != 1) {
                EXPECT_TRUE(s.conditions & HOT_SPOT_LEFT_COLUMN) << at;
            }
            if (s.x0 == 584) {
                EXPECT_TRUE(s.conditions & HOT_SPOT_RIGHT_COLUMN) << at;
            }
            if (s.y0 == 326 && s.x0 > 300 && s.x1 < 500) {
                EXPECT_TRUE(s.conditions & HOT_SPOT_CENTRE_ROW) << at;
            }
        }
    }
}

TEST_F(HotSpotTest, TheFirstHotSpotWhoseConditionsHoldIsUnderTheCursor)
{
    EXPECT_EQ(code_at(20, 150), 41);
    // The Diagnostics button exists only in cheat mode.
    EXPECT_EQ(code_at(600, 260), 0);
    cheat_mode = 1;
    EXPECT_EQ(code_at(600, 260), 174);

    // Fighter slots show with the fighter list, only as many as the class has fighters (three).
    EXPECT_EQ(code_at(556, 299), 0);
    capital->hud_lists = 0x01;
    EXPECT_EQ(code_at(556, 299), 54);
    EXPECT_EQ(code_at(546, 299), 0);

    // In the fleet view the 18-high Diagnostics button lies over the top of Tacops Options: the first wins.
    view_mode = VIEW_FLEET_COMMAND;
    tacops_button_page = 1;
    EXPECT_EQ(code_at(600, 258), 174);
    cheat_mode = 0;
    EXPECT_EQ(code_at(600, 258), 156);
    EXPECT_EQ(code_at(80, 470), 11);
    tacops_button_page = 0;
    EXPECT_EQ(code_at(80, 470), 0);
}

TEST_F(HotSpotTest, AClickOpensItsMenuBesideTheHotSpotAndWaitsForTheRelease)
{
    struct Case {
        int width, height, x, y;
        int anchor_x, anchor_y, rightwards;
    };
    const Case cases[] = {
        {640, 480, 20, 150, 60, 160, 1},      // Shield Level: x1 + 5, y0 + height
        {640, 480, 600, 315, 579, 322, 0},    // Craft Status/Control, right half: x0 - 5, y0 + height
        {1280, 960, 1200, 630, 1158, 644, 0}, // the same on a larger screen
    };
    for (const Case& c : cases) {
        screen_width = c.width;
        screen_height = c.height;
        HudHotSpot* spot = hot_spot_under_cursor(c.x, c.y);
        ASSERT_NE(spot, nullptr) << c.x;
        hot_spot_click(spot);
        EXPECT_EQ(menu_anchor.x, c.anchor_x) << spot->code;
        EXPECT_EQ(menu_anchor.y, c.anchor_y) << spot->code;
        EXPECT_EQ(menus_open_rightwards, c.rightwards) << spot->code;
        EXPECT_EQ(menu_click_consumed, 1);
        menu_click_consumed = 0;
        menu_close_all();
    }

    // A press on Shield Level opens the shield menu; its release chooses nothing.
    screen_width = 640;
    screen_height = 480;
    click(20, 150);
    ASSERT_NE(root_menu, nullptr);
    EXPECT_EQ(menu_items(root_menu), 5);
    // While it is open a click on another hot spot only closes the chain.
    frame(410, 330, 1);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(capital->autopilot_flags, 0) << "the AutoPilot button was not pressed";
    frame(410, 330, 0);
    click(410, 330);
    EXPECT_EQ(capital->autopilot_flags, 1);
}

TEST_F(HotSpotTest, TheTooltipWaitsForTheCursorToRest)
{
    frame_ms = 100;
    frame(20, 150, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(hint_hotspot, nullptr) << i;
        frame(20, 150, 0);
    }
    ASSERT_NE(hint_hotspot, nullptr);
    EXPECT_STREQ(hint_hotspot->tooltip, " Shield Level ");
    std::vector<std::string> hints;
    static std::vector<std::string>* sink = nullptr;
    sink = &hints;
    hint_observer = [](const char* text) { sink->push_back(text); };
    menu_hint_draw();
    EXPECT_EQ(hints, std::vector<std::string>{" Shield Level "});
    EXPECT_EQ(hint_hotspot, nullptr);
    // A move hides it for another 500 ms; a panel names its contacts at once.
    frame(21, 150, 0);
    EXPECT_EQ(hint_hotspot, nullptr);
    frame(300, 400, 0);
    ASSERT_NE(hint_hotspot, nullptr);
    EXPECT_EQ(hint_hotspot->code, 101);
    hint_observer = nullptr;
}

TEST_F(HotSpotTest, CodesActOnTheShipRecordAndTheTacticalScreen)
{
    const auto run = [](int code, HudLayoutKind kind = HUD_LAYOUT_COMMAND) {
        for (HudHotSpot* s = hud_layout(kind); s->type != HOT_SPOT_END; ++s)
            if (s->code == code) return hot_spot_click(s);
        FAIL() << "no hot spot " << code;
    };
    // Fighter Control toggles the fighter list only when the class has fighter bays.
    run(35);
    EXPECT_EQ(capital->hud_lists, 0x01);
    run(35);
    EXPECT_EQ(capital->hud_lists, 0x00);
    set_text(gamer->asset_model, "NARROW.3D");
    gamer->asset_cache = nullptr;
    run(35);
    EXPECT_EQ(capital->hud_lists, 0x00);

    // AutoPilot steps 0 -> 1 -> 3 -> 0.
    for (int expected : {1, 3, 0}) {
        run(50);
        EXPECT_EQ(capital->autopilot_flags, expected);
    }

    // Menu Toggle: page 1 <-> 0; Toggle Display Updates pauses the world without a menu, then resumes.
    run(1, HUD_LAYOUT_FLEET_VIEW);
    EXPECT_EQ(tacops_button_page, 1);
    run(1, HUD_LAYOUT_FLEET_VIEW);
    EXPECT_EQ(tacops_button_page, 0);
    tacops_button_page = 3;
    run(1, HUD_LAYOUT_FLEET_VIEW);
    EXPECT_EQ(tacops_button_page, 1);
    run(4, HUD_LAYOUT_FLEET_VIEW);
    EXPECT_EQ(open_menu_count, 1);
    EXPECT_EQ(root_menu, nullptr);
    run(4, HUD_LAYOUT_FLEET_VIEW);
    EXPECT_EQ(open_menu_count, 0);

    // The stores page needs a dynamic HUD target; refused, a page that hovering replaced comes back.
    capital->display_page = 1;
    capital->selection_class = 0;
    saved_display_page = 3;
    run(168);
    EXPECT_EQ(capital->display_page, 3);
    EXPECT_EQ(capital->selection_class, 0);
    EXPECT_EQ(saved_display_page, -1);
    DynamicObject target;
    target.flags |= OBJECT_WORLD | OBJECT_DYNAMIC;
    capital->hud_target = &target;
    run(168);
    EXPECT_EQ(capital->display_page, 2);
    EXPECT_EQ(capital->selection_class, 2);
    capital->hud_target = nullptr;

    // Space Targets in a surface region only restores the radar mode hovering saved.
    space.planet_surface = 1;
    capital->radar_mode = 0;
    saved_radar_mode = 2;
    contact_count = 5;
    run(158);
    EXPECT_EQ(capital->radar_mode, 2);
    EXPECT_EQ(contact_count, -1);
    EXPECT_EQ(saved_radar_mode, -1);
    EXPECT_EQ(root_menu, nullptr);
    run(160); // Ground Targets acts there: the tactical targets open for the player's target
    EXPECT_EQ(capital->radar_mode, 1);
    EXPECT_EQ(order_code, 13);
    ASSERT_NE(root_menu, nullptr);
    EXPECT_EQ(root_menu->handler, menu_tac_targets);
    menu_close_all();

    // The jump device does nothing while a jump is under way.
    Anomaly tunnel;
    capital->jump_anomaly = &tunnel;
    order_code = 0;
    run(157);
    EXPECT_EQ(order_code, 0);
    capital->jump_anomaly = nullptr;
    run(157);
    EXPECT_EQ(order_code, 23);
    EXPECT_EQ(selected_count, 1);
    EXPECT_EQ(selected_objects[0], capital);
}

TEST_F(HotSpotTest, WeaponSlots)
{
    const auto slot = [](int code) {
        for (HudHotSpot* s = hud_layout(HUD_LAYOUT_COMMAND); s->type != HOT_SPOT_END; ++s)
            if (s->code == code) return hot_spot_click(s);
    };
    EXPECT_EQ(capital->weapons_armed, 0) << "at the start";
    // An empty slot drops the main designation's weapon.
    capital->designations[0].weapon_index = 4;
    slot(113);
    EXPECT_EQ(capital->weapons_armed, 0) << "after the empty slot";
    EXPECT_EQ(capital->designations[0].weapon_index, 255);
    // A mine opens the mine menu; a missile arms the weapons first and opens the weapon menu.
    gamer->weapon_slot_item[2] = 287;
    slot(112);
    EXPECT_EQ(selected_weapon, 2);
    ASSERT_NE(root_menu, nullptr);
    EXPECT_EQ(root_menu->handler, menu_launch_mine);
    menu_close_all();
    EXPECT_EQ(capital->weapons_armed, 0);
    gamer->weapon_slot_item[5] = 250;
    slot(115);
    EXPECT_EQ(capital->weapons_armed, 1);
    ASSERT_NE(root_menu, nullptr);
    EXPECT_EQ(root_menu->handler, menu_weapon_select);
    menu_close_all();

    // A vehicle's slot toggles its main designation instead.
    ShipRecord& rover = fleet_records[33];
    MtdState rover_designation;
    rover.designations = &rover_designation;
    rover.is_other_craft = 1;
    rover.fleet_slot = 33;
    rover.state = SLOT_IN_USE;
    gamer->other_craft[0].gun_ammo[1] = 283;
    player_object = &rover;
    for (int expected : {1, 255}) {
        for (HudHotSpot* s = hud_layout(HUD_LAYOUT_VEHICLE); s->type != HOT_SPOT_END; ++s)
            if (s->code == 111) hot_spot_click(s);
        EXPECT_EQ(rover_designation.weapon_index, expected);
    }
    EXPECT_EQ(root_menu, nullptr);
    rover.designations = nullptr;
    player_object = capital;

    // An OTS launch of the special weapon whose check fails only resets the launch state.
    // The launch button acts over a planet surface, for the commander, with the weapon armed.
    Region surface;
    surface.planet_surface = 1;
    command_view_region = &surface;
    gamer->career = 0;
    tacops_ots_slot = 20;
    tacops_ots_state = 2;
    ASSERT_TRUE(TacopsButtonEnabled(28));
    for (HudHotSpot* s = hud_layout(HUD_LAYOUT_FLEET_VIEW); s->type != HOT_SPOT_END; ++s)
        if (s->code == 28) hot_spot_click(s);
    EXPECT_EQ(tacops_ots_state, 0);
    EXPECT_EQ(tacops_ots_slot, 20);
    EXPECT_TRUE(launches().empty());
}

TEST_F(HotSpotTest, SystemsMenuItemsAndChoices)
{
    struct Case {
        int career, status;
        bool capital_ship;
        int items;
        const char* last;
    };
    const Case menus[] = {{0, 0, true, 11, "QUIT & SAVE GAME"},
                          {1, 0, true, 7, "QUIT & SAVE GAME"},
                          {0, 0, false, 7, "QUIT & SAVE GAME"},
                          {0, 2, true, 10, "QUIT"}};
    for (const Case& c : menus) {
        gamer->career = static_cast<std::int16_t>(c.career);
        gamer->status = static_cast<std::int16_t>(c.status);
        capital->is_command_craft = c.capital_ship ? 1 : 0;
        Menu* m = menu_systems(nullptr, 0);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(menu_items(m), c.items) << c.career << " " << c.status;
        EXPECT_EQ(last_item(m), c.last);
        menu_close_all();
    }
    gamer->career = 0;
    gamer->status = 0;
    capital->is_command_craft = 1;
    const int keys[9] = {231, 225, 238, 249, 220, 219, 250, 246, 224};
    for (int item = 1; item <= 11; ++item) {
        key_ring = KeyRing();
        menu_systems(nullptr, 0);
        choose(item);
        EXPECT_EQ(root_menu, nullptr) << item;
        EXPECT_EQ(open_menu_count, 0) << item;
        if (item <= 9) {
            ASSERT_EQ(key_ring.count, 1) << item;
            EXPECT_EQ(key_ring.codes[key_ring.read], keys[item - 1]);
        }
    }
    EXPECT_EQ(session_result, 3);
    EXPECT_EQ(active_screen, 25);
}

TEST(ShipIdLists, AddRemoveAndTheFreeMark)
{
    ShipRecord r;
    for (std::uint8_t& e : r.away_team) e = 255;
    EXPECT_FALSE(ship_id_list_any(&r));
    EXPECT_TRUE(ship_id_list_add(&r, 7));
    EXPECT_TRUE(ship_id_list_add(&r, 7)) << "already listed";
    EXPECT_EQ(r.away_team[1], 255);
    EXPECT_FALSE(ship_id_list_add(&r, 255));
    EXPECT_FALSE(ship_id_list_contains(&r, 255));
    r.away_team[5] = 7;
    EXPECT_TRUE(ship_id_list_remove(&r, 7));
    EXPECT_EQ(r.away_team[0], 255);
    EXPECT_EQ(r.away_team[5], 7) << "only the first of two";
    EXPECT_TRUE(ship_id_list_contains(&r, 7));
    EXPECT_FALSE(ship_id_list_remove(&r, 9));
    for (int i = 0; i < 64; ++i) r.away_team[i] = static_cast<std::uint8_t>(i);
    EXPECT_FALSE(ship_id_list_add(&r, 100)) << "full";
    EXPECT_TRUE(ship_id_list_add(&r, 3));
}

TEST_F(HotSpotTest, SettingsMenus)
{
    // PTA from 0 to 3 arms the weapons and speaks once; 3 to 5 is silent.
    capital->pta_enabled = 0;
    menu_pta_set(nullptr, 0);
    choose(4);
    EXPECT_EQ(capital->pta_setting, 3);
    EXPECT_EQ(capital->pta_enabled, 1);
    EXPECT_EQ(capital->weapons_armed, 1);
    const Lines first = said();
    EXPECT_EQ(std::count(first.begin(), first.end(), "voice 8 JXV87PTO 500 4"), 1);
    menu_pta_set(nullptr, 0);
    choose(6);
    EXPECT_EQ(capital->pta_setting, 5);
    EXPECT_EQ(said(), Lines{});
    EXPECT_EQ(root_menu, nullptr);

    // The IOD option is a toggle item of the capital ship, crossed while on.
    Menu* iod = menu_iod_set(nullptr, 0);
    ASSERT_EQ(menu_items(iod), 12);
    const MenuItem* option = &iod->items[std::size_t(iod->used_count - 1)];
    EXPECT_TRUE(option->toggle && !option->marked);
    choose(12);
    EXPECT_EQ(capital->iod_option, 1);
    iod = menu_iod_set(nullptr, 0);
    option = &iod->items[std::size_t(iod->used_count - 1)];
    EXPECT_TRUE(option->toggle && option->marked);
    menu_close_all();

    // Shield items 1..5 set 0, 25, 50, 75 and 100 % of the maximum.
    for (int item = 1; item <= 5; ++item) {
        menu_shield_set(nullptr, 0);
        choose(item);
        EXPECT_EQ(capital->shield_setting, (item - 1) * 25) << item;
        EXPECT_EQ(root_menu, nullptr);
    }

    // During a jump the cloak menu offers only Ok.
    Anomaly tunnel;
    capital->jump_anomaly = &tunnel;
    Menu* cloak = menu_cloak(nullptr, 0);
    EXPECT_EQ(menu_items(cloak), 1);
    EXPECT_EQ(last_item(cloak), "OK");
    capital->cloak_reserve = 1;
    said();
    choose(1);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(capital->cloak_state, 0) << "the cloak is left alone";
    EXPECT_EQ(said(), Lines{});
    capital->jump_anomaly = nullptr;
}

TEST_F(HotSpotTest, CommlinkHistoryLinesCloseTheMenu)
{
    message_history[13] = strdup("Docking clearance granted");
    message_history[14] = strdup("Shields @ 50% *now*");
    Menu* m = menu_commlink(nullptr, 0);
    ASSERT_EQ(menu_items(m), 5);
    EXPECT_EQ(last_item(m), "SHIELDS @ 50% *NOW*") << "the history keeps its markers as text";
    choose(4);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(commlink_delay, 5);
    // A setting opens its own menu below.
    menu_commlink(nullptr, 0);
    choose(1);
    ASSERT_NE(root_menu, nullptr);
    ASSERT_NE(root_menu->child, nullptr);
    choose(3);
    EXPECT_EQ(commlink_delay, 2);
    EXPECT_EQ(root_menu, nullptr);
}

TEST_F(HotSpotTest, AShuttlesCrewAndCargoControlsOpenItsOwnMenus)
{
    // The player flies the second shuttle, launched.
    ShipRecord& shuttle = fleet_records[18];
    shuttle.is_shuttle = 1;
    shuttle.fleet_slot = 18;
    shuttle.state = SLOT_IN_FLIGHT;
    shuttle.region = &space;
    player_object = &shuttle;
    gamer->shuttles[1].cargo[3] = 2;

    click(600, 260); // Crew Control
    ASSERT_NE(root_menu, nullptr);
    EXPECT_EQ(root_menu->handler, menu_sc_crew);
    EXPECT_EQ(menu_craft_class, 2);
    EXPECT_EQ(menu_craft_index, 1);
    EXPECT_EQ(menu_craft_record, &shuttle);
    menu_close_all();

    click(600, 242); // Cargo Control
    ASSERT_NE(root_menu, nullptr);
    EXPECT_EQ(root_menu->handler, menu_sc_cargo);
    EXPECT_EQ(root_menu->items[0].text, "SC-2 MENU_GEN_CARGO");
    EXPECT_EQ(menu_items(root_menu), 4) << "heading, transfer, collect and the one cargo line";
    menu_close_all();
    crew_menus_reset();
}

} // namespace
