#pragma once
#include <cstdint>

#include "core/vector3d.h"
#include "effects/scenery.h"

struct Region;
struct Transform;

// The world pass of the 3D view: the lights, the planet surface and weather, the bodies, the objects,
// the markers and the trails of the region, drawn once per frame by the scene drawing.
void draw_screen_effects(Region* region);

// The life state of the object the world pass is drawing (126 a wreck; objects at 127 are skipped);
// the scene drawing resets it to -128 before the pass.
extern std::int32_t current_life_state;

// The sun light and the fill light (-1 until the first pass makes them, then kept for the process), and
// the diffuse colour last given to the fill light.
// The sun light is the scene light the 2D layer frees at its end.
extern int scene_light_id;
inline int& sun_light = scene_light_id;
extern std::int32_t fill_light;
extern std::uint32_t fill_light_colour;
// Red, green and blue of the region's star, 0..255.
extern std::int32_t star_colour[3];
// Where the region's star stands; the sun light comes from `sun_direction`, which the space backdrop
// keeps (effects/scenery.h; zero lights along +z).
extern Vector3d star_position;
// The diagnostic menu's switch that leaves the planets out.
extern std::uint8_t diagnostic_hide_planets;

// The depth the visible objects and the visible bodies take up this frame, so that each gets near and
// far planes that fit it; and how many bodies were drawn with a detail level (at most 4).
extern float object_depth_near, object_depth_far;
extern float body_depth_near, body_depth_far;
extern std::int32_t bodies_detailed;

// Measures both depth ranges for the camera; returns 0.
int compute_depth_ranges(Region* region, const Transform& camera);
// A view-space sphere reaches the front of the eye.
bool in_front_of_view(const Vector3d& position, float radius);
// Widens the object depth range by a view-space sphere (a far value of 2000000 or more is ignored).
void extend_depth_range(const Vector3d& position, float radius);

// The day, night and specular weights (65536 = 1) at a local time in minutes, and the light levels made
// from them: diffuse 0..255, ambient 16..63 and specular 0..255 (0 without specular lighting).
struct DaylightLevels {
    std::int32_t day = 0, night = 0, specular_weight = 0;
    std::int32_t diffuse = 0, ambient = 0, specular = 0;
};
DaylightLevels daylight_levels(int minutes, bool specular_on);
