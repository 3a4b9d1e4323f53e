#include "commands/key_commands.h"

#include "commands/controls.h"
#include "commands/keyboard.h"
#include "commands/menus.h"
#include "commands/object_queries.h"
#include "commands/recent_objects.h"
#include "commands/tacops.h"
#include "core/game_config.h"
#include "core/game_random.h"
#include "core/input_queues.h"
#include "core/start_switches.h"
#include "crew/fleet_fixture.h"
#include "data/anomalies.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/region_update.h"
#include "hud/view_state.h"
#include "hud/weather.h"
#include "platform/input_devices.h"
#include "platform/keyboard_state.h"
#include "platform/virtual_joystick.h"
#include "platform/window.h"
#include "terrain/terrain_height.h"
#include "support/target_choice_log.h"
#include "world/waypoints.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The player's capital ship in a space region of its own, every key-command global at rest, the target
// and weapon choices noted. Codes are pushed into the key ring; `frame` makes one call.
class KeyCommandsTest : public FleetTest {
  protected:
    void SetUp() override
    {
        FleetTest::SetUp();
        keyboard_open();
        key_queue.clear();
        region.planet_surface = 0;
        capital->region = &region;
        capital->is_command_craft = 1;
        capital->fleet_slot = FLEET_CAPITAL_SHIP;
        capital->reactor_running = 1;
        capital->weapons_armed = 0; // another suite may leave the shared record armed
        capital->flags |= OBJECT_WORLD | OBJECT_DYNAMIC;
        for (std::int16_t& p : gamer->power) p = 100;
        reset_globals();
    }
    void TearDown() override
    {
        for (int usage : held) platform_test_key(usage, false);
        WindowMessage m;
        while (platform_peek_message(m)) {
        }
        keyboard_open();
        key_queue.clear();
        reset_globals();
        FleetTest::TearDown();
    }
    static void reset_globals()
    {
        entry_mode = 0;
        question_kind = 0;
        personnel_screen_open = 0;
        alt_tap_state = alt_tap_used = 0;
        mouse_flight = 0;
        priority_cycle_ms = 0;
        label_detail = 0;
        nav_pick = 0;
        root_menu = nullptr;
        command_view_region = nullptr;
        fire_guns_request = fire_launchers_request = launchers_fired_latch = 0;
        controller_setting = 0;
        mouse_buttons = 0;
        cheat_mode = 0;
        view_mode = 0;
        view_sub_mode = 0;
        camera_target = nullptr;
        recent_objects_clear();
        std::fill(std::begin(command_delays), std::end(command_delays), 0.0f);
        weather_condition_index = 0;
        stick_yaw_option = 0;
        speed_preset = 0;
        free_look_camera = FreeLookCamera{};
    }

    // Pushes the codes and makes one call.
    static void frame(std::initializer_list<int> codes = {})
    {
        for (int c : codes) push_key(c);
        key_commands_flight();
    }
    // The target and weapon choices made since the last call.
    std::vector<std::string> trail() { return choices.take(); }
    static std::vector<std::string> sounds()
    {
        std::vector<std::string> out;
        for (const LoggedCall& c : calls("sound_play")) out.push_back(c.text);
        return out;
    }
    void press(int usage)
    {
        platform_test_key(usage, true);
        held.push_back(usage);
    }
    void release(int usage)
    {
        platform_test_key(usage, false);
        held.erase(std::remove(held.begin(), held.end(), usage), held.end());
    }

    Region region;
    std::vector<int> held;
    TargetChoiceLog choices;
};

TEST_F(KeyCommandsTest, TheRingIsReadFirstAndEnterStopsNothingButAnUnlistedCodeStopsTheFrame)
{
    // F (33) acts, 13 ('=') is in no row: the frame ends there and the next code waits.
    key_queue.push(21 << 8); // Y from the keyboard, behind the ring
    frame({35, 13, 35});
    EXPECT_EQ(label_detail, 1);
    EXPECT_EQ(key_ring.count, 1);
    frame();
    EXPECT_EQ(label_detail, 2);
    EXPECT_EQ(trail(), (std::vector<std::string>{"select_nearest_craft 8"})) << "the keyboard's Y after the ring";

    // A row that ends with stop: Shift+M goes to the screen and the next code waits.
    frame({150, 35});
    EXPECT_EQ(active_screen, 10);
    EXPECT_EQ(label_detail, 2);
    active_screen = SCREEN_FLIGHT;
    frame();
    EXPECT_EQ(label_detail, 3);
}

