#pragma once

void keyboard_open();
// Discards every pending key.
void flush_keys();
// True while the key with this scan code is held and the game window has the focus.
bool key_down(int scan_code);
