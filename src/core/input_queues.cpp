/*
 * Holds the input state shared by the window code and its readers, with one ring for keys and one
 * for characters. The put functions fill the rings; the get functions pump messages first, so an
 * entry queued by that pump can be returned by the same call.
 */
#include "core/input_queues.h"

#include "core/display_state.h"
#include "core/message_pump.h"
#include "platform/window.h"

InputQueue key_queue;
InputQueue char_queue;

std::uint8_t window_focus_lost = 0;
std::uint8_t cursor_wanted = 1;
int mouse_x = 0, mouse_y = 0;
int mouse_buttons = 0;
int mouse_buttons_previous = 0;
int shift_down = 0;
int alt_down = 0;
int suppress_char = 1;

namespace {
bool close_requested = false;
}

void mouse_warp()
{
    platform_window_warp_mouse(main_window, mouse_x, mouse_y);
}

bool InputQueue::push(int value)
{
    // One slot stays free to tell full from empty: with get 0 and put 15, next is 0, so at most 15
    // entries wait.
    int next = (put + 1) % 16;
    // The ring is full: keep what is pending and drop the newcomer.
    if (next == get) return false;
    entries[put] = value;
    put = next;
    return true;
}

int InputQueue::pop()
{
    if (get == put) return 0;
    int v = entries[get];
    get = (get + 1) % 16;
    return v;
}

int key_queue_get()
{
    pump_messages();
    return key_queue.pop();
}

int char_queue_get()
{
    pump_messages();
    return char_queue.pop();
}

void key_queue_put(int value)
{
    const int bits = (shift_down != 0 ? queued_shift_bit : 0) | (alt_down != 0 ? queued_alt_bit : 0) |
                     (key_is_down(29) ? queued_ctrl_bit : 0);
    key_queue.push(bits | (value & 0xffff));
}

void char_queue_put(int value)
{
    char_queue.push(value);
}

int key_is_down(int scan_code)
{
    return platform_key_is_down(scan_code) ? 1 : 0;
}

bool window_close_requested()
{
    return close_requested;
}
void request_window_close()
{
    close_requested = true;
}
void clear_window_close_request()
{
    close_requested = false;
}

