#pragma once
#include "core/vector3d.h"
#include "dynamics/model_geometry.h"

// The height of the current planet's terrain under the world point (x, y); 0 without a planet. Sets
// surface_normal (the ground's world normal, (0, 0, 1) without a planet) and surface_found (terrain exists
// there).
float terrain_height(double x, double y);
inline float terrain_height(const Vector3d& position)
{
    return terrain_height(position.x, position.y);
}
// The terrain code's name for surface_found.
inline bool& terrain_height_valid = surface_found;