TEST_F(KeyCommandsTest, InterceptionTacopsDigitsPersonnelScreenAndMenus)
{
    // A waiting question takes the code and ends the frame (this one has no message: it is dropped).
    question_kind = 4;
    frame({35, 35});
    EXPECT_EQ(question_kind, 0);
    EXPECT_EQ(label_detail, 0);
    EXPECT_EQ(key_ring.count, 1);
    frame();
    EXPECT_EQ(label_detail, 1);

    // Esc sets the orders mode: the next code goes to the orders menu (no target: the mode ends), not
    // to the table.
    frame({1, 35});
    EXPECT_EQ(label_detail, 1);
    EXPECT_EQ(entry_mode, 0);
    EXPECT_EQ(root_menu, nullptr);

    // The tactical screen sees the codes only while it is open.
    // The screen passes on the codes it does not take (35 to the table); Enter toggles its effects flag.
    const int display_flags = tacops_display_flags;
    frame({35});
    EXPECT_EQ(tacops_display_flags, display_flags);
    Region other;
    command_view_region = &other;
    frame({35, 28});
    EXPECT_EQ(tacops_display_flags, display_flags ^ 0x2);
    EXPECT_EQ(label_detail, 3);
    command_view_region = nullptr;
    tacops_display_flags = display_flags;

    // Digits never reach the table: on page 0 of a capital ship they are thrust presets (1 and 0 %).
    ObjectDefinition definition;
    definition.thrust = 1200;
    capital->definition = &definition;
    frame({2});
    EXPECT_EQ(capital->thrust_setting, 12);
    frame({11});
    EXPECT_EQ(capital->thrust_setting, 0);
    EXPECT_EQ(label_detail, 3);
    capital->definition = nullptr;

    // The personnel screen: the first key closes it and does nothing else; a modifier does not count.
    personnel_screen_open = 1;
    frame({29}); // Ctrl alone: a modifier, and a code no row lists
    EXPECT_EQ(personnel_screen_open, 1);
    frame({35, 35});
    EXPECT_EQ(personnel_screen_open, 0);
    EXPECT_EQ(label_detail, 4);

    // An open menu: a non-modifier closes it, a modifier does not.
    menu_from_text(nullptr, menu_new(1), "MENU|ITEM", 10, 10, 1, 0);
    frame({42});
    EXPECT_NE(root_menu, nullptr);
    frame({35});
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(open_menu_count, 0);
}

TEST_F(KeyCommandsTest, AltTappedAloneSwitchesMouseFlight)
{
    enum { U_LALT = 226 };
    controller_setting = 2; // any other controller turns mouse flight off
    press(U_LALT);
    frame();
    release(U_LALT);
    frame();
    EXPECT_EQ(mouse_flight, 1);

    // Alt+S: a code read while Alt is held.
    press(U_LALT);
    frame();
    frame({231});
    release(U_LALT);
    frame();
    EXPECT_EQ(mouse_flight, 1);
    EXPECT_EQ(command_view_region, &region) << "the tactical screen opened on the player's region";
    EXPECT_EQ(view_mode, VIEW_FLEET_COMMAND);
    TacopsResetAll();
    chase_angles = ChaseAngles();
}

TEST_F(KeyCommandsTest, PauseAsksItsQuestionUnlessTheNumLockKeyItselfIsHeld)
{
    // The Pause key's code is Num Lock's scan code as an extended key; a person's press is still down
    // when the frame reads the code.
    enum { U_PAUSE = 72, U_NUM_LOCK = 83 };
    const bool num_lock = platform_num_lock_on();
    const auto pause_questions = [this] {
        return std::count_if(said.all().begin(), said.all().end(), [](const SaidMessage& m) { return m.prompt == 2; });
    };
    struct Case {
        const char* held;
        int usage; // 0: none
        long questions;
    };
    for (const Case c : {Case{"nothing", 0, 1}, Case{"the Pause key", U_PAUSE, 1}, Case{"Num Lock", U_NUM_LOCK, 0}}) {
        said.clear();
        if (c.usage) press(c.usage);
        frame({69});
        if (c.usage) release(c.usage);
        EXPECT_EQ(pause_questions(), c.questions) << "with " << c.held << " held";
    }
    platform_test_set_num_lock(num_lock);
}

