// Working the tactical screen: its keys and mouse, the panels and the bar's buttons, the hover list and
// the menus of the buttons.
#include "commands/menus.h"
#include "commands/tacops.h"

#include "../crew/fleet_fixture.h"
#include "gfx/gfx_test_device.h"
#include "effects/palette.h"
#include "hud/screen_batchers.h"
#include "commands/key_commands.h"
#include "core/display_state.h"
#include "core/start_switches.h"
#include "crew/craft_records.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "hud/camera.h"
#include "hud/contact_list.h"
#include "hud/g2d.h"
#include "hud/view_state.h"
#include "platform/keyboard_state.h"
#include "terrain/planet_defs.h"
#include "terrain/terrain_engine.h"
#include "world/waypoints.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

enum { U_LEFT_SHIFT = 225 };

class TacopsScreenTest : public FleetTest {
  protected:
    void SetUp() override
    {
        FleetTest::SetUp();
        set_text(gamer->asset_model, "TESTER.3D");
        gamer->asset_cache = nullptr;
        contact_list_init();
        contact_count = 0;
        // Texts are drawn only with a device: a recording one.
        use_display_system(FakeDisplaySystem::standard());
        render_device_factory = make_recording_device;
        device = std::make_unique<GfxDevice>(0);
        device->SetDisplaySettings(1, 640, 480, 32, 2, 0);
        ASSERT_EQ(device->Create(nullptr), 1);
        gfx_device = device.get();
        screen_width = 640;
        screen_height = 480;
        screen_batches_reset();
        reset_clip_window();
        palette_load(nullptr, 0);
        TacopsResetAll();
        // The click flag is the menus' too: a test of the menus may leave it set.
        tacops_wait_release = 0;
        waypoints_init();
        waypoint_cycles_build();
        capital->region = &space;
        command_view_region = &space;
        texts().clear();
        text_observer = [](const char* text, int, int, int, int, std::uint32_t, int palette) {
            texts().push_back({text, palette});
        };
    }
    void TearDown() override
    {
        text_observer = nullptr;
        if (held_shift) platform_test_key(U_LEFT_SHIFT, false);
        menu_close_all();
        open_menu_count = 0;
        tacops_wait_release = 0;
        TacopsResetAll();
        waypoints_init();
        command_view_region = nullptr;
        commanded_object = nullptr;
        tacops_mark_count = 0;
        tacops_view_mode = TACOPS_SPACE;
        tacops_follow_object = nullptr;
        tacops_selected_zone = nullptr;
        chase_angles = ChaseAngles();
        camera_transform = Transform();
        external_view = 0;
        camera_target = nullptr;
        label_detail = 0;
        cheat_mode = 0;
        current_planet = nullptr;
        contact_list_free();
        g2d_free();
        screen_batches_reset();
        gfx_device = nullptr;
        device.reset();
        render_device_factory = platform_create_render_device;
        direct3d.reset();
        adapter_list = AdapterModeList();
        for (int c = 0; c < int(GfxDeviceClient::Count); ++c) gfx_device_set_client(GfxDeviceClient(c), GfxDeviceClientHooks());
        screen_width = screen_height = 0;
        FleetTest::TearDown();
    }

    struct Text {
        std::string text;
        int palette;
    };
    static std::vector<Text>& texts()
    {
        static std::vector<Text> list;
        return list;
    }
    static bool drawn(const std::string& text)
    {
        for (const Text& t : texts())
            if (t.text == text) return true;
        return false;
    }

