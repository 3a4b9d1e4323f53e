#pragma once
#include <cstdint>

struct ShipRecord;

// A 500 ms flash of the screen: 0 red, 1 white, 2 cyan, 3 brown; other kinds do nothing.
void flash_screen(int kind);
// Fills the record's view-shake table with offsets 0..n (a negative n counts as 0), drawing 15 values of
// the game generator: x, y and z of each of the five steps in turn.
void shake_ship_view(ShipRecord* record, int n);
// The HUD panels hand their rectangle and shake offsets here; nothing is done with them.
void shake_panel(int x0, int y0, int x1, int y1, std::int8_t* x, std::int8_t* y);