TEST_F(KeyCommandsTest, PanelAndRadarRows)
{
    // T in space 0 -> 1 -> 2 -> 3 -> 2; from another panel only the switch.
    const auto t_modes = [this](std::uint8_t surface) {
        region.planet_surface = surface;
        capital->radar_mode = 0;
        std::vector<int> modes;
        for (int i = 0; i < 4; ++i) {
            frame({20});
            modes.push_back(capital->radar_mode);
        }
        return modes;
    };
    EXPECT_EQ(t_modes(0), (std::vector<int>{1, 2, 3, 2}));
    EXPECT_EQ(t_modes(1), (std::vector<int>{1, 3, 0, 1}));
    capital->selection_class = 1;
    frame({20});
    EXPECT_EQ(capital->selection_class, 0);
    EXPECT_EQ(capital->radar_mode, 1);
    EXPECT_EQ(capital->active_panel, 0);

    // R: 3 -> 2 -> 1 (the range and page set) -> 3.
    for (std::uint8_t surface : {0, 1}) {
        region.planet_surface = surface;
        capital->scanner_mode = 3;
        capital->radar_range_step = 10;
        frame({19, 19});
        EXPECT_EQ(capital->scanner_mode, 1);
        EXPECT_EQ(capital->radar_range_step, surface ? 18 : 25);
        EXPECT_EQ(capital->info_page, 18);
        capital->radar_range_step = 12;
        frame({19});
        EXPECT_EQ(capital->scanner_mode, 3);
        EXPECT_EQ(capital->radar_range_step, 12);
    }

    // [ and ]: the range bounds.
    struct Range {
        std::uint8_t surface;
        int from;
        int code;
        int to;
    } ranges[] = {{0, 25, 26, 26}, {0, 26, 26, 26}, {1, 18, 26, 19}, {1, 19, 26, 19},
                  {0, 11, 27, 10}, {0, 10, 27, 10}};
    for (const Range& r : ranges) {
        region.planet_surface = r.surface;
        capital->radar_range_step = r.from;
        frame({r.code});
        EXPECT_EQ(capital->radar_range_step, r.to) << r.from << " " << r.code;
    }

    // H wraps at 8; Shift+H the colour scheme.
    label_detail = 7;
    capital->hud_colour_scheme = 7;
    frame({35, 135});
    EXPECT_EQ(label_detail, 0);
    EXPECT_EQ(capital->hud_colour_scheme, 0);
}

TEST_F(KeyCommandsTest, DisplayPageStepsKeepThePageArraysInBounds)
{
    capital->selection_class = 2;
    capital->display_page = 7;
    capital->page_list_index[7] = 3;
    capital->display_subpage[7] = 2;
    frame({47});
    EXPECT_EQ(capital->display_page, 8);
    EXPECT_EQ(capital->page_list_index[7], 0);
    EXPECT_EQ(capital->display_subpage[7], 0);
    EXPECT_EQ(capital->active_panel, 2);

    // Page 8 is outside the eight entries: V, ',' '.' and Shift+, Shift+. touch none of them.
    for (int i = 0; i < 8; ++i) capital->display_subpage[i] = capital->page_list_index[i] = 5;
    frame({47, 51, 52, 151, 152});
    EXPECT_EQ(capital->display_page, 9);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(capital->display_subpage[i], 5) << i;
        EXPECT_EQ(capital->page_list_index[i], 5) << i;
    }
    for (int i = 0; i < 8; ++i) capital->display_subpage[i] = capital->page_list_index[i] = 0;

    // On page 2 ',' and '.' step the page's sub-page; Shift+. its list index.
    capital->display_page = 2;
    frame({51, 51, 52, 152});
    EXPECT_EQ(capital->display_subpage[2], 0);
    EXPECT_EQ(capital->page_list_index[2], 1);
}

TEST_F(KeyCommandsTest, WaypointListBack)
{
    WaypointList list;
    for (int i = 0; i < 3; ++i) list.kinds[i] = 1;
    struct Case {
        int reached;
        bool result;
        int after;
    } cases[] = {
        {2, true, 1},   // one back
        {0, false, 0},  // nothing before the first
        {-1, true, 2},  // a negative index walks forward to the last entry whose next one is unset
        {-5, true, 2},  // any negative index starts the walk at 0
    };
    for (const Case& c : cases) {
        list.reached = static_cast<std::int8_t>(c.reached);
        EXPECT_EQ(waypoint_list_back(&list), c.result) << c.reached;
        EXPECT_EQ(list.reached, c.after) << c.reached;
    }
    // A full list: the walk stops at entry 7, never reading an eighth one.
    for (int i = 0; i < 8; ++i) list.kinds[i] = 1;
    list.reached = -1;
    EXPECT_TRUE(waypoint_list_back(&list));
    EXPECT_EQ(list.reached, 7);
    list.reached = 9; // outside the list: its entry 8 counts as unset
    EXPECT_FALSE(waypoint_list_back(&list));
    EXPECT_EQ(list.reached, 9);
}