    DynamicObject* Contact(const Vector3d& at, float radius, int sx, int sy)
    {
        objects.push_back(std::make_unique<DynamicObject>());
        DynamicObject* o = objects.back().get();
        o->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        o->position = at;
        o->radius = radius;
        o->region = &space;
        contact_list[contact_count++].object = o;
        TacopsAddMark(sx, sy, contact_count - 1, 0, 0, 0, 0, 0);
        return o;
    }
    // One call of the screen's mouse with the cursor at (x, y) and these buttons.
    static void Mouse(int x, int y, int buttons)
    {
        tacops_mouse.x = x;
        tacops_mouse.y = y;
        tacops_mouse.buttons = buttons;
        TacopsMouse();
    }
    void HoldShift()
    {
        platform_test_key(U_LEFT_SHIFT, true);
        held_shift = true;
    }

    std::unique_ptr<GfxDevice> device;
    Region space;
    bool held_shift = false;
    std::vector<std::unique_ptr<DynamicObject>> objects;
};

TEST_F(TacopsScreenTest, KeysTakeTheirCodesAndPassTheRestOn)
{
    struct Case {
        int code, flags_before, result, flags_after, label;
    };
    const Case cases[] = {
        {57, 0x7F, 0, 0x7E, -1},         // Space toggles the labels
        {57, 0x7E, 0, 0x7F, -1},
        {157, 0x7E, 0, 0x7F, 6},         // Shift+Space always switches them on
        {757, 0x7F, 0, 0x7F, 0},
        {28, 0x7F, 0, 0x7D, -1},         // Enter: effects
        {51, 0x7F, 51, 0x7F, -1},        // ',' and '.' pass on without the stores form
        {52, 0x7F, 52, 0x7F, -1},
        {1, 0x7F, 0, 0x7F, -1},          // Esc, Left and Alt+E are taken without action
        {75, 0x7F, 0, 0x7F, -1},
        {218, 0x7F, 0, 0x7F, -1},
        {35, 0x7F, 35, 0x7F, -1},        // any other code goes on
    };
    for (const Case& c : cases) {
        tacops_display_flags = c.flags_before;
        label_detail = -1;
        EXPECT_EQ(TacopsKey(c.code), c.result) << c.code;
        EXPECT_EQ(tacops_display_flags, c.flags_after) << c.code;
        EXPECT_EQ(label_detail, c.label) << c.code;
        EXPECT_EQ(command_view_region, &space) << c.code;
    }

    // With the stores form shown, ',' and '.' page the target window.
    tacops_display_flags = 0x8FF;
    EXPECT_EQ(TacopsKey(52), 0);
    EXPECT_EQ(TacopsKey(52), 0);
    EXPECT_EQ(TacopsKey(51), 0);
    EXPECT_EQ(tacops_manifest_page, 1);

    // Alt+X without cheat mode is taken and kills nothing.
    DynamicObject* o = Contact(Vector3d(), 10.0f, 0, 0);
    commanded_object = o;
    EXPECT_EQ(TacopsKey(245), 0);
    EXPECT_EQ(commanded_object, o);
    EXPECT_EQ(o->life_state, LIFE_ACTIVE);
}

TEST_F(TacopsScreenTest, FunctionKeysResetTheChaseViewOrLeave)
{
    external_view = 1;
    tacops_zoom = 1000.0f;
    camera_target = capital;
    EXPECT_EQ(TacopsKey(59), 0);
    EXPECT_EQ(command_view_region, &space) << "the screen stays open";
    EXPECT_EQ(tacops_zoom, TACOPS_ZOOM_MAX);
    EXPECT_EQ(camera_target, nullptr);

    // Without the chase view F1 leaves, as Alt+S does; leaving lets the world run again.
    external_view = 0;
    open_menu_count = 1;
    EXPECT_EQ(TacopsKey(59), 0);
    EXPECT_EQ(command_view_region, nullptr);
    EXPECT_EQ(open_menu_count, 0);
    EXPECT_EQ(contact_count, -1);
}

