#pragma once
// Temporary: what the information panel needs of the terrain area that is not built yet, the planet
// map bitmap. Its placeholder lives in pending/info_panel.cpp and moves to the terrain area when that
// lands.

// Draws the planet map bitmap into the panel rectangle (its alpha mask refreshed first when the map's
// texture is loaded).
void draw_planet_map_window(int x0, int x1, int y0, int y1);