TEST_F(KeyCommandsTest, TargetRows)
{
    DynamicObject a, b;
    a.flags = b.flags = OBJECT_WORLD | OBJECT_DYNAMIC;

    // P with a target.
    capital->hud_target = &a;
    frame({25});
    EXPECT_EQ(priority_list[0], &a);
    EXPECT_EQ(messages(), (std::vector<std::string>{"0: TARGET ADDED TO PRIORITY LIST - 500 15 4"}));
    EXPECT_EQ(sounds(), (std::vector<std::string>{"BEEP1.WAV"}));

    // Tab: within the window it steps through the list; after it, only the window restarts.
    recent_objects_clear();
    priority_list[1] = &b;
    priority_list[4] = &a;
    capital->hud_target = &a;
    frame({15});
    EXPECT_EQ(capital->hud_target, &a);
    EXPECT_EQ(priority_cycle_ms, 4000);
    frame({15});
    EXPECT_EQ(capital->hud_target, &b) << "wraps to the first entry";
    frame({15});
    EXPECT_EQ(capital->hud_target, &a);

    // X with and without hold.
    capital->target_hold = 1;
    capital->locked_object = &b;
    designations[0].target = &b;
    designations[3].target = &a;
    frame({45});
    EXPECT_EQ(capital->hud_target, &a);
    EXPECT_EQ(capital->target_hold, 0);
    EXPECT_EQ(capital->locked_object, nullptr);
    EXPECT_EQ(designations[0].target, nullptr);
    EXPECT_EQ(designations[3].target, nullptr);
    frame({45});
    EXPECT_EQ(capital->hud_target, nullptr);

    // M: the same target twice clears the missile target.
    capital->hud_target = &a;
    frame({50});
    EXPECT_EQ(capital->locked_object, &a);
    frame({50});
    EXPECT_EQ(capital->locked_object, nullptr);
    capital->hud_target = nullptr;
}

TEST_F(KeyCommandsTest, DigitKeys)
{
    capital->display_page = 7;
    struct Case {
        int radar_mode;
        std::int32_t before;
        int code;
        std::int32_t after;
    } cases[] = {
        {3, 0, 2, 0x10000},          {3, 0, 8, 0x200000},         {3, 0x10000, 2, 0},
        {3, 0x5, 9, 0x7f0005},       {3, 0x7f0005, 10, 0x5},      {3, 0x7f0005, 11, 0x7f0005},
        {0, 0, 9, 0x88},             {0, 0x1, 10, 0x0},           {0, 0, 11, 0x4},
    };
    for (const Case& c : cases) {
        capital->radar_mode = static_cast<std::uint8_t>(c.radar_mode);
        capital->radar_filter = c.before;
        trail();
        frame({c.code});
        EXPECT_EQ(capital->radar_filter, c.after) << c.radar_mode << " " << c.code;
        EXPECT_EQ(contact_count, -1);
        EXPECT_EQ(trail(), (std::vector<std::string>{"select_contact"}));
    }

    // Presets: the speed demand of a 1200 maximum.
    ObjectDefinition definition;
    definition.thrust = 1200;
    capital->definition = &definition;
    capital->display_page = 0;
    std::vector<int> demands;
    for (int code = 2; code <= 11; ++code) {
        frame({code});
        demands.push_back(speed_preset);
    }
    EXPECT_EQ(demands, (std::vector<int>{12, 60, 120, 240, 420, 600, 804, 900, 1200, 0}));
    capital->definition = nullptr;
}

