#pragma once
#include <cstdint>

#include "core/vector3d.h"

struct Transform;

// The map page of the information panel: a top-down map around the player. In space it shows the
// region's features over an alignment grid toward the target; on a planet surface the planet map, a
// heading line, the sector grid and the contacts the scanner has swept. Map units per pixel are
// 2^radar_range_step of the player's record.

// Draws the page into the rectangle x0..x1, y0..y1; `camera` turns world points into view space.
void draw_map_page(int x0, int x1, int y0, int y1, const Transform& camera);
// The contacts of the planet variant, with the scanner's sweep.
void draw_planet_contacts(int x0, int x1, int y0, int y1, const Transform& camera);
// The sector boxes of the planet's mission zones and the boxes of their scenes (only while the terrain
// engine runs).
void draw_sector_grid(int x0, int x1, int y0, int y1, const Transform& camera);
// The grid of the space variant, turned toward the player's target; nothing without a target or on a
// planet surface.
void draw_alignment_grid(int x0, int x1, int y0, int y1, int colour);

// The map offset of a world point from the player: d = camera rotation x (point - player position),
// (x, y) = (d.x, d.z) / 2^radar_range_step truncated, shade (when asked) = 40 - 32 x the unit vector's y,
// held in 0..63. Needs the player object.
void map_project(Vector3d* d, int& x, int& y, int* shade, const Vector3d& position, const Transform& camera);
// A palette colour brightened toward white by a low level: level 255 and above keeps the colour, lower
// levels wash it; alpha 255.
void palette_tint(int& r, int& g, int& b, int& a, int colour, int level);

// Where the map page draws the planet map when zoomed out on a surface.
constexpr int kPlanetMapStep = 19;