TEST_F(TacopsScreenTest, ClickOnAContactZoomsFollowsAndOpensItsMenu)
{
    DynamicObject* o = Contact(Vector3d(1000, 2000, 0), 50.0f, 100, 100);
    Mouse(100, 100, 1);
    EXPECT_EQ(commanded_object, o);
    EXPECT_FLOAT_EQ(tacops_zoom, 200.0f) << "twice the box of its radius";
    EXPECT_EQ(tacops_follow_object, o);
    EXPECT_EQ(tacops_camera.x, 1000.0);
    ASSERT_NE(current_menu, nullptr) << "its object menu";
    EXPECT_EQ(tacops_wait_release, 1);
    Mouse(100, 100, 0);
    EXPECT_FLOAT_EQ(tacops_zoom, 200.0f) << "the release of a hit does not zoom";

    // A Shift-click only selects and opens the menu.
    menu_close_all();
    commanded_object = nullptr;
    tacops_follow_object = nullptr;
    HoldShift();
    Mouse(100, 100, 1);
    Mouse(100, 100, 0);
    EXPECT_EQ(commanded_object, o);
    EXPECT_FLOAT_EQ(tacops_zoom, 200.0f);
    EXPECT_EQ(tacops_follow_object, nullptr);
    EXPECT_NE(current_menu, nullptr) << "its object menu";
}

TEST_F(TacopsScreenTest, ClicksOnTheMapZoomAndDragsTurnAndZoom)
{
    // A left click on nothing zooms in, a right click zooms out.
    tacops_zoom = 1000.0f;
    Mouse(300, 300, 1);
    Mouse(300, 300, 0);
    const float in = tacops_zoom;
    EXPECT_LT(in, 1000.0f);
    Mouse(300, 300, 2);
    Mouse(300, 300, 0);
    EXPECT_FLOAT_EQ(tacops_zoom, 1000.0f);

    // A right drag turns the yaw by the share of the screen crossed: half the width about half a turn
    // (a product that overflows 32 bits), the full width exactly once round.
    chase_angles.yaw = 0x1234;
    Mouse(0, 200, 2);
    Mouse(320, 200, 2);
    EXPECT_NEAR(double(std::uint32_t(chase_angles.yaw - 0x1234)), 2147483648.0, 4294967296.0 / 639);
    Mouse(639, 200, 2);
    EXPECT_EQ(chase_angles.yaw, 0x1234);
    Mouse(639, 200, 0);
    EXPECT_FLOAT_EQ(tacops_zoom, 1000.0f) << "a drag's release is no click";

    // Left, then right: a zoom drag; neither release zooms or picks.
    Contact(Vector3d(), 50.0f, 100, 100);
    Mouse(100, 100 - 20, 1);
    Mouse(100, 100 - 20, 3);
    Mouse(100, 100 - 20 + 48, 3);
    const float dragged = tacops_zoom;
    EXPECT_NE(dragged, 1000.0f);
    Mouse(100, 100, 2);
    Mouse(100, 100, 0);
    EXPECT_EQ(tacops_zoom, dragged);
    EXPECT_EQ(commanded_object, nullptr);
}

