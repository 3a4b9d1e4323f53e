#pragma once

void keyboard_open();
// Discards every pending key.
void flush_keys();
