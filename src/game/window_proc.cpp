/*
 * Turns the main window's messages into shared input state (key ring, character queue, Shift and
 * Alt, mouse) and passes resize, focus and shutdown on to the graphics device. window_proc sorts
 * the messages and hands key presses and mouse events to the helpers above it. One key press can
 * fill both queues, so suppress_char, set while the key is handled, makes the WM_CHAR that follows
 * drop its character. Closing is first a request; the graphics shut down at WM_DESTROY.
 */
#include "game/window_proc.h"

#include "game/graphics_kernel.h"
#include "game/game_main.h"
#include "game/process_start.h"
#include "core/start_switches.h"
#include "gfx/gfx_device.h"
#include "terrain/terrain_engine.h"
#include "platform/keyboard_map.h"

#include <cctype>

void set_cursor_visible(std::uint8_t flag)
{
    if (flag == cursor_wanted) return;
    cursor_wanted = flag;
    // With no device yet the wish is still stored, and WM_SETCURSOR applies it once there is one.
    if (gfx_device) gfx_device->ShowCursor(flag);
}

namespace {

// The key's character as the keyboard maps its virtual key, lower-cased unless Shift is held.
int key_character(WindowParam vk)
{
    int c = vk_to_char(int(vk)) & 0xff;
    if (shift_down == 0) c = std::tolower(c) & 0xff;
    return c;
}

void key_down(WindowParam vk, int scan)
{
    if (scan == 42 || scan == 54) {
        shift_down = 1;
        return;
    }
    // Scan code in the high byte, character in the low one: A has scan code 30 and 'a' is 97, so
    // 0x1E61 is queued.
    key_queue_put((scan << 8) | key_character(vk));
    suppress_char = 0;
    // VK_NUMPAD0 is 0x60, so taking off 0x30 gives the ASCII digit: 0x65 becomes 0x35, '5'. The
    // return keeps these keys from the test below, whose scan codes they share.
    if (int(vk) >= VK_NUMPAD0 && int(vk) <= VK_NUMPAD9) {
        char_queue_put(int(vk) - 0x30);
        suppress_char = 1;
        return;
    }
    // Function, arrow and editing keys go in as a pair, 0 and then the scan code, so a reader has
    // to take both.
    if ((scan >= 59 && scan <= 67) || (scan >= 71 && scan <= 73) || (scan >= 75 && scan <= 77) ||
        (scan >= 79 && scan <= 83) || scan == 87 || scan == 88) {
        char_queue_put(0);
        char_queue_put(scan);
        suppress_char = 1;
    }
}

void sys_key_down(WindowParam vk, int scan)
{
    if (int(vk) == VK_MENU) {
        alt_down = 8;
        return;
    }
    // F10 comes as a system key even without Alt, so it is handled ahead of the Alt test.
    if (int(vk) == VK_F10) {
        char_queue_put(0);
        char_queue_put(68);
        key_queue_put(0x4400);
        return;
    }
    if (!alt_down) return;
    key_queue_put((scan << 8) | key_character(vk));
    // With Alt the function keys get codes 45 higher: F1 turns from 59 into 104.
    int code = ((scan >= 59 && scan <= 67) || scan == 87 || scan == 88) ? scan + 45 : scan;
    char_queue_put(0);
    char_queue_put(code);
}

void mouse_message(WindowParam wparam, WindowLParam lparam)
{
    mouse_buttons_previous = mouse_buttons;
    // One bit a button: left 1, right 2, middle 4, so left and right together give 3.
    mouse_buttons = ((wparam & MK_LBUTTON) ? 1 : 0) | ((wparam & MK_RBUTTON) ? 2 : 0) | ((wparam & MK_MBUTTON) ? 4 : 0);
    mouse_x = int(lparam & 0xffff);
    mouse_y = int((lparam >> 16) & 0xffff);
    if (display_mode == 0 && gfx_device) gfx_device->SetCursorPosition(mouse_x, mouse_y);
}

} // namespace

WindowResult window_proc(PlatformWindow* window, unsigned message, WindowParam wparam, WindowLParam lparam)
{
    int scan = int((lparam >> 16) & 0xff);
    switch (message) {
    case WM_CREATE:
        main_window = window;
        return 0;
    case WM_DESTROY:
        // Only a loaded planet has anything to release before the device goes.
        if (terrain_engine && current_planet) terrain_engine->Shutdown();
        graphics_shutdown();
        // The window is going: nothing may reach it through the main window any more.
        if (main_window == window) main_window = nullptr;
        platform_post_quit(0);
        return 0;
    case WM_SIZE:
        if (wparam == SIZE_MINIMIZED) {
            if (gfx_device && gfx_device->IsDirect3D()) gfx_device->SetDeviceLost(true);
        } else if (gfx_device && gfx_device->IsDirect3D() && gfx_device->DeviceLost()) {
            gfx_device->EndRenderToTexture();
            gfx_device->Reset();
        }
        return 0;
    case WM_SETFOCUS:
        if (display_mode == 1 || display_mode == 2) {
            window_focus_lost = 0;
            if (gfx_device) gfx_device->Flip(-1, 0, 0);
        }
        return 0;
    case WM_KILLFOCUS:
        if (display_mode == 1 || display_mode == 2) window_focus_lost = 1;
        // Shift and Alt go up while another window has the keyboard: no later key is queued with them.
        shift_down = alt_down = 0;
        return 0;
    case WM_ACTIVATEAPP:
    case WM_EXITSIZEMOVE:
    case WM_SYSCHAR:
        return 0;
    case WM_SETCURSOR:
        if (!gfx_device) break;
        platform_set_system_cursor_visible(false);
        gfx_device->ShowCursor(cursor_wanted);
        // A result of 1 ends the cursor handling, so Windows does not put the class cursor back.
        return 1;
    case WM_NCHITTEST:
        if (display_mode == 2) break;
        return HTCLIENT;
    case WM_SYSCOMMAND:
        if (display_mode != 2 &&
            (wparam == SC_SIZE || wparam == SC_MOVE || wparam == SC_MAXIMIZE || wparam == SC_MONITORPOWER))
            return 1;
        break;
    case WM_NCMOUSEMOVE:
        // -1 marks the pointer as off the client area; while a button is held the last position
        // stays.
        if (mouse_buttons == 0) mouse_x = mouse_y = -1;
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        mouse_message(wparam, lparam);
        return 0;
    case WM_KEYDOWN:
        key_down(wparam, scan);
        return 0;
    case WM_KEYUP:
        if (int(wparam) == VK_SHIFT) shift_down = 0;
        if (int(wparam) == VK_MENU) alt_down = 0;
        return 0;
    case WM_SYSKEYDOWN:
        sys_key_down(wparam, scan);
        return 0;
    case WM_SYSKEYUP:
        // A Shift let go while Alt is held comes as a system key.
        if (int(wparam) == VK_SHIFT) shift_down = 0;
        if (int(wparam) == VK_MENU) alt_down = 0;
        return 0;
    case WM_CHAR:
        if (suppress_char) return 0;
        // Zero is left out because in this queue it announces an extended key.
        if (int c = int(wparam & 0xff)) char_queue_put(c);
        return 0;
    case WM_CLOSE:
        // Closing the window is a request to quit: the game loop ends, saves and shuts down in order.
        request_window_close();
        return 0;
    default:
        break;
    }
    return platform_default_window_proc(window, message, wparam, lparam);
}