TEST_F(TacopsScreenTest, WaypointMarksSelectAndClickModesPickPoints)
{
    const int g = 3;
    waypoint_insert(g);
    waypoint_insert(g);
    WaypointList& list = *waypoint_list(g);
    DynamicObject* target = Contact(Vector3d(5, 5, 5), 20.0f, 600, 10);
    waypoint_set_target(&space, g, target);
    waypoint_set_current(g, 0);

    // A click on the position waypoint selects its group and waypoint and places it.
    TacopsAddMark(200, 200, g, 0, 1, 0, 0, 0);
    Mouse(200, 200, 1);
    EXPECT_EQ(tacops_selected_group, g);
    EXPECT_EQ(waypoint_current(g), 0);
    EXPECT_EQ(tacops_click_mode, 5);
    Mouse(200, 200, 0);

    // A click on the target waypoint selects the waypoint's own target and keeps it.
    tacops_click_mode = 0;
    tacops_selected_group = 0;
    TacopsAddMark(400, 400, g, 1, 2, 0, 0, 0);
    Mouse(400, 400, 1);
    EXPECT_EQ(tacops_selected_group, g);
    EXPECT_EQ(waypoint_current(g), 1);
    EXPECT_EQ(commanded_object, target);
    EXPECT_EQ(waypoint_target(g, 1), target);
    EXPECT_EQ(tacops_click_mode, 0);
    EXPECT_EQ(list.kinds[1], WAYPOINT_TARGET);

    // Click mode 2 puts the set position on the ground under the cursor, its marker in the ground's
    // colour again after a pick on an object had coloured it.
    Mouse(400, 400, 0);
    tacops_click_mode = 2;
    tacops_position_set = 0;
    tacops_set_marker_colour = 9;
    Mouse(250, 250, 0);
    EXPECT_EQ(tacops_position_set, 1);
    EXPECT_EQ(tacops_set_marker_colour, 15) << "the marker is drawn in the colour the pick gave it";
    EXPECT_EQ(tacops_set_position.x, tacops_cursor_world.x);
    EXPECT_EQ(tacops_set_position.y, tacops_cursor_world.y);

    // Click mode 3 puts the OTS detonation point on the ground under the cursor, where the launch flare
    // stands; the transporter's set position stays where it was picked (here on an object, above the
    // ground and away from the cursor).
    tacops_set_position = Vector3d(1200.0, -800.0, 35.0);
    tacops_ots_point = Vector3d(1.0, 2.0, 3.0);
    tacops_click_mode = 3;
    tacops_ots_state = 0;
    Mouse(320, 150, 0);
    EXPECT_EQ(tacops_ots_state, 1);
    EXPECT_EQ(tacops_ots_point.x, tacops_cursor_world.x);
    EXPECT_EQ(tacops_ots_point.y, tacops_cursor_world.y);
    EXPECT_EQ(tacops_ots_point.z, 0.0);
    EXPECT_EQ(tacops_set_position.x, 1200.0) << "the detonation pick leaves the transporter's position";
    EXPECT_EQ(tacops_set_position.y, -800.0);
    EXPECT_EQ(tacops_set_position.z, 35.0);
    EXPECT_EQ(tacops_position_set, 1);
}

TEST_F(TacopsScreenTest, TheBarShowsItsPagesAndTheLaunchCountdown)
{
    tacops_button_page = 0;
    TacopsDrawButtons();
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].text, "MENU");

    texts().clear();
    tacops_button_page = 4;
    tacops_ots_slot = 2;
    tacops_ots_state = 1;
    tacops_ots_countdown = 3500;
    TacopsDrawButtons();
    EXPECT_TRUE(drawn("003.50"));
    EXPECT_TRUE(drawn("VIDEO")) << "the buttons of every open page";
    EXPECT_FALSE(drawn("ADD")) << "page 2 is closed";

    // The countdown ends while the detonation point is being picked: armed only once that is done.
    tacops_click_mode = 3;
    frame_ms = 4000;
    TacopsDrawPanels();
    EXPECT_EQ(tacops_ots_state, 1);
    tacops_click_mode = 0;
    TacopsDrawPanels();
    EXPECT_EQ(tacops_ots_state, 2);
    EXPECT_EQ(tacops_ots_countdown, 0);
}

TEST_F(TacopsScreenTest, ThePlanetMapShowsTheCameraInKilometres)
{
    PlanetDef planet;
    planet.size = 4;
    current_planet = &planet;
    space.planet_surface = 1;
    tacops_view_mode = TACOPS_MAP;
    tacops_camera = Vector3d(0, 0, 0);
    TacopsDrawPanels();
    EXPECT_TRUE(drawn("00000000 HUD_L_NORTH 00000000 HUD_L_WEST "));
    texts().clear();
    tacops_camera = Vector3d(-5000, 7000, 0);
    TacopsDrawPanels();
    EXPECT_TRUE(drawn("00000005 HUD_L_SOUTH 00000007 HUD_L_EAST "));
}

