#pragma once
#include <cstdint>

#include "core/vector3d.h"
#include "dynamics/model_geometry.h"

// The height of the current planet's terrain under the world point (x, y); 0 without a planet. Sets
// surface_normal (the ground's world normal, (0, 0, 1) without a planet) and surface_found (terrain exists
// there), and the two bytes below.
float terrain_height(double x, double y);
inline float terrain_height(const Vector3d& position)
{
    return terrain_height(position.x, position.y);
}
// The terrain code's name for surface_found.
inline bool& terrain_height_valid = surface_found;
// Left by the last height query: the point lies on the terrain engine's loaded map, and the answer came
// from its fine grid.
extern std::uint8_t terrain_on_map;
extern std::uint8_t terrain_fine_grid;
// Whether the terrain under the world point lies in the terrain engine's loaded window.
bool terrain_loaded_at(double x, double y);

struct DynamicObject;
struct Region;
// The nearest object of the region (not the player's) whose model a ray down from the point meets; null
// when none.
DynamicObject* surface_object_below(Region* region, const Vector3d& point);