TEST_F(KeyCommandsTest, ThrustShieldAndCraftRows)
{
    // '-' and keypad +/- move the thrust, not on a ground vehicle.
    capital->thrust_setting = 10;
    frame({12, 78, 74, 74});
    EXPECT_EQ(capital->thrust_setting, 10);
    frame({12});
    EXPECT_EQ(capital->thrust_setting, 11);
    capital->is_other_craft = 1;
    frame({12, 78, 74});
    EXPECT_EQ(capital->thrust_setting, 11);
    capital->is_other_craft = 0;

    // Ctrl+S: zero when the shields have power, else full.
    capital->max_throttle = 100;
    capital->shield_setting = 20;
    frame({431});
    EXPECT_EQ(capital->shield_setting, 0);
    frame({431});
    EXPECT_EQ(capital->shield_setting, 100);
    capital->shield_setting = 0;
    capital->max_throttle = 0;

    // Ctrl+E in space: stop running engines, else start them.
    capital->fuel_reserve = 1;
    capital->engines_running = 1;
    frame({418});
    EXPECT_EQ(capital->engines_running, 0);
    frame({418});
    EXPECT_EQ(capital->engines_running, 1);

    // Ctrl+A engages the autopilot that the flight and the HUD read (one byte under three names), Ctrl+Shift+A
    // hands it the route, Ctrl+A again disengages both.
    capital->engines_running = 1;
    capital->automation = 0;
    frame({430});
    EXPECT_EQ(capital->automation, 1);
    EXPECT_EQ(capital->autopilot_state & 1, 1);
    frame({530});
    EXPECT_EQ(capital->automation, 3);
    frame({430});
    EXPECT_EQ(capital->automation, 0);
    // A locked autopilot stays as it is, engaged or not.
    capital->autopilot_lock = 1;
    frame({430});
    EXPECT_EQ(capital->automation, 0);
    capital->automation = 1;
    frame({430});
    EXPECT_EQ(capital->automation, 1);
    capital->autopilot_lock = 0;
    capital->automation = 0;

    // F lifts a craft off the ground: bit 0 of the ground flags while it stood there, the take-off timer,
    // the hover manoeuvre and its timer cleared; a craft already lifting leaves the ground flags alone.
    struct LiftOff {
        std::uint8_t on_ground, hover_state, ground_flags;
    } lifts[] = {{1, 1, 1}, {0, 2, 0}};
    for (const LiftOff& l : lifts) {
        capital->on_ground = l.on_ground;
        capital->hover_state = l.hover_state;
        capital->ground_flags = 0;
        capital->hover_command = 3;
        capital->break_timer_ms = 750;
        capital->ground_hold = 1;
        capital->takeoff_ms = 0;
        frame({33});
        EXPECT_EQ(capital->ground_flags, l.ground_flags) << int(l.on_ground);
        EXPECT_EQ(capital->on_ground, 0);
        EXPECT_EQ(capital->hover_state, 1);
        EXPECT_EQ(capital->takeoff_ms, 4000);
        EXPECT_EQ(capital->hover_command, 0);
        EXPECT_EQ(capital->break_timer_ms, 0);
        EXPECT_EQ(capital->ground_hold, 0);
    }
    capital->takeoff_ms = 0;

    // Keypad 5 puts the free-look camera back.
    free_look_camera.yaw = 1000;
    free_look_camera.pitch = -400;
    free_look_camera.distance_factor = 5.0f;
    free_look_camera.offsets[0] = free_look_camera.offsets[1] = 7;
    frame({76});
    EXPECT_EQ(free_look_camera.yaw, 0);
    EXPECT_EQ(free_look_camera.pitch, 0);
    EXPECT_EQ(free_look_camera.distance_factor, 2.0f);
    EXPECT_EQ(free_look_camera.offsets[0], 0);
    EXPECT_EQ(free_look_camera.offsets[1], 0);

    // Ctrl+C: with a tractor lock the cloak is refused with a notice; cloaked, the cloak drops.
    DynamicObject towed;
    capital->towed = &towed;
    logged_calls().clear();
    said.clear();
    frame({446});
    EXPECT_EQ(messages(), (std::vector<std::string>{"0: MAINLOOP_CLOAK_AND_TRACTOR - 250 15 0"}));
    capital->towed = nullptr;
    capital->cloak_reserve = 1;
    frame({446});
    EXPECT_NE(capital->cloak_state, 0) << "the cloak engages";
    capital->cloak_state = 2;
    frame({446});
    EXPECT_NE(capital->cloak_state, 2) << "the cloak drops";
    capital->cloak_state = 1;
    frame({446});
    EXPECT_EQ(capital->cloak_state, 1) << "left alone while it engages";
    capital->cloak_state = 0;
}

TEST_F(KeyCommandsTest, ShiftNineOnASurfaceAndAtABaseFeature)
{
    ObjectDefinition definition;
    capital->definition = &definition;
    region.planet_surface = 1;
    capital->position.z = 100.0; // below the ceiling
    frame({110});
    EXPECT_EQ(messages(), (std::vector<std::string>{"0: TRANSIT_RTS_TOO_LOW BEEP01.WAV 1000 15 4"}));

    logged_calls().clear();
    said.clear();
    capital->position.z = 5000.0;
    frame({110});
    EXPECT_EQ(messages(), (std::vector<std::string>{"0: MAINLOOP_RETURN_TO_SPACE? BEEP12.WAV 0 271 13"}));

    // In space a base-feature target asks for planetfall and ends the frame.
    logged_calls().clear();
    said.clear();
    region.planet_surface = 0;
    RegionContent content;
    content.type = 1;
    region.contents = &content;
    region.content_count = 1;
    region.first_content_id = 100;
    WorldObject planet; // a static object that stands for the region's planet
    planet.region = &region;
    planet.definition_index = 100;
    capital->hud_target = &planet;
    frame({110, 35});
    EXPECT_EQ(messages(), (std::vector<std::string>{"0: Establish PlanetFall Y/N? BEEP12.WAV 0 271 12"}));
    EXPECT_EQ(label_detail, 0);
    capital->hud_target = nullptr;
    capital->definition = nullptr;
    region.contents = nullptr;
    region.content_count = 0;
}