TEST_F(TacopsScreenTest, ButtonsActByCareerShipGroupWaypointsAndTransporter)
{
    Region surface;
    surface.planet_surface = 1;
    const auto enabled = [](int code) { return TacopsButtonEnabled(code); };

    // The commander with the capital ship in service.
    tacops_selected_group = 5;
    EXPECT_TRUE(enabled(17));
    EXPECT_TRUE(enabled(12));
    EXPECT_TRUE(enabled(21)) << "room for a waypoint";
    EXPECT_FALSE(enabled(20)) << "no waypoint yet";
    waypoint_insert(5);
    EXPECT_TRUE(enabled(20));
    EXPECT_TRUE(enabled(22));
    const bool targets = waypoint_action_targets(waypoint_current_action(5)) != 0;
    EXPECT_EQ(enabled(23), !targets);
    EXPECT_EQ(enabled(24), targets);
    for (int i = 0; i < 7; ++i) waypoint_insert(5);
    EXPECT_FALSE(enabled(21)) << "eight waypoints";
    tacops_view_mode = TACOPS_MAP;
    EXPECT_FALSE(enabled(20)) << "the planet map edits no waypoints";
    tacops_view_mode = TACOPS_SPACE;
    EXPECT_FALSE(enabled(18)) << "fighter 5 is not ready";
    EXPECT_FALSE(enabled(26)) << "a space region";

    // The transporter: a loaded transporter over the capital ship's planet surface.
    command_view_region = &surface;
    capital->region = &surface;
    EXPECT_TRUE(enabled(26));
    EXPECT_FALSE(enabled(29)) << "empty";
    gamer->reserve[7] = 1;
    EXPECT_TRUE(enabled(29));
    EXPECT_FALSE(enabled(32)) << "no set position";
    tacops_position_set = 1;
    EXPECT_TRUE(enabled(32));
    capital->cloak_state = 2;
    EXPECT_FALSE(enabled(29)) << "cloaked";
    capital->cloak_state = 0;
    gamer->reserve[7] = 0;

    // Vehicles past the reason table are never ready.
    for (int g : {33, 40, 48}) EXPECT_FALSE(tacops_group_ready(g)) << g;

    // Outside the commander's career the group is the player's own craft.
    gamer->career = 1;
    tacops_selected_group = 5;
    EXPECT_FALSE(enabled(17));
    EXPECT_FALSE(enabled(5));
    EXPECT_TRUE(enabled(6));
    EXPECT_EQ(tacops_selected_group, capital->fleet_slot);
}

TEST_F(TacopsScreenTest, TheTargetWindowMovesRightWithAnOpenPage)
{
    int x0, x1, y0, y1;
    tacops_target_window_rect(x0, x1, y0, y1);
    EXPECT_EQ(std::vector<int>({x0, x1, y0, y1}), std::vector<int>({1, 195, 340, 463}));
    tacops_button_page = 2;
    tacops_target_window_rect(x0, x1, y0, y1);
    EXPECT_EQ(std::vector<int>({x0, x1, y0, y1}), std::vector<int>({63, 257, 340, 463}));

    tacops_display_flags |= 0x80;
    tacops_mouse.x = 257;
    tacops_mouse.y = 463;
    EXPECT_TRUE(tacops_cursor_in_target_window()) << "borders included";
    tacops_mouse.x = 258;
    EXPECT_FALSE(tacops_cursor_in_target_window());
}

class TacopsHoverTest : public TacopsScreenTest {
  protected:
    // The items of the list for the cursor at (x, y); the menu is closed again.
    static std::vector<std::string> List(int x, int y)
    {
        tacops_mouse.x = x;
        tacops_mouse.y = y;
        std::vector<std::string> out;
        Menu* menu = tacops_tracking_menu();
        if (!menu) return out;
        for (int i = 0; i < menu->used_count; ++i) out.push_back(menu->items[std::size_t(i)].text);
        menu->Close();
        delete menu;
        return out;
    }
};

