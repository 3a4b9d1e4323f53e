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

// Until the terrain engine exists, tests and `orvax-tool sim` lay a ground of a simple shape under the
// queries above. Set, it answers for every point: height, normal, on the map, fine grid and valid; a
// point in the off-map strip lies off the loaded map (height 0, nothing loaded). Heights below 0 are
// water. Shape none leaves the queries as before (no planet).
struct TestGround {
    enum Shape { none, flat, slope, ridge, basin } shape = none;
    float height = 0.0f; // flat: the ground's height; slope: its height at x = 0; ridge, basin: around them
    float rise = 0.0f;   // slope: the rise per unit of x; ridge: the crest above `height`; basin: its depth
    double at = 0.0;     // ridge: the crest's x (it runs along y); basin: its centre's x (y = 0)
    float width = 1.0f;  // ridge: half its base along x; basin: its radius
    bool coarse = false; // the answers come from the cell grid, not the fine grid
    bool off_map = false;
    double off_map_from = 0.0, off_map_to = 0.0; // the strip of x that lies off the map
};
extern TestGround test_ground;

// The test ground's answers, when one is laid (terrain_height and terrain_loaded_at ask it first).
bool test_ground_height_at(double x, double y, float& height);
bool test_ground_loaded_at(double x, bool& loaded);

// Whether the terrain engine runs a planet, and whether its current planet is a gas giant. The stand-in
// answers first when a test or `orvax-tool sim` (`terrain ... gaseous`) sets it.
struct TerrainEngineStandIn {
    bool running = false;
    bool gaseous = false;
};
extern TerrainEngineStandIn terrain_engine_stand_in;
bool terrain_engine_running();
bool terrain_planet_gaseous();

struct DynamicObject;
struct Region;
// The nearest object of the region (not the player's) whose model a vertical segment through the point
// meets, within `range` of the point (0: any distance); null when none. The point is taken down to the
// ground first, except a point at or above sea level over water.
DynamicObject* surface_object_below(Region* region, const Vector3d& point, float range = 0.0f);
