// The start menu: its hot spots, keys and mouse, the rebuild at a new screen size, and its frames on the
// OpenGL device against reference pictures.
#include "game/start_menu.h"
#include "core/frame_state.h"

#include "commands/keyboard.h"
#include "core/game_config.h"
#include "game/game_main.h"
#include "game/process_start.h"
#include "core/start_switches.h"
#include "game/window_proc.h"
#include "effects/palette.h"
#include "gfx/texture_files.h"
#include "hud/g2d.h"
#include "hud/view_state.h"
#include "platform/render/render_device_factory.h"
#include "platform/window.h"
#include "support/reference_image.h"
#include "tools/content/menu_picture.h"
#include "world/fleet_records.h"
#include "gfx/gfx_device.h"

#include <cstring>

namespace {

// A message of the tests' own: the screen becomes 1024 x 768 and Q is pushed.
constexpr unsigned kResizeMessage = 0x0400;

// The game's window procedure, with the tests' message. The window's end is left out: the game's
// procedure would shut the graphics down and post the quit.
WindowResult test_window_proc(PlatformWindow* window, unsigned message, WindowParam wparam, WindowLParam lparam)
{
    if (message == kResizeMessage) {
        screen_width = 1024;
        screen_height = 768;
        push_key(16);
        return 0;
    }
    if (message == WM_DESTROY) return 0;
    return window_proc(window, message, wparam, lparam);
}

// The menu over the demo picture ("mmenu.tga" in RESLIB2.RES), on the recording device or on OpenGL.
class StartMenu : public TextureFilesTest {
  protected:
    void SetUp() override
    {
        TextureFilesTest::SetUp();
        game_config_build();
        std::vector<std::uint32_t> argb;
        draw_menu_picture(640, 480, argb);
        picture("two/mmenu.tga", 640, 480, argb);
        mouse_x = mouse_y = -1;
        mouse_buttons = 0;
        keyboard_open();
        clear_window_close_request();
        start_menu_used = 0;
    }
    void TearDown() override
    {
        g2d_free();
        screen_batches_reset();
        keyboard_open();
        if (main_window) platform_window_destroy(main_window);
        main_window = nullptr;
        clear_window_close_request();
        TextureFilesTest::TearDown();
    }

    // The device and the screen at width x height; with `window`, a window whose messages the tests
    // post; with `gl`, the OpenGL device.
    void start(int width, int height, bool window, bool gl = false)
    {
        if (window) {
            ASSERT_TRUE(platform_video_init());
            display_mode = 2;
            ASSERT_NE(platform_window_create("menu", 2, 0, 0, width, height, test_window_proc), nullptr);
        }
        if (gl) render_device_factory = platform_create_render_device;
        open(width, height);
        ASSERT_NE(gfx_device->render(), nullptr);
        screen_width = width;
        screen_height = height;
        palette_load(nullptr, 0);
        screen_batches_reset();
        reset_clip_window();
    }

    int menu_picture()
    {
        return gfx_device->LoadTexture("mmenu.tga", 0, kTexOffscreenSurface, screen_width, screen_height);
    }

    void post(unsigned message, WindowParam wparam = 0, WindowLParam lparam = 0)
    {
        platform_post_message({main_window, message, wparam, lparam});
    }
    // The mouse at (x, y) with these MK_ buttons held.
    void mouse(unsigned message, unsigned buttons, int x, int y)
    {
        post(message, buttons, WindowLParam(y) << 16 | WindowLParam(x));
    }

    int frames() { return int(static_cast<RecordingDevice*>(gfx_device->render())->LogLines("BeginScene").size()); }

