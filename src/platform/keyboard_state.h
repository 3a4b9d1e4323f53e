#pragma once

// What the keyboard tells beyond the held keys of platform/window.h: the Num Lock state, and whether a
// digit key of the keypad went down since the game last asked, so that a tap between two frames is
// not missed.

// Whether Num Lock is on.
bool platform_num_lock_on();
// Whether the keypad key with this set-1 scan code (71..83) went down as a digit or decimal key (Num
// Lock on) since the last call for it; the call forgets the press. False for every other code.
bool platform_keypad_pressed_since_last_query(int scan_code);

// For tests: a key going down or up as the window system reports it (by USB HID usage, with the Num
// Lock state of the moment), the Num Lock state itself, and the main window gaining or losing the
// keyboard focus. The held keys, the focus and the messages change as for the real events.
void platform_test_key(int usage, bool down);
void platform_test_set_num_lock(bool on);
void platform_test_focus(bool gained);
// For tests: the mouse at client (x, y) with these buttons held (1 left, 2 right, 4 middle), and one
// typed character (a WM_CHAR), as the window system reports them.
void platform_test_mouse(int x, int y, int buttons);
void platform_test_text(int ch);
