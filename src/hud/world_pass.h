#pragma once
#include <cstdint>

struct Region;

// The world pass of the 3D view: the lights, the planet surface and weather, the bodies, the objects,
// the markers and the trails of the region, drawn once per frame by the scene drawing.
void draw_screen_effects(Region* region);

// The life state of the object the world pass is drawing (126 a wreck; objects at 127 are skipped);
// the scene drawing resets it to -128 before the pass.
extern std::int32_t current_life_state;
