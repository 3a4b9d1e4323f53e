// The tactical-operations screen: picking in its display list, forgetting objects, the view history and
// zoom, the opening on a region and the frame's camera keys, region check and grid.
#include "commands/tacops.h"

#include "commands/keyboard.h"
#include "commands/recent_objects.h"
#include "core/angles.h"
#include "core/display_state.h"
#include "core/input_queues.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "hud/camera.h"
#include "hud/cockpit.h"
#include "hud/contact_list.h"
#include "hud/g2d.h"
#include "hud/personnel_screen.h"
#include "hud/view_state.h"
#include "core/game_random.h"
#include "platform/keyboard_state.h"
#include "world/fleet_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Fixture for tests that drive the screen through its global variables. It owns the objects those
// globals point at, so every test starts from a reset state, and the globals are reset again
// before the objects are destroyed.
class TacopsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        fill_sine_table();
        Reset();
        contact_list_init();
        contact_count = 0;
        screen_width = 640;
        screen_height = 480;
    }
    void TearDown() override
    {
        // The simulated key state is global, so a key left down would reach the next test. Keys a
        // test has already released are released again here.
        for (int usage : held) platform_test_key(usage, false);
        Reset();
        contact_list_free();
        contact_count = -1;
        player_object = nullptr;
        screen_width = screen_height = 0;
    }
    // TacopsResetAll covers the screen's own settings, zoom and history. The assignments after it
    // clear what the tests also touch: regions, marks, mouse, camera and view globals. A new test
    // that changes another global has to restore it here or by itself.
    void Reset()
    {
        TacopsResetAll();
        command_view_region = nullptr;
        view_order_region = nullptr;
        tacops_drawn_region = nullptr;
        commanded_object = nullptr;
        tacops_mark_count = 0;
        tacops_view_mode = TACOPS_SPACE;
        tacops_mouse = TacopsMouseState();
        tacops_wait_release = 0;
        tacops_grid_lines = 0;
        tacops_status_text = nullptr;
        tacops_display_flags = TACOPS_DISPLAY_FLAGS_START;
        chase_angles = ChaseAngles();
        camera_target = nullptr;
        camera_transform = Transform();
        camera_offset = view_origin = render_origin = Vector3d();
        view_mode = -1;
        menu_view = 0;
        menu_view_last = -1;
        personnel_screen_open = 0;
        mouse_x = mouse_y = mouse_buttons = 0;
    }
    void Press(int usage)
    {
        platform_test_key(usage, true);
        held.push_back(usage);
    }
    // Marks, history views and the contact list keep raw pointers to these objects. Holding each
    // one through a unique_ptr keeps its address fixed when the vector grows, and it lives until
    // the fixture is destroyed.
    DynamicObject* Object(const Vector3d& at, float radius, Region* in = nullptr)
    {
        objects.push_back(std::make_unique<DynamicObject>());
        DynamicObject* o = objects.back().get();
        o->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        o->position = at;
        o->radius = radius;
        o->region = in;
        return o;
    }
    // A view saved with this zoom that follows the object.
    static void Saved(float zoom, WorldObject* follow = nullptr)
    {
        // The live zoom and followed object are overwritten, not just saved, so a test that needs
        // another current zoom must set it after this call. A push is skipped if the newest view
        // already follows the same object; a null follow does not count as the same.
        tacops_zoom = zoom;
        tacops_follow_object = follow;
        TacopsPushView();
    }
    // Zooms from the newest saved view to the oldest, the order in which popping meets them.
    static std::vector<float> HistoryZooms()
    {
        std::vector<float> out;
        for (const TacopsViewState* s = tacops_view_history; s; s = s->next) out.push_back(s->zoom);
        return out;
    }

    std::vector<int> held;
    std::vector<std::unique_ptr<DynamicObject>> objects;
    Region space, surface, elsewhere;
};

