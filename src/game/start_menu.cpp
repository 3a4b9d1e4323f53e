// The start menu shown before every game.
#include "game/start_menu.h"

#include "audio/sound.h"
#include "commands/keyboard.h"
#include "game/game_update.h"
#include "game/game_main.h"
#include "game/process_start.h"
#include "game/window_proc.h"
#include "gfx/gfx_device.h"
#include "hud/g2d.h"
#include "hud/view_state.h"
#include "screens/options_screen.h"
#include "world/fleet_records.h"

#include <chrono>
#include <cstdio>
#include <thread>

const HotSpot start_menu_hot_spots[8] = {
    {23, 132, 460, 244, 472}, // I: instant action
    {24, 511, 460, 573, 472}, // O: options
    {16, 591, 460, 624, 472}, // Q: quit
    {46, 330, 460, 420, 472}, // C: career
    {49, 16, 460, 120, 472},  // N: a new career, on the career screen of the ten profiles
    {19, 430, 460, 500, 472}, // R: restore a profile or one of its slots
};

std::uint8_t start_menu_used = 0;

namespace {

// Key codes of the menu, taken modulo 100 so that the modifiers do not matter.
constexpr int key_escape = 1;
constexpr int key_q = 16;
constexpr int key_i = 23;
constexpr int key_o = 24;
constexpr int key_c = 46;
constexpr int key_n = 49;
constexpr int key_r = 19;

constexpr std::uint32_t highlight_colour = 0x40FFCC1Du;
// The top of the strip of choices along the menu picture's foot, on the 640 x 480 menu.
constexpr int kChoicesTop = 450;

// A coordinate of the 640 x 480 menu on a screen `size` pixels across where the menu is `base`.
int scale(int value, int size, int base)
{
    return int(double(value) * double(size) / double(base));
}

// A click that picked a choice must not reach the next screen: wait until the buttons are let go (or
// the window is closed).
void wait_for_buttons_released()
{
    for (;;) {
        pump_messages();
        if (mouse_buttons == 0 || window_close_requested()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

int hot_spot_hit(const HotSpot& spot, int x, int y)
{
    int x1 = scale(spot.x1, screen_width, 640), x2 = scale(spot.x2, screen_width, 640);
    int y1 = scale(spot.y1, screen_height, 480), y2 = scale(spot.y2, screen_height, 480);
    return x1 <= x && x <= x2 && y1 <= y && y <= y2 ? spot.code : 0;
}

int main_menu_draw(int texture, std::uint32_t veil, const char* text)
{
    FrameScope scope;
    if (texture >= 0 && gfx_device)
        gfx_device->BlitTextureToBackBuffer(texture, 0, 0, 0, 0, gfx_device->GetTextureWidth(texture),
                                            gfx_device->GetTextureHeight(texture), 0);
    if (veil) {
        fill_rect(0, screen_width, 0, screen_height, veil);
    } else {
        char version[64];
        std::snprintf(version, sizeof version, "v %s%s", "", version_text);
        reset_clip_window();
        // The bottom right corner holds the QUIT choice: the version stands just above the choices' strip.
        draw_text(version, screen_width - 4, scale(kChoicesTop, screen_height, 480) - 4, 6, 0, -1, true);
    }
    if (text) {
        reset_clip_window();
        draw_text(text, screen_width / 2, screen_height / 2, 9, 1, 15, true);
    }
    int hit = -1;
    if (!veil) {
        for (const HotSpot& spot : start_menu_hot_spots) {
            if (!hot_spot_hit(spot, mouse_x, mouse_y)) continue;
            fill_bevel_box(scale(spot.x1, screen_width, 640), scale(spot.y1, screen_height, 480),
                           scale(spot.x2, screen_width, 640), scale(spot.y2, screen_height, 480), 4, highlight_colour);
            hit = spot.code;
        }
    }
    // A screenshot asked for is taken here, while the frame is still open.
    screenshot_save();
    return hit;
}

int main_menu_loop(int texture)
{
    set_cursor_visible(1);
    const int width = screen_width, height = screen_height;
    mouse_buttons = 0;
    return_screen = SCREEN_FLIGHT;
    if (gfx_device) gfx_device->Clear(7);
    for (;;) {
        pump_messages();
        // Closing the window quits as Q does, so the shutdown runs in order.
        if (window_close_requested()) return 1;
        if (gfx_device) gfx_device->Clear(1);
        music_update();
        if (screen_width != width || screen_height != height) return 3;

        int hit = main_menu_draw(texture, 0, nullptr);
        int code = (mouse_buttons & 1) && hit >= 0 ? hit : next_key();
        if (code == 0) continue;
        start_menu_used = 1;
        switch (code % 100) {
        case key_escape:
        case key_q:
            main_menu_draw(texture, start_menu_veil, nullptr);
            return 1;
        case key_i:
            return 5;
        case key_c:
            return 6;
        case key_n:
            return 7;
        case key_r:
            return 8;
        case key_o:
            main_menu_draw(texture, start_menu_veil, "PLEASE WAIT...");
            wait_for_buttons_released();
            options_screen(1);
            return 3;
        default:
            break;
        }
    }
}

int main_menu()
{
    ShipRecord* remembered = player_object;
    player_object = nullptr;
    int result;
    do {
        // The picture scaled to the screen, made again for every build of the menu.
        int texture = gfx_device
                          ? gfx_device->LoadTexture("mmenu.tga", 0, kTexOffscreenSurface, screen_width, screen_height)
                          : -1;
        result = main_menu_loop(texture);
        wait_for_buttons_released();
        if (texture >= 0) gfx_device->ReleaseTexture(texture);
        free_bitmap_texture_cache();
        clear_frame();
    } while (result == 3);
    if (!player_object) player_object = remembered;
    applied_view_mode = -1;
    return result;
}
