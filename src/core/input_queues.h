#pragma once
#include <cstdint>

// The input state the window procedure keeps: the key and character queues, the Shift and Alt state,
// the mouse, the focus and the close request.

// A ring of 16 key or character codes; put == get means empty. A put into a full ring is dropped.
struct InputQueue {
    int entries[16] = {};
    int put = 0;
    int get = 0;
    void clear() { put = get = 0; }
    bool push(int value);
    // The next entry, 0 when empty.
    int pop();
};

// The bits of a key-queue entry beside the key: Shift, Alt and a Ctrl key held when it was queued.
inline constexpr int queued_shift_bit = 1 << 16;
inline constexpr int queued_alt_bit = 1 << 17;
inline constexpr int queued_ctrl_bit = 1 << 18;

extern InputQueue key_queue;
extern InputQueue char_queue;

extern std::uint8_t window_focus_lost; // modes 1 and 2: the window lost the keyboard focus
extern std::uint8_t cursor_wanted;
extern int mouse_x, mouse_y;
extern int mouse_buttons; // 1 left, 2 right, 4 middle
extern int mouse_buttons_previous;
extern int shift_down; // 0 or 1
extern int alt_down;   // 0 or 8
extern int suppress_char;

// Moves the system pointer to (mouse_x, mouse_y) of the main window (nothing without one).
void mouse_warp();

// Pump the messages, then take the next entry; 0 when the queue is empty.
int key_queue_get();
int char_queue_get();
// The entry is the value's low 16 bits with bit 16 = Shift held and bit 17 = Alt held (the window
// procedure's shift_down and alt_down), and bit 18 = a Ctrl key held, as the keyboard tells it now.
void key_queue_put(int value);
void char_queue_put(int value);

// Nonzero while the key with this scan code is held.
int key_is_down(int scan_code);
// The player asked to close the window. The start menu and the game loop end the game on it as on a
// quit (result 1), so the game is saved and shut down in order.
bool window_close_requested();
void request_window_close();
void clear_window_close_request();