// Distances are squared pixels, and the limit of 100 is exclusive: ten pixels straight to the side
// is already out, while 9 and 4 give 81 + 16 = 97 and are in. The result is the index of the
// nearest mark, but the count and the box take in every mark within reach.
TEST_F(TacopsTest, PickTakesTheNearestMarkWithinTenPixels)
{
    tacops_mouse.x = 100;
    tacops_mouse.y = 100;
    TacopsAddMark(110, 100, 0, 0, 4, 5000, 0, 0);       // d = 100: out of reach
    TacopsAddMark(91, 96, 0, 0, 4, 1000, 2000, 300);    // d = 97
    TacopsAddMark(103, 104, 0, 0, 4, -1000, 0, 0);      // d = 25
    TacopsAddMark(96, 97, 0, 0, 4, 0, 0, 0);            // d = 25, added later
    Vector3d low(7, 7, 7), high(7, 7, 7);
    int count = -1;
    EXPECT_EQ(TacopsPick(low, high, count), 2) << "the first of two equal distances";
    EXPECT_EQ(count, 3);
    EXPECT_EQ(tacops_marks[0].picked, 0);
    EXPECT_EQ(tacops_marks[1].picked, 1);
    // The box spans the three picked marks with 1600 added on each side. In x they run from -1000
    // to 1000, giving -2600 and 2600; in y from 0 to 2000, giving -1600 and 3600; in z from 0 to
    // 300, giving -1600 and 1900.
    EXPECT_EQ(low.x, -2600.0);
    EXPECT_EQ(low.y, -1600.0);
    EXPECT_EQ(low.z, -1600.0);
    EXPECT_EQ(high.x, 2600.0);
    EXPECT_EQ(high.y, 3600.0);
    EXPECT_EQ(high.z, 1900.0);

    // Nothing in reach: -1, no count and the caller's corners as they were.
    tacops_mouse.x = 400;
    low = high = Vector3d(7, 7, 7);
    EXPECT_EQ(TacopsPick(low, high, count), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(low.x, 7.0);
    EXPECT_EQ(high.z, 7.0);
    EXPECT_EQ(tacops_marks[1].picked, 0) << "every flag is rewritten";
}

// Both marks are 5 pixels from the cursor, a squared distance of 25, so reach alone would accept
// both. The map mode still refuses the zone mark and picks the contact behind it in the list.
TEST_F(TacopsTest, PlanetMapTakesZoneMarksOnlyUnderTheCursor)
{
    DynamicObject* ship = Object(Vector3d(10, 20, 30), 50.0f);
    contact_list[0].object = ship;
    contact_count = 1;
    tacops_view_mode = TACOPS_MAP;
    tacops_mouse.x = 100;
    tacops_mouse.y = 100;
    TacopsAddMark(105, 100, 3, 0, 3, 0, 0, 0);
    TacopsAddMark(105, 100, 0, 0, 0, 0, 0, 0);
    Vector3d low, high;
    int count = 0;
    EXPECT_EQ(TacopsPick(low, high, count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(tacops_marks[0].picked, 0);
    // The object is at x 10 with radius 50, so the low corner is 10 - 50 = -40; in z the high
    // corner is 30 + 50 = 80.
    EXPECT_EQ(low.x, -40.0) << "a contact's reach is its object's radius around the object";
    EXPECT_EQ(high.z, 80.0);

    // In the zone view the zone mark counts.
    tacops_view_mode = TACOPS_ZONE;
    // With both accepted at equal distance the earlier mark wins, so the index moves from 1 to 0.
    EXPECT_EQ(TacopsPick(low, high, count), 0);
    EXPECT_EQ(count, 2);
}

// Adding to a full table returns null and leaves the count alone, so a caller must check the
// result before writing to the mark.
TEST_F(TacopsTest, TheTableHoldsTwoThousandAndFortyEightMarks)
{
    for (int i = 0; i < TACOPS_MARK_CAPACITY; ++i) ASSERT_NE(TacopsAddMark(i, 0, 0, 0, 4, 0, 0, 0), nullptr);
    EXPECT_EQ(TacopsAddMark(1, 1, 0, 0, 4, 0, 0, 0), nullptr);
    EXPECT_EQ(tacops_mark_count, TACOPS_MARK_CAPACITY);
}

// A contact mark is tied to its object when it is added, not looked up by list index when picked.
// Between drawing and picking the list may be rebuilt, and an index would then lead to a different
// object.
TEST_F(TacopsTest, AContactMarkKeepsItsObjectWhenTheListChanges)
{
    DynamicObject* drawn = Object(Vector3d(1000, 0, 0), 10.0f);
    DynamicObject* other = Object(Vector3d(-5000, 0, 0), 10.0f);
    contact_list[0].object = drawn;
    contact_count = 1;
    TacopsAddMark(0, 0, 0, 0, 0, 0, 0, 0);
    // A key handler rebuilt the list: entry 0 is another object now, and the old count is gone.
    contact_list[0].object = other;
    contact_count = 0;
    Vector3d low, high;
    int count = 0;
    ASSERT_EQ(TacopsPick(low, high, count), 0);
    // 1000 - 10 = 990 comes from the drawn object; reading entry 0 again would have given -5000 -
    // 10 = -5010.
    EXPECT_EQ(low.x, 990.0) << "the box is around the object the mark was drawn for";

    TacopsForgetObject(drawn);
    EXPECT_EQ(TacopsPick(low, high, count), -1) << "a mark of an object that left picks nothing";
    EXPECT_EQ(count, 0);
}

// The leaving object is in the newest, the middle and the oldest saved view, so unlinking is
// tested at the head, inside and at the tail of the list. No two neighbouring views follow the
// same object, because the second push would be skipped and the depth would not reach 5.
TEST_F(TacopsTest, ForgettingAnObjectDropsEveryReferenceToIt)
{
    DynamicObject* leaving = Object(Vector3d(), 10.0f);
    DynamicObject* staying = Object(Vector3d(), 10.0f);
    Saved(10.0f, leaving);
    Saved(20.0f, staying);
    Saved(30.0f, leaving);
    Saved(40.0f, nullptr);
    Saved(50.0f, leaving);
    ASSERT_EQ(tacops_history_depth(), 5);
    commanded_object = leaving;
    tacops_follow_object = leaving;
    TacopsForgetObject(leaving);
    EXPECT_EQ(commanded_object, nullptr);
    EXPECT_EQ(tacops_follow_object, nullptr);
    EXPECT_EQ(HistoryZooms(), (std::vector<float>{40.0f, 20.0f}));

    // Forgetting an object must clear the command only if that very object holds it.
    commanded_object = staying;
    TacopsForgetObject(leaving);
    EXPECT_EQ(commanded_object, staying);
}

// In space the zoom never changes the mode in these cases. On a surface 204800 turns the close
// view into the zone view, while 204801 leaves it close, and 25601 leaves the zone view as it is.
// Ending in the zone view also turns the camera to look down, even if the mode was already that
// one.
TEST_F(TacopsTest, SetZoomDerivesTheModeOutsideSpace)
{
    struct Case {
        int mode;
        float zoom;
        int expected;
    };
    const Case cases[] = {
        {TACOPS_SPACE, 1000.0f, TACOPS_SPACE},  {TACOPS_SPACE, 300000.0f, TACOPS_SPACE},
        {TACOPS_CLOSE, 204800.0f, TACOPS_ZONE}, {TACOPS_CLOSE, 25600.0f, TACOPS_CLOSE},
        {TACOPS_CLOSE, 204801.0f, TACOPS_CLOSE}, {TACOPS_ZONE, 25601.0f, TACOPS_ZONE},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty history, so a depth of 1 counts only the push made by
        // this zoom change.
        TacopsClearHistory();
        tacops_view_mode = c.mode;
        chase_angles.pitch = 0;
        TacopsSetZoom(c.zoom);
        EXPECT_EQ(tacops_view_mode, c.expected) << c.mode << " " << c.zoom;
        EXPECT_EQ(tacops_zoom, c.zoom);
        EXPECT_EQ(tacops_history_depth(), 1) << "the view before is saved";
        EXPECT_EQ(chase_angles.pitch, c.expected == TACOPS_ZONE ? TACOPS_LOOK_DOWN : 0);
    }
}

// Popping discards saved views until one has a larger zoom than the current one. From 250 it
// passes 100 and 200 and restores 5000; the 300 below it stays saved, although it would also have
// been larger.
TEST_F(TacopsTest, PopRestoresViewsUntilTheZoomGrows)
{
    Saved(300.0f);
    Saved(5000.0f);
    Saved(200.0f);
    Saved(100.0f);
    tacops_zoom = 250.0f;
    TacopsPopView();
    EXPECT_EQ(tacops_zoom, 5000.0f);
    EXPECT_EQ(HistoryZooms(), (std::vector<float>{300.0f}));

    // Pushing while the newest view follows the same object saves nothing.
    DynamicObject* followed = Object(Vector3d(), 1.0f);
    Saved(10.0f, followed);
    Saved(20.0f, followed);
    EXPECT_EQ(HistoryZooms(), (std::vector<float>{10.0f, 300.0f}));
}

TEST_F(TacopsTest, ZoomStepsInAndOut)
{
    // In: towards the cursor at half the zoom, the view saved; at the smallest zoom only the snap.
    tacops_zoom = 1000.0f;
    tacops_camera = Vector3d(0, 0, 77.3);
    tacops_cursor_world = Vector3d(500, 600, 9999);
    TacopsZoomIn();
    EXPECT_EQ(tacops_zoom, 500.0f);
    EXPECT_EQ(tacops_camera.x, 500.0);
    // The height passes through a float on the way, so the expected value is the rounded 77.3f and
    // not the double 77.3.
    EXPECT_EQ(tacops_camera.z, double(77.3f)) << "the height is kept";
    EXPECT_EQ(tacops_history_depth(), 1);
    TacopsClearHistory();
    // At 1.5 a further halving is refused, and 1.2 is raised to 1.5. Neither saves a view, so
    // repeated presses at the limit do not fill the history.
    for (const float z : {1.5f, 1.2f}) {
        tacops_zoom = z;
        TacopsZoomIn();
        EXPECT_EQ(tacops_zoom, 1.5f);
        EXPECT_EQ(tacops_history_depth(), 0);
    }

    // Out: a saved view first, else double; at the largest zoom the view is reset instead.
    tacops_zoom = 100.0f;
    TacopsZoomOut();
    EXPECT_EQ(tacops_zoom, 200.0f);
    // A saved view of 64 is waiting here. If the limit were checked after the history, the zoom
    // would come back as 64 instead of staying at the maximum.
    Saved(64.0f);
    tacops_zoom = TACOPS_ZOOM_MAX;
    tacops_camera = Vector3d(1, 2, 3);
    TacopsZoomOut();
    EXPECT_EQ(tacops_history_depth(), 0) << "the history is cleared, not popped";
    EXPECT_EQ(tacops_zoom, TACOPS_ZOOM_MAX);
    EXPECT_EQ(tacops_camera.x, 0.0);
    EXPECT_EQ(view_mode, VIEW_FLEET_COMMAND);
}

// In space the view opens on the region's origin at the largest zoom and follows nothing, whatever
// the player's position. On a planet surface it follows the player, with a zoom of 4 * 12 = 48.
TEST_F(TacopsTest, TaclinkOpensOnThePlayersRegion)
{
    ShipRecord player;
    player.region = &space;
    player.position = Vector3d(100, 200, 300);
    player.radius = 12.0f;
    player_object = &player;
    tacops_camera = Vector3d(5, 5, 5);
    tacops_zoom = 10.0f;
    TacopsTaclinkLocal();
    EXPECT_EQ(command_view_region, &space);
    EXPECT_EQ(view_mode, VIEW_FLEET_COMMAND);
    EXPECT_EQ(tacops_camera.x, 0.0);
    EXPECT_EQ(tacops_camera.z, 0.0);
    EXPECT_EQ(tacops_zoom, TACOPS_ZOOM_MAX);
    EXPECT_EQ(tacops_follow_object, nullptr);
    EXPECT_EQ(chase_angles.pitch, TACOPS_LOOK_DOWN);
    EXPECT_EQ(std::string(tacops_status_text), "TACOPS_TACLINK_LOCAL");

    // On a planet the camera follows the player at four times its radius.
    surface.planet_surface = 1;
    player.region = &surface;
    // Cleared so that the second opening has to set the region itself.
    command_view_region = nullptr;
    TacopsTaclinkLocal();
    EXPECT_EQ(command_view_region, &surface);
    EXPECT_EQ(tacops_follow_object, &player);
    EXPECT_EQ(tacops_zoom, 48.0f);
    // The player is a local variable and is gone before TearDown runs, so the global pointer is
    // dropped here.
    player_object = nullptr;
}

TEST_F(TacopsTest, OpeningByNameLeavesTheCallersTextAlone)
{
    // A literal is read-only: the dashes must be dropped from a copy.
    EXPECT_FALSE(TacopsOpenRegionByName("No-Such-Region"));
    // A name that matches no region returns false and selects nothing.
    EXPECT_EQ(command_view_region, nullptr);
}

// Each value is first moved off its start value, so a reset that skipped one would show. Saving
// the view also sets the live zoom to 10.
TEST_F(TacopsTest, ResetAllRestoresTheStartValues)
{
    tacops_display_flags = 0;
    tacops_object_filter = 1;
    tacops_first_use = 1;
    craft_select_limit = 3;
    tacops_ots_slot = 4;
    tacops_zoom = 5.0f;
    Saved(10.0f);
    TacopsResetAll();
    EXPECT_EQ(tacops_display_flags, 0x7F);
    EXPECT_EQ(tacops_object_filter, 0x7F7FFD);
    EXPECT_EQ(tacops_first_use, 0);
    EXPECT_EQ(craft_select_limit, 64);
    EXPECT_EQ(tacops_ots_slot, -1);
    EXPECT_EQ(tacops_zoom, TACOPS_ZOOM_MAX);
    EXPECT_EQ(tacops_history_depth(), 0);
}

// The frame over a space region the player is in.
class TacopsFrameTest : public TacopsTest {
  protected:
    // The base set-up must come first, because its reset clears the player and the viewed region
    // that are assigned here. The view is reset once the region is known.
    void SetUp() override
    {
        TacopsTest::SetUp();
        player.region = &space;
        player_object = &player;
        command_view_region = &space;
        TacopsResetView(1);
        drawn_texts().clear();
        // The lambda captures nothing, so it cannot reach the fixture; the texts go into a static
        // list instead, which outlives a test and is therefore emptied at both ends.
        text_observer = [](const char* text, int, int, int, int, std::uint32_t, int) { drawn_texts().push_back(text); };
    }
    void TearDown() override
    {
        text_observer = nullptr;
        drawn_texts().clear();
        player_object = nullptr;
        TacopsTest::TearDown();
    }
    static std::vector<std::string>& drawn_texts()
    {
        static std::vector<std::string> texts;
        return texts;
    }
    // The panels drew the bar's first button.
    static bool PanelsDrawn()
    {
        for (const std::string& t : drawn_texts())
            if (t == "MENU") return true;
        return false;
    }
    ShipRecord player;
};

// The frame's argument is the elapsed time in milliseconds. 20 ms of Page Up add a tenth, 1000 to
// 1100, and 500 ms of End halve that to 550. From 2 the same key stops at the minimum.
TEST_F(TacopsFrameTest, HeldKeysZoomWithinTheLimits)
{
    enum { U_PAGE_UP = 75, U_END = 77 };
    tacops_zoom = 1000.0f;
    Press(U_PAGE_UP);
    TacopsFrame(20);
    EXPECT_FLOAT_EQ(tacops_zoom, 1100.0f);
    platform_test_key(U_PAGE_UP, false);
    Press(U_END);
    TacopsFrame(500);
    EXPECT_FLOAT_EQ(tacops_zoom, 550.0f);
    tacops_zoom = 2.0f;
    TacopsFrame(500);
    EXPECT_EQ(tacops_zoom, TACOPS_ZOOM_MIN);
    platform_test_key(U_END, false);

    // The close view of a surface never shows more than 25600 across.
    tacops_view_mode = TACOPS_CLOSE;
    tacops_zoom = 30000.0f;
    // No key is down any more, so the cap of 25600 is applied by the frame itself and not only
    // while zooming.
    TacopsFrame(20);
    EXPECT_EQ(tacops_zoom, 25600.0f);
}

TEST_F(TacopsFrameTest, ShiftAndAnArrowSlideTheCameraAboutAScreenASecond)
{
    enum { U_LEFT_SHIFT = 225, U_RIGHT = 79 };
    tacops_zoom = 1000.0f;
    Press(U_LEFT_SHIFT);
    Press(U_RIGHT);
    TacopsFrame(20);
    // The length equals the distance moved only because the camera starts at the origin. The
    // expected slide is 1000 * 0.02 * 0.96 = 19.2.
    const double moved = tacops_camera.Length();
    EXPECT_NEAR(moved, 1000.0 * 0.02 * 0.96, 1.0) << "a fiftieth of a second at the zoom distance";
    EXPECT_NEAR(tacops_camera.z, 0.0, 1e-6) << "looking straight down the slide stays level";
    EXPECT_EQ(tacops_zoom, 1000.0f);
}

// With yaw, pitch and roll all set, the camera point must still land on the view axis, at x and y
// 0 and a depth equal to the zoom. The point is taken relative to the render origin before it is
// rotated, as the transform expects. The tolerance of 20 is half a percent of 4000.
TEST_F(TacopsFrameTest, TheCameraPointLiesStraightAheadAtTheZoom)
{
    tacops_camera = Vector3d(1.0e6, -2.0e6, 5000.0);
    tacops_zoom = 4000.0f;
    chase_angles.yaw = 0x12345678;
    chase_angles.pitch = -0x20000000;
    chase_angles.roll = 0x1000000;
    TacopsFrame(20);
    EXPECT_EQ(render_origin.x, 1.0e6) << "the render origin jumped to the camera";
    const Vector3d seen =
        camera_transform.RotateVector(tacops_camera.Minus(render_origin)).Plus(camera_transform.translation);
    // The angle tables are coarse: the rotation is orthonormal to a fraction of a percent.
    EXPECT_NEAR(seen.x, 0.0, 20.0);
    EXPECT_NEAR(seen.y, 0.0, 20.0);
    EXPECT_NEAR(seen.z, 4000.0, 20.0);
}

// Rings -n to n give 2n + 1 lines in each of two directions: n = 6 makes 26 lines, n = 0 makes 2
// and n = 32 makes 130.
TEST_F(TacopsFrameTest, TheGridGrowsRingByRing)
{
    struct Case {
        unsigned anim_before;
        int lines;
    };
    // The frame adds its 20 ms first: 100 ms shows rings -6..6, 20 ms the centre lines, 2000 ms all 65.
    for (const Case c : {Case{80, 26}, Case{0, 2}, Case{1980, 130}}) {
        tacops_anim_ms = c.anim_before;
        TacopsFrame(20);
        EXPECT_EQ(tacops_grid_lines, c.lines) << c.anim_before;
    }
    tacops_anim_ms = 80;
    // The same 100 ms gave 26 lines above, so 0 can only come from the cleared flag.
    tacops_display_flags &= ~0x10;
    TacopsFrame(20);
    EXPECT_EQ(tacops_grid_lines, 0) << "the grid flag is off";
}

// A region stays in view only while something justifies it, such as the player, a probe or a view
// order. Otherwise the frame switches to the player's region, drops the commanded object,
// recentres the camera and draws static in place of the map and panels.
TEST_F(TacopsFrameTest, ARegionNoLongerInViewFallsBackToThePlayers)
{
    elsewhere.planet_surface = 1;
    command_view_region = &elsewhere;
    tacops_camera = Vector3d(9, 9, 9);
    commanded_object = &player;
    screen_width = 64;
    screen_height = 48;
    // Drawing the static consumes game random numbers, so a rising draw counter shows that it was
    // drawn.
    const std::uint64_t draws = game_rand_draws();
    TacopsFrame(20);
    EXPECT_EQ(command_view_region, &space);
    EXPECT_EQ(commanded_object, nullptr);
    EXPECT_EQ(tacops_camera.x, 0.0);
    EXPECT_GT(game_rand_draws(), draws) << "the screen of static";
    EXPECT_EQ(tacops_drawn_region, nullptr) << "nothing of the map this frame";
    EXPECT_FALSE(PanelsDrawn());

    // A probe in the region, or the view-region order, keeps it.
    for (int way = 0; way < 2; ++way) {
        command_view_region = &elsewhere;
        DynamicObject* probe = Object(Vector3d(), 1.0f, &elsewhere);
        // The probe sits in slot 3, so a search that stopped at the first slot would miss it.
        if (way == 0) fleet_records[FLEET_CAPITAL_SHIP].probe_slots[3].probe = probe;
        else view_order_region = &elsewhere;
        TacopsFrame(20);
        EXPECT_EQ(command_view_region, &elsewhere) << way;
        EXPECT_EQ(tacops_drawn_region, &elsewhere);
        // The fleet records are global and the fixture's reset does not touch them. Left set, the
        // slot would keep the region in view during the second pass and point at a destroyed
        // object after the test.
        fleet_records[FLEET_CAPITAL_SHIP].probe_slots[3].probe = nullptr;
        view_order_region = nullptr;
    }
}

// The frame normally adds its 20 ms to the animation clock, so an unchanged 1000 shows that the
// map's animation is paused while this screen is open.
TEST_F(TacopsFrameTest, ThePersonnelScreenHidesTheMap)
{
    personnel_screen_open = 1;
    tacops_anim_ms = 1000;
    tacops_mark_count = 5;
    TacopsFrame(20);
    EXPECT_EQ(tacops_grid_lines, 0);
    EXPECT_EQ(tacops_anim_ms, 1000u);
    EXPECT_EQ(tacops_mark_count, 5) << "no markers drawn";
    EXPECT_FALSE(PanelsDrawn());
}

} // namespace
