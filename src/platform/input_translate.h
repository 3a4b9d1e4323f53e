#pragma once
#include "platform/window.h"

#include <cstdint>
#include <deque>

// Turns the window system's input events into the Windows-like message stream: key down/up messages
// (system key messages while Alt is held, and for F10 and Alt itself) carrying the set-1 scan code in
// bits 16-23 of lparam and the extended flag in bit 24, characters as Latin-1 bytes (WM_CHAR, WM_SYSCHAR
// while Alt is held), mouse moves and buttons with the MK_ flags, focus, size and close messages.
// It also keeps the held state of every key (extended keys at 0x80 | code).
class InputTranslator {
  public:
    explicit InputTranslator(std::deque<WindowMessage>& out) : out_(out) {}

    void set_window(PlatformWindow* window) { window_ = window; }

    // A key with this USB HID usage went down (repeat: held and repeating) or up.
    void key(int usage, bool down, bool repeat, bool numlock);
    // Typed text (UTF-8): one character message per character that Latin-1 holds.
    void text(const char* utf8);
    void mouse_move(int x, int y);
    // button 1 left, 2 middle, 3 right.
    void mouse_button(int button, bool down, int x, int y);
    // The pointer entered or left the client area.
    void mouse_enter();
    void mouse_leave();
    void focus(bool gained);
    void minimised();
    void resized(int width, int height);
    void close();
    // Releases every held key (the keys went up while another window had the keyboard).
    void release_all_keys();

    // Whether the key with this scan code is held; a code below 0x80 also answers for its extended twin
    // where both are one virtual key (keypad 8 and the up arrow, the two Enter keys, Ctrl and Alt).
    bool key_is_down(int scan_code) const;
    // Whether the keypad key with this scan code (71..83) went down as a digit or decimal key (Num Lock
    // on) since the last call for it; the call forgets the press.
    bool take_keypad_press(int scan_code);
    // Every key's held state, 0x80 for a key that is down; no key answers for its extended twin here.
    void key_state(std::uint8_t (&state)[256]) const;

  private:
    void emit(unsigned message, WindowParam wparam, WindowLParam lparam);
    unsigned mouse_flags() const;

    std::deque<WindowMessage>& out_;
    PlatformWindow* window_ = nullptr;
    bool down_[256] = {};
    bool keypad_pressed_[256] = {};
    int mouse_buttons_ = 0; // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON
};
