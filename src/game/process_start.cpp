#include "game/process_start.h"

#include "audio/cutscene.h"
#include "core/debug_log.h"
#include "core/game_config.h"
#include "game/graphics_kernel.h"
#include "game/game_main.h"
#include "game/game_update.h"
#include "core/start_switches.h"
#include "game/test_hooks.h"
#include "game/window_proc.h"
#include "hud/g2d.h"
#include "hud/camera.h"
#include "gfx/gfx_device.h"
#include "audio/sound_system.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

std::uint32_t last_flip_time = 0;
int flips_skipped = 0, flips_done = 0;

const char* const product_title = "ORVAX";
const char* const build_date_text = "Feb 18 2005";

namespace {


// Base names of the two logo videos under gfx\avi.
const char* const logo_videos[2] = {"logo1", "logo2"};

void set_centres()
{
    screen_centre_x = screen_half_width = screen_width / 2;
    screen_centre_y = screen_half_height = screen_height / 2;
    view_centre_y = screen_height / 2;
}


int positive_number(const char* text)
{
    // The leading digits, in the "C" rules whatever the user's locale; 0 when there are none.
    long v = 0;
    while (*text == ' ') ++text;
    if (*text < '0' || *text > '9') return 0;
    for (; *text >= '0' && *text <= '9'; ++text) v = std::min(v * 10 + (*text - '0'), 1000000L);
    return int(v);
}

} // namespace

void parse_resolution(const char* text, int& width, int& height)
{
    if (!text) return;
    // A part that is not a positive number would make a window without area: it keeps the value given.
    if (int w = positive_number(text)) width = w;
    if (const char* x = std::strchr(text, 'x'))
        if (int h = positive_number(x + 1)) height = h;
}

void flip_frame()
{
    test_hooks_frame_done();
    if (!gfx_device || !main_window || !platform_window_is_active(main_window)) return;
    std::uint32_t now = platform_clock_ms();
    if (now - last_flip_time < 2) {
        ++flips_skipped;
        return;
    }
    if (virtual_screen_active) gfx_device->EndScene();
    gfx_device->Flip(virtual_screen_active ? virtual_back_buffer : -1, screen_offset_x, screen_offset_y);
    // The front end's screens run outside the game's frame, and the pause shows the frame's picture
    // again: a screenshot asked for is taken of the frame just shown.
    if (virtual_screen_active || picture_held) screenshot_save();
    if (virtual_screen_active) gfx_device->BeginScene();
    last_flip_time = now;
    ++flips_done;
}

void window_recentre(PlatformWindow* window)
{
    if (!window) return;
    int w = back_buffer_width, h = back_buffer_height;
    if (display_mode != 0) platform_window_client_size(window, w, h);
    screen_offset_x = std::max((w - 640) / 2, 0);
    screen_offset_y = std::max((h - 480) / 2, 0);
}

void WindowResize(int width, int height)
{
    width = std::max(width, 640);
    height = std::max(height, 480);
    free_bitmap_texture_cache();
    if (display_mode == 1 || display_mode == 2) {
        parse_resolution(game_config.GetString("Resolution"), width, height);
        int x = -1, y = -1;
        if (display_mode == 1) {
            int dw = 0, dh = 0;
            platform_desktop_size(main_window, dw, dh);
            if (dw > 0 && dh > 0) width = dw, height = dh;
            x = y = 0;
        }
        platform_window_set_client_rect(main_window, x, y, width, height);
        screen_width = width;
        screen_height = height;
        if (main_window) {
            int cw = 0, ch = 0;
            platform_window_client_size(main_window, cw, ch);
            if (cw > 0 && ch > 0) screen_width = cw, screen_height = ch;
        }
        set_centres();
        window_recentre(main_window);
        if (gfx_device) gfx_device->Reset();
        return;
    }
    if (window_ready != 1 || (width == screen_width && height == screen_height)) return;
    window_ready = 0;
    screen_width = back_buffer_width = width;
    screen_height = back_buffer_height = height;
    if (gfx_device) gfx_device->ReloadTextures();
    set_centres();
    window_recentre(main_window);
    platform_window_set_full_screen_size(main_window, width, height);
    if (gfx_device) {
        gfx_device->SetDisplaySettings(0, back_buffer_width, back_buffer_height, back_buffer_depth, 2, 0);
        gfx_device->Reset();
    }
    window_ready = 1;
}

void play_logo_videos()
{
    if (debug_log_rules_active() || no_logo_videos) return;
    pump_messages();
    std::error_code ec;
    std::string dir = std::filesystem::current_path(ec).string();
    for (const char* name : logo_videos) {
        std::string path = dir + "\\gfx\\avi\\" + name + ".avi";
        PlayCutscene(path.c_str(), main_window, nullptr, 1);
    }
    pump_messages();
}

namespace {
void update_sound_streams()
{
    if (sound_system) sound_system->Update();
}
} // namespace

int register_window()
{
    key_queue.clear();
    char_queue.clear();
    return platform_video_init() ? 1 : 0;
}

int WinMain(const std::vector<std::string>& args, int show_command)
{
    (void)show_command;
    // The process keeps the "C" locale: numbers in settings and data read and print the same everywhere.
    // A fatal-error file of that name is left by no part of the game; "jxFatalError.log" is kept so the
    // last fatal error can still be read.
    if (path_exists("qxFatalError.log")) path_remove("qxFatalError.log");
    parse_command_line(args);
    set_message_pump_service(update_sound_streams);
    swallow_system_keys = display_mode == 0 || display_mode == 1 ? 1 : 0;
    if (!register_window()) return -1;

    char title[256];
    std::snprintf(title, sizeof title, "%s %s(Version %s%s of %s)", product_title, "", "", version_text,
                  build_date_text);
    window_title = title;

    game_config.Read();
    int width = 640, height = 480;
    parse_resolution(game_config.GetString("Resolution"), width, height);

    int desktop_w = 0, desktop_h = 0;
    platform_desktop_size(nullptr, desktop_w, desktop_h);
    int x = std::max((desktop_w - width) / 2, 0);
    int y = std::max((desktop_h - height) / 2, 0);
    if (!platform_window_create(window_title.c_str(), display_mode, x, y, width, height, window_proc)) return -2;
    if (!main_window) return -2;
    platform_window_show(main_window);
    // The desktop's shortcuts stay away from a full-screen or borderless game.
    platform_window_grab_keyboard(main_window, swallow_system_keys != 0);

    play_logo_videos();
    pump_messages();
    for (int i = 0; i < 105; ++i) time_ms();

    window_ready = 1;
    game_main();
    window_ready = 0;

    platform_post_quit(0);
    graphics_shutdown();
    platform_window_grab_keyboard(main_window, false);
    pump_messages();
    return 0;
}
