#pragma once

struct ShipRecord;

// A 500 ms flash of the screen: 0 red, 1 white, 2 cyan, 3 brown; other kinds are ignored.
void flash_screen(int kind);
// Fills the record's five-step view-shake table with random offsets 0..n on three axes.
void shake_ship_view(ShipRecord* record, int n);
