#pragma once
#include <cstdint>
#include <vector>

// The start menu's picture, drawn from scratch: a night sky with a ringed planet, the title and, along
// the bottom, the labels of the menu's hot spots with the first letter (the key) picked out. `argb`
// receives width x height pixels, rows top down; the layout is made for 640 x 480 and scaled.
void draw_menu_picture(int width, int height, std::vector<std::uint32_t>& argb);

// A fireball for the explosion volume textures: `depth` slices of width x height, each a later moment
// of a ball that swells, cools from `core` to `rim` colour and fades to black. Slices follow each other
// in `argb`; `seed` varies the turbulence.
void draw_fireball(int width, int height, int depth, std::uint32_t core, std::uint32_t rim, std::uint32_t seed,
                   std::vector<std::uint32_t>& argb);