TEST_F(TacopsHoverTest, ContactsAreListedUpToTwentyFive)
{
    EXPECT_TRUE(List(50, 50).empty());
    Contact(Vector3d(), 10.0f, 50, 50);
    std::vector<std::string> one = List(50, 50);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NE(one[0].find("TACOPS_ZOOM_TO"), std::string::npos);
    EXPECT_NE(one[0].find("SHE:0"), std::string::npos);

    Contact(Vector3d(), 10.0f, 51, 50);
    std::vector<std::string> two = List(50, 50);
    ASSERT_EQ(two.size(), 3u);
    EXPECT_EQ(two[0], "TACOPS_ZOOM_TO");
    EXPECT_EQ(two[1].find("TACOPS_ZOOM_TO"), std::string::npos);

    for (int i = 0; i < 28; ++i) Contact(Vector3d(), 10.0f, 52, 50);
    std::vector<std::string> many = List(50, 50);
    ASSERT_EQ(many.size(), 27u);
    EXPECT_EQ(many.back(), "TACOPS_MORE_NOT_SHOWN");
    EXPECT_EQ(open_menu_count, 0);
}

TEST_F(TacopsHoverTest, ZonesAndFeaturesNameWhatTheyAre)
{
    // A mission-zone mark without a zone.
    TacopsAddMark(300, 300, 7, 0, 3, 0, 0, 0);
    std::vector<std::string> zone = List(300, 300);
    ASSERT_EQ(zone.size(), 1u);
    EXPECT_NE(zone[0].find("MZONE: ???"), std::string::npos);

    // A stationary feature names itself only.
    objects.push_back(std::make_unique<DynamicObject>());
    WorldObject* feature = objects.back().get();
    feature->flags = OBJECT_WORLD;
    feature->radius = 5.0f;
    contact_list[contact_count++].object = feature;
    TacopsAddMark(100, 100, contact_count - 1, 0, 0, 0, 0, 0);
    std::vector<std::string> line = List(100, 100);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].find("SHE:"), std::string::npos);
    EXPECT_EQ(line[0].find("RNG:"), std::string::npos);
}

class TacopsMenuTest : public TacopsScreenTest {
  protected:
    static int Ticked(const Menu* m, int number)
    {
        for (int i = 0; i < m->used_count; ++i)
            if (m->items[std::size_t(i)].kind == MENU_ITEM && m->items[std::size_t(i)].number == number)
                return m->items[std::size_t(i)].marked;
        return -1;
    }
    static std::vector<std::string> Items(const Menu* m)
    {
        std::vector<std::string> out;
        for (int i = 0; i < m->used_count; ++i)
            if (m->items[std::size_t(i)].kind == MENU_ITEM) out.push_back(m->items[std::size_t(i)].text);
        return out;
    }
};

TEST_F(TacopsMenuTest, TheFilterTicksWhatIsShownAndFlipsTheBits)
{
    tacops_display_flags = 0x7E; // the TTDs hidden
    Menu* m = menu_tacops_filter(nullptr, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Items(m).size(), 32u);
    EXPECT_EQ(Ticked(m, 21), 1) << "Hide TTDS ticked while its bit is clear";
    EXPECT_EQ(Ticked(m, 22), 0);
    EXPECT_EQ(Ticked(m, 1), 1);
    EXPECT_EQ(menu_tacops_filter(m, 21), m) << "the menu stays open";
    EXPECT_EQ(Ticked(m, 21), 0);
    EXPECT_EQ(tacops_display_flags, 0x7F);

    // Every toggle twice restores both words and ticks; the bits without an item never change.
    const int filter = tacops_object_filter | 0x8002, flags = tacops_display_flags | 0x800;
    tacops_object_filter = filter;
    tacops_display_flags = flags;
    for (int n = 1; n <= 31; ++n) menu_tacops_filter(m, n);
    EXPECT_EQ(tacops_object_filter & 0x8006, filter & 0x8006);
    EXPECT_EQ(tacops_display_flags & 0x800, 0x800);
    EXPECT_EQ(contact_count, -1);
    for (int n = 1; n <= 31; ++n) menu_tacops_filter(m, n);
    EXPECT_EQ(tacops_object_filter, filter);
    EXPECT_EQ(tacops_display_flags, flags);
    EXPECT_EQ(Ticked(m, 21), 0);
    EXPECT_EQ(menu_tacops_filter(m, 32), nullptr);
    EXPECT_EQ(root_menu, nullptr);
}

