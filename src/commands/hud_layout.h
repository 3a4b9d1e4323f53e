#pragma once
#include <cstdint>

// An entry of the per-craft HUD layout tables: a hot zone of the HUD in 640 x 480 design units.
struct HudLayoutEntry {
    int group = 0;      // 1: the size is not scaled with the screen
    int element = 0;    // element code
    int x0 = 0, y0 = 0; // top-left corner
    int x1 = 0;         // right edge
    int height = 0;     // height
    int flags = 0;
    const char* tooltip = nullptr;
};

// The layout table of the craft kind the player controls (the capital ship, a fighter, a shuttle or
// another craft), ended by an entry with element 0; null on foot or without a player.
HudLayoutEntry* hud_layout_table();
// The entry of that element code in that table, null when it has none (or there is no table).
HudLayoutEntry* hud_layout_for_craft(int element);