    // The back buffer as B, G, R, A bytes, rows top down.
    std::vector<std::uint8_t> back_buffer()
    {
        RenderDevice& r = *gfx_device->render();
        SurfaceHandle bb;
        EXPECT_EQ(r.GetBackBuffer(&bb), kRenderOk);
        std::vector<std::uint8_t> out(std::size_t(screen_width) * std::size_t(screen_height) * 4);
        LockedRect lr;
        EXPECT_EQ(r.LockRect(bb, nullptr, &lr, kLockReadOnly), kRenderOk);
        for (int y = 0; y < screen_height; ++y)
            std::memcpy(&out[std::size_t(y) * std::size_t(screen_width) * 4],
                        static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch, std::size_t(screen_width) * 4);
        r.UnlockRect(bb);
        r.Release(bb);
        return out;
    }
};

TEST(HotSpots, ScaledToTheScreenWithInclusiveBounds)
{
    struct Case {
        int width, height, x, y, code;
    } cases[] = {
        {640, 480, 132, 460, 23},
        {640, 480, 244, 472, 23},
        {640, 480, 131, 466, 0},
        {640, 480, 245, 466, 0},
        {640, 480, 200, 459, 0},
        {640, 480, 200, 473, 0},
        {640, 480, 511, 460, 24},
        {640, 480, 573, 472, 24},
        {640, 480, 624, 472, 16},
        {640, 480, 590, 466, 0},
        {640, 480, 330, 460, 46},
        {640, 480, 420, 472, 46},
        {640, 480, 329, 466, 0},
        {640, 480, 421, 466, 0},
        {640, 480, 16, 460, 49},
        {640, 480, 120, 472, 49},
        {640, 480, 15, 466, 0},
        {640, 480, 125, 466, 0},
        {640, 480, 430, 460, 19},
        {640, 480, 500, 472, 19},
        {640, 480, 429, 466, 0},
        {640, 480, 501, 466, 0},
        {640, 480, -1, -1, 0},
        // 1024 x 768: the bounds are the integer parts of the scaled values.
        {1024, 768, 211, 736, 23},
        {1024, 768, 390, 755, 23},
        {1024, 768, 210, 740, 0},
        {1024, 768, 391, 740, 0},
        {1024, 768, 300, 756, 0},
        {1024, 768, 945, 736, 16},
        {1024, 768, 998, 755, 16},
        {1024, 768, 999, 740, 0},
        {1024, 768, 244, 472, 0}, // where the spot lies on the smaller screen
    };
    for (const Case& c : cases) {
        screen_width = c.width;
        screen_height = c.height;
        int code = 0;
        for (const HotSpot& spot : start_menu_hot_spots)
            if (int hit = hot_spot_hit(spot, c.x, c.y)) code = hit;
        EXPECT_EQ(code, c.code) << c.width << "x" << c.height << " at " << c.x << ", " << c.y;
    }
    // The unused entries never answer, not even at their own corner.
    screen_width = 640;
    screen_height = 480;
    EXPECT_EQ(hot_spot_hit(start_menu_hot_spots[6], 0, 0), 0);
}

TEST_F(StartMenu, KeysDecideTheResult)
{
    start(640, 480, false);
    int texture = menu_picture();
    ASSERT_GE(texture, 0);
    struct Case {
        std::vector<int> keys;
        int result, frames;
    } cases[] = {
        {{23}, 5, 1},
        {{123}, 5, 1}, // I, also with Shift
        {{46}, 6, 1},
        {{146}, 6, 1}, // C, also with Shift
        {{49}, 7, 1},  // N: the new-career screen
        {{19}, 8, 1},  // R: the restore screen
        {{16}, 1, 2},
        {{116}, 1, 2},
        {{416}, 1, 2},
        {{1}, 1, 2},             // Q or Esc: one more frame under the veil
        // O runs the configuration screen, which needs the game's pictures: headless_config_screen.
        {{30, 57, 2, 23}, 5, 4}, // other keys are passed over, one per frame
    };
    for (const Case& c : cases) {
        keyboard_open();
        start_menu_used = 0;
        return_screen = 0;
        for (int k : c.keys) push_key(k);
        static_cast<RecordingDevice*>(gfx_device->render())->ClearLog();
        EXPECT_EQ(main_menu_loop(texture), c.result) << c.keys.back();
        EXPECT_EQ(frames(), c.frames) << c.keys.back();
        EXPECT_EQ(start_menu_used, 1);
        EXPECT_EQ(return_screen, 20);
        EXPECT_EQ(key_ring.count, 0);
    }
    gfx_device->ReleaseTexture(texture);
}

TEST_F(StartMenu, TheLeftButtonOverASpotChooses)
{
    start(640, 480, true);
    int texture = menu_picture();

    mouse(WM_LBUTTONDOWN, MK_LBUTTON, 150, 466); // on INSTANT ACTION
    EXPECT_EQ(main_menu_loop(texture), 5);
    mouse(WM_LBUTTONDOWN, MK_LBUTTON, 600, 466); // on QUIT
    EXPECT_EQ(main_menu_loop(texture), 1);

    // Over a spot without the left button, or with the button away from every spot, the keys decide.
    mouse(WM_MOUSEMOVE, 0, 150, 466);
    push_key(16);
    EXPECT_EQ(main_menu_loop(texture), 1);
    mouse(WM_RBUTTONDOWN, MK_RBUTTON, 150, 466);
    push_key(16);
    EXPECT_EQ(main_menu_loop(texture), 1);
    mouse(WM_LBUTTONDOWN, MK_LBUTTON, 300, 300);
    push_key(23);
    EXPECT_EQ(main_menu_loop(texture), 5);
    gfx_device->ReleaseTexture(texture);
}

TEST_F(StartMenu, ANewScreenSizeBuildsTheMenuAgain)
{
    start(640, 480, true);
    auto& recorder = *static_cast<RecordingDevice*>(gfx_device->render());
    int textures = gfx_device->GetTextureCount();
    recorder.ClearLog();
    post(kResizeMessage);
    EXPECT_EQ(main_menu(), 1);
    // The picture made at each size, and released each time.
    auto surfaces = recorder.LogLines("CreateOffscreenPlainSurface");
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_EQ(surfaces[0].rfind("CreateOffscreenPlainSurface(640, 480,", 0), 0u) << surfaces[0];
    EXPECT_EQ(surfaces[1].rfind("CreateOffscreenPlainSurface(1024, 768,", 0), 0u) << surfaces[1];
    EXPECT_EQ(gfx_device->GetTextureCount(), textures);
}

TEST_F(StartMenu, AStartKeepsThePlayersCraftAndAppliesTheViewAgain)
{
    start(640, 480, false);
    ShipRecord* craft = &fleet_records[0];
    player_object = craft;
    applied_view_mode = 5;
    push_key(23);
    EXPECT_EQ(main_menu(), 5);
    EXPECT_EQ(player_object, craft);
    EXPECT_EQ(applied_view_mode, -1);
    EXPECT_EQ(start_menu_used, 1);
    player_object = nullptr;
}

TEST_F(StartMenu, ClosingTheWindowQuits)
{
    start(640, 480, true);
    post(WM_CLOSE);
    EXPECT_EQ(main_menu(), 1);
    EXPECT_EQ(start_menu_used, 0); // no choice was made
}

// Frames of the menu on the OpenGL device: the picture, the version text at the bottom right and the
// highlight of the spot under the mouse; the veil with its text when the menu is left for the options.
struct MenuFrame {
    const char* name;
    int width, height, mouse_x, mouse_y;
    std::uint32_t veil;
    const char* text;
    int result;
};

void PrintTo(const MenuFrame& f, std::ostream* out)
{
    *out << f.name;
}

class StartMenuFrames : public StartMenu, public ::testing::WithParamInterface<MenuFrame> {};

TEST_P(StartMenuFrames, MatchTheReference)
{
    const MenuFrame& f = GetParam();
    start(f.width, f.height, false, true);
    int texture = menu_picture();
    ASSERT_GE(texture, 0);
    mouse_x = f.mouse_x;
    mouse_y = f.mouse_y;
    EXPECT_EQ(main_menu_draw(texture, f.veil, f.text), f.result);
    EXPECT_EQ(gfx_device->GetLastErrorText(), nullptr);
    auto pixels = back_buffer();
    auto result = compare_test_reference("game", f.name, pixels.data(), f.width, f.height, 8, 200);
    EXPECT_TRUE(result.ok) << result.message;
    gfx_device->ReleaseTexture(texture);
    free_bitmap_texture_cache();
}

INSTANTIATE_TEST_SUITE_P(Menu, StartMenuFrames,
                         ::testing::Values(MenuFrame{"start_menu_640x480", 640, 480, 150, 466, 0, nullptr, 23},
                                           MenuFrame{"start_menu_1024x768", 1024, 768, 950, 745, 0, nullptr, 16},
                                           MenuFrame{"start_menu_please_wait", 640, 480, 150, 466, start_menu_veil,
                                                     "PLEASE WAIT...", -1}),
                         [](const ::testing::TestParamInfo<MenuFrame>& info) { return std::string(info.param.name); });

} // namespace