TEST_F(TacopsMenuTest, CraftMenuListsTheGroupsOfTheShipClass)
{
    asset_list.Free();
    asset_list.Parse(R"(
CLASS {
  ASSET { CARRIER, small carrier, Small, SMALL.3D, 1 }
  CRAFTS { fighter, space superiority, F.3D, 0, 2 }
  CRAFTS { shuttle, transport, S.3D, 0, 1 }
}
CLASS { ASSET { FIGHTER, space superiority, Fly, F.3D, 0 } }
CLASS { ASSET { SHUTTLE, transport, Bus, S.3D, 0 } }
)");
    set_text(gamer->asset_model, "SMALL.3D");
    gamer->asset_cache = nullptr;
    Menu* m = menu_select_craft(nullptr, 0);
    ASSERT_NE(m, nullptr);
    const std::vector<std::string> items = Items(m);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], "CC");
    EXPECT_EQ(items[1].rfind("FC-1", 0), 0u);
    EXPECT_EQ(items[2].rfind("FC-2", 0), 0u);
    EXPECT_EQ(items[3].rfind("SC-1", 0), 0u);
    EXPECT_EQ(menu_select_craft(m, 4), nullptr);
    EXPECT_EQ(tacops_selected_group, 17);
}

TEST_F(TacopsMenuTest, WaypointMenusStepToTheChoice)
{
    tacops_selected_group = 2;
    EXPECT_EQ(menu_select_waypoint(nullptr, 0), nullptr) << "no waypoints";
    EXPECT_EQ(menu_waypoint_action(nullptr, 0), nullptr);
    EXPECT_EQ(root_menu, nullptr);

    for (int i = 0; i < 3; ++i) waypoint_insert(2);
    waypoint_set_current(2, 0);
    Menu* m = menu_select_waypoint(nullptr, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Items(m).size(), 3u);
    EXPECT_EQ(menu_select_waypoint(m, 3), nullptr);
    EXPECT_EQ(waypoint_current(2), 2);
    m = menu_select_waypoint(nullptr, 0);
    menu_select_waypoint(m, 1);
    EXPECT_EQ(waypoint_current(2), 0);

    // The action menu lists the group's cycle with the current action chosen; a choice steps to it.
    const std::uint8_t* cycle = waypoint_action_cycle(2);
    ASSERT_TRUE(cycle && cycle[0] && cycle[1]);
    m = menu_waypoint_action(nullptr, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(menu_waypoint_action(m, 2), nullptr);
    EXPECT_EQ(waypoint_current_action(2), cycle[1]);
    m = menu_waypoint_action(nullptr, 0);
    menu_waypoint_action(m, 1);
    EXPECT_EQ(waypoint_current_action(2), cycle[0]);

    // A fighter's profile changes alone.
    gamer->fighters[1].stores[0] = 9999;
    m = menu_fc_mission(nullptr, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Items(m).size(), 10u);
    EXPECT_EQ(menu_fc_mission(m, 4), nullptr);
    EXPECT_EQ(gamer->fighters[1].mission, 3);
    EXPECT_EQ(gamer->fighters[1].stores[0], 9999);
}

} // namespace