// The craft's nose is the first column of its rotation. Turned about the vertical so that the column
// (-0.316, 0.949) and the first row (-0.316, -0.949) differ, Ctrl+E in flight lands 5000 ahead along the
// nose, on the ground there, and Ctrl+F on a base feature aims its orbit off the nose.
TEST_F(KeyCommandsTest, LandingAheadAndTheOrbitAimFollowTheNose)
{
    ObjectDefinition definition;
    capital->definition = &definition;
    capital->is_capital_ship = 1;
    capital->fuel_reserve = 1;
    const float c = -0.316f, s = std::sqrt(1.0f - c * c);
    const float turn[3][3] = {{c, -s, 0.0f}, {s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}; // columns: nose, left, up
    std::copy(&turn[0][0], &turn[0][0] + 9, &capital->orientation.rotation[0][0]);
    capital->position = Vector3d(1000.0, 2000.0, 3000.0);
    test_ground = {TestGround::slope, 100.0f, 0.5f};

    // In flight over a planet: the landing point ahead, at the ground's height there.
    region.planet_surface = 1;
    capital->on_ground = 0;
    capital->landing_reach_id = 7; // left by an earlier patrol landing
    frame({418});
    const double ahead_x = 1000.0 + 5000.0 * c, ahead_y = 2000.0 + 5000.0 * s;
    EXPECT_EQ(capital->action, ACTION_LAND);
    EXPECT_EQ(capital->mission, MISSION_HOLD);
    EXPECT_EQ(capital->autopilot_flags, 1);
    EXPECT_NEAR(capital->landing_point.x, ahead_x, 0.01);
    EXPECT_NEAR(capital->landing_point.y, ahead_y, 0.01);
    EXPECT_NEAR(capital->landing_point.z, 100.0 + 0.5 * ahead_x, 0.01);
    EXPECT_EQ(capital->landing_reach_id, -1); // the touchdown is not told as that patrol point's
    test_ground = {};

    // Ctrl+F on a base feature: the aim point 8000 out along (nose - direction to the goal).
    region.planet_surface = 0;
    capital->action = ACTION_HALT;
    RegionContent content;
    content.type = 1;
    region.contents = &content;
    region.content_count = 1;
    region.first_content_id = 100;
    WorldObject base;
    base.region = &region;
    base.definition_index = 100;
    base.position = base.orientation.translation = Vector3d(-9000.0, 2000.0, 3000.0); // behind along x
    capital->hud_target = &base;
    frame({433});
    EXPECT_EQ(capital->action, ACTION_ENTER_ORBIT);
    const Vector3d to_goal = goal_point(capital, false).Minus(capital->position).Normalized();
    const Vector3d aim =
        Vector3d(c - to_goal.x, s - to_goal.y, -to_goal.z).Normalized().Times(8000.0f).Plus(capital->position);
    EXPECT_NEAR(capital->aim_point.x, aim.x, 0.01);
    EXPECT_NEAR(capital->aim_point.y, aim.y, 0.01);
    EXPECT_NEAR(capital->aim_point.z, aim.z, 0.01);
    capital->hud_target = nullptr;
    capital->target = capital->goal = nullptr;
    capital->definition = nullptr;
    region.contents = nullptr;
    region.content_count = 0;
}

TEST_F(KeyCommandsTest, FireRequestsAndTheLatch)
{
    launchers_fired_latch = 1;
    frame({28});
    EXPECT_EQ(fire_guns_request, 1);
    EXPECT_EQ(launchers_fired_latch, 0) << "no missile request: the latch goes";

    launchers_fired_latch = 1;
    frame({57});
    EXPECT_EQ(fire_launchers_request, 1);
    EXPECT_EQ(launchers_fired_latch, 0);
    launchers_fired_latch = 1;
    frame();
    EXPECT_EQ(fire_launchers_request, 0) << "cleared at the start of every call";
    EXPECT_EQ(launchers_fired_latch, 0);

    // Held mouse buttons in mouse flight; the right button's request keeps the latch.
    controller_setting = 2;
    mouse_flight = 1;
    fire_guns_request = 0;
    mouse_buttons = 3;
    launchers_fired_latch = 1;
    frame();
    EXPECT_EQ(fire_guns_request, 1);
    EXPECT_EQ(fire_launchers_request, 1);
    EXPECT_EQ(launchers_fired_latch, 1);
    // The middle button picks the nearest attacker: 34, then 2, then 64.
    mouse_buttons = 4;
    trail();
    frame();
    EXPECT_EQ(trail(), (std::vector<std::string>{"select_nearest_craft 34", "select_nearest_craft 2",
                                                 "select_nearest_craft 64"}));
    // Another controller turns mouse flight off.
    controller_setting = 0;
    frame();
    EXPECT_EQ(mouse_flight, 0);
}

TEST_F(KeyCommandsTest, JoystickCommands)
{
    ASSERT_TRUE(platform_virtual_joystick_attach(2, 2, 0));
    std::unique_ptr<InputSystem> input = platform_input_create();
    game_config.OpenInputDevices(nullptr, input.get());
    const auto button = [](int id) {
        game_config.joystick_buttons[0] = id;
        platform_virtual_joystick_button(0, true);
        key_commands_flight();
        platform_virtual_joystick_button(0, false);
    };
    struct Case {
        int id;
        std::vector<std::string> calls;
    } cases[] = {
        {19, {"select_contact 1"}},
        {20, {"select_contact 2"}},
        {21, {"select_nearest_craft 64"}},
        {22, {"select_nearest_craft 34", "select_nearest_craft 2", "select_nearest_craft 64"}},
        {23, {"select_nearest_craft 35", "select_nearest_craft 3", "select_nearest_craft 1"}},
        {24, {"select_contact_ahead"}},
        {25, {"cycle_weapon"}}, // with the weapons armed first
    };
    for (const Case& c : cases) {
        trail();
        button(c.id);
        EXPECT_EQ(trail(), c.calls) << c.id;
    }
    EXPECT_EQ(capital->weapons_armed, 1) << "button 25 arms the weapons before the cycle";
    button(17);
    EXPECT_EQ(fire_guns_request, 1);
    button(18);
    EXPECT_EQ(fire_launchers_request, 1);

    // The hat-mode button acts once per quarter second.
    button(16);
    EXPECT_FLOAT_EQ(command_delays[HAT_MODE_DELAY], 0.25f);
    button(16);
    command_delays[HAT_MODE_DELAY] = 0.0f;
    button(16);
    EXPECT_FLOAT_EQ(command_delays[HAT_MODE_DELAY], 0.25f);

    // Nothing without the focus.
    window_focus_lost = 1;
    trail();
    button(19);
    EXPECT_TRUE(trail().empty());
    window_focus_lost = 0;

    game_config.joystick_buttons[0] = 0;
    game_config.ReleaseInputDevices();
    platform_virtual_joystick_detach();
}

// The hyperspace key, the tow request and the kill key.
class LongCommandsTest : public KeyCommandsTest {
  protected:
    void SetUp() override
    {
        KeyCommandsTest::SetUp();
        definition.jump_time = 6000;
        capital->definition = &definition;
        capital->engines_running = 1;
        target.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        // Far enough for a jump, and the jump energy for one.
        target.region = &region;
        target.position = Vector3d(2000000, 0, 0);
        capital->hud_target = &target;
        for (int n : {2, 50, 51, 52, 54}) gamer->systems[n].condition = 100;
        gamer->stock[ITEM_JUMP_ENERGY] = 1000;
    }
    void TearDown() override
    {
        anomalies_free(&region);
        capital->definition = nullptr;
        game_srand(1);
        KeyCommandsTest::TearDown();
    }
    ObjectDefinition definition;
    DynamicObject target;
};

TEST_F(LongCommandsTest, HyperspaceJumpSizesAndRefusals)
{
    struct Case {
        int engines;
        int size; // -1: refused
    } cases[] = {{74, -1}, {75, 8000}, {100, 6000}};
    for (const Case& c : cases) {
        logged_calls().clear();
        said.clear();
        gamer->systems[52].condition = static_cast<std::uint8_t>(c.engines); // the capital ship's engines
        hyperspace_key();
        if (c.size < 0) {
            EXPECT_EQ(region.anomalies, nullptr);
            EXPECT_EQ(messages(), (std::vector<std::string>{"2: JXV81FFO JXV81FFO.WAV 500 15 0"}));
            continue;
        }
        ASSERT_NE(capital->anomaly_link, nullptr) << c.engines;
        EXPECT_EQ(region.anomalies, capital->anomaly_link);
        EXPECT_EQ(capital->anomaly_link->duration_ms, c.size);
        anomalies_free(&region);
        capital->anomaly_link = nullptr;
        EXPECT_EQ(messages(), (std::vector<std::string>{"2: JXV81HFO JXV81HFO.WAV 1500 15 0",
                                                        "4: JXV82ENO JXV82ENO.WAV 250 15 0",
                                                        "2: JXV81GFO JXV81GFO.WAV 500 15 0",
                                                        "2: JXV81DFO JXV81DFO.WAV 750 15 0"}));
    }

    // A jump block refuses like low engines.
    logged_calls().clear();
    said.clear();
    capital->jump_block = 1;
    hyperspace_key();
    EXPECT_EQ(region.anomalies, nullptr);
    capital->jump_block = 0;

    // With an anomaly already there.
    Anomaly anomaly;
    capital->anomaly_link = &anomaly;
    logged_calls().clear();
    said.clear();
    hyperspace_key();
    EXPECT_EQ(messages(), (std::vector<std::string>{"2: JXV81IFO JXV81IFO.WAV 250 15 0"}));
    capital->anomaly_link = nullptr;

    // A ground vehicle cannot jump.
    capital->is_other_craft = 1;
    logged_calls().clear();
    said.clear();
    hyperspace_key();
    EXPECT_EQ(messages(), (std::vector<std::string>{"0: MAINLOOP_CANNOT_JUMP BEEP01.WAV 500 15 0"}));
}

TEST_F(LongCommandsTest, AFighterPilotSaysHeIsJumpingAndTheMainDesignationClears)
{
    ShipRecord& fighter = fleet_records[3];
    fighter.is_fighter = 1;
    fighter.fleet_slot = 3;
    fighter.definition = &definition;
    fighter.engines_running = 1;
    fighter.hud_target = &target;
    MtdState designation;
    designation.state = 1;
    designation.target = &target;
    fighter.designations = &designation;
    player_object = &fighter;
    gamer->fighters[2].systems[7].condition = 100; // its engines
    fighter.region = &region;
    fighter.flags |= OBJECT_WORLD | OBJECT_DYNAMIC;
    fighter.state = SLOT_IN_USE;
    seat_fighter_pilot(0, 2);
    message_body_merge("PILOT_JUMPING \"12,1\"\nPILOT_MSG12A \"Jumping!\"\n");
    hyperspace_key();
    message_tree_free();
    EXPECT_NE(fighter.anomaly_link, nullptr);
    EXPECT_EQ(gamer->stock[ITEM_JUMP_ENERGY], 1000) << "only the capital ship pays";
    // Its pilot says so, and no officer of the capital ship.
    EXPECT_EQ(messages(), std::vector<std::string>{"9: Jumping! JXV12ASC.WAV 500 15 0"});
    EXPECT_EQ(designation.state, 0);
    EXPECT_EQ(designation.target, nullptr);
    fighter.designations = nullptr;
}

TEST_F(LongCommandsTest, TowRequests)
{
    game_clock_minutes = 1000;
    struct Case {
        int draw; // the low bit of the generator's draw
        int state;
        std::vector<std::string> notices;
    } cases[] = {
        {0, 1, {"MAINLOOP_TOW_REQUEST", "MAINLOOP_TOW_DISPATCH"}},
        {1, 2, {"MAINLOOP_TOW_REQUEST", "MAINLOOP_TOW_NONE1", "MAINLOOP_TOW_NONE2"}},
    };
    for (const Case& c : cases) {
        // Seed the generator so that its next draw has the wanted low bit.
        for (unsigned seed = 1;; ++seed) {
            game_srand(seed);
            if ((game_rand() & 1) == c.draw) {
                game_srand(seed);
                break;
            }
        }
        gamer->tow_state = 0;
        gamer->tow_wait = 0;
        said.clear();
        request_tow();
        // The notices queued, by their first word.
        std::vector<std::string> texts;
        for (const std::string& text : said.texts()) texts.push_back(text.substr(0, text.find(' ')));
        EXPECT_EQ(gamer->tow_state, c.state);
        EXPECT_EQ(gamer->tow_due, 1015);
        EXPECT_EQ(texts, c.notices);
    }
    // Refused: the three busy notices and nothing else changes.
    logged_calls().clear();
    said.clear();
    request_tow();
    EXPECT_EQ(gamer->tow_state, 2);
    EXPECT_EQ(gamer->tow_wait, 1);
    EXPECT_EQ(messages(), (std::vector<std::string>{"0: MAINLOOP_TOW_BUSY1 - 1000 15 4", "0: MAINLOOP_TOW_BUSY2 - 2000 15 4",
                                                    "0: MAINLOOP_TOW_BUSY3 - 2000 15 4"}));
    // Ctrl+Alt+T goes through the key table on the capital ship.
    gamer->tow_state = 1;
    logged_calls().clear();
    said.clear();
    frame({620});
    EXPECT_EQ(messages(), (std::vector<std::string>{"0: MAINLOOP_TOW_IN_TRANSIT - 1000 15 4"}));
    game_clock_minutes = 0;
}

TEST_F(LongCommandsTest, AltXKillsInCheatModeAndRestoresAWreck)
{
    WorldObject statue; // an active object of a region's scenery
    ASSERT_TRUE(statue.IsActive());
    capital->hud_target = &statue;
    frame({245});
    EXPECT_TRUE(statue.IsActive()) << "only in cheat mode";

    cheat_mode = 1;
    frame({245});
    EXPECT_EQ(statue.life_state, -127) << "a static object dies and its region forgets it";

    // A wreck of a definition with a wreck time comes back.
    ObjectDefinition wreck_definition;
    wreck_definition.wreck_minutes = 5;
    DynamicObject wreck;
    wreck.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    wreck.definition = &wreck_definition;
    wreck.life_state = LIFE_DEAD;
    wreck.wreck_ms = 60000;
    wreck.damage_texture_slot = 2;
    camera_target = &wreck; // the camera target comes before the player's target
    self_destruct_target();
    EXPECT_EQ(wreck.life_state, LIFE_ACTIVE);
    EXPECT_EQ(wreck.wreck_ms, 0);
    EXPECT_EQ(wreck.removal_value, -1); // the wreck texture goes with the wreck
    camera_target = nullptr;
}

} // namespace
