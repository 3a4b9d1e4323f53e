#pragma once

// The keyboard as the game knows it: set-1 scan codes (extended keys as 0x80 | code, the numbering of
// the keyboard state), Windows virtual keys, and the characters of a US layout. Keys are identified
// on entry by their USB HID usage, which is what the window system reports.

struct KeyCodes {
    int scan = 0; // set-1 code; extended keys 0x80 | code; 0 for a key the game does not know
    int vk = 0;   // virtual key; 0 for a key the game does not know
};

// The codes of the key with this USB HID usage (keyboard page). The keypad's digit and decimal keys
// give their navigation virtual keys while NumLock is off.
KeyCodes key_codes_from_usage(int usage, bool numlock);

// The unshifted character of a virtual key (upper-case letters, as the mapping gives them), 0 when the
// key has none.
int vk_to_char(int vk);

// The virtual key of a scan code (an extended key as 0x80 | code; the keypad's navigation meaning).
int scan_to_vk(int scan);
