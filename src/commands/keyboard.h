#pragma once

// Key codes: the set-1 scan code of the key, plus 100 while Shift is held, 200 while Alt is held and
// 400 while Ctrl is held; 0 means no key. Menus, the HUD and the controller hat issue commands by
// pushing codes into the key ring, which is read before the keyboard.

// A ring of 10 codes with its count; the count, not the positions, tells when it is full.
struct KeyRing {
    int codes[10] = {};
    int count = 0;
    int read = 0;
    int write = 0;
};
extern KeyRing key_ring;

// Empties the key ring and discards every waiting keyboard event.
void keyboard_open();
// The next key code: a pushed code first, then the keyboard's next key with the modifiers held now;
// 0 when none is waiting.
int next_key();
// Appends a code to the key ring: 1, or 0 (the code dropped) when 10 codes are waiting.
int push_key(int code);
// Discards every pending key.
void flush_keys();
// True while the key with this scan code is held and the game window has the focus.
bool key_down(int scan_code);
