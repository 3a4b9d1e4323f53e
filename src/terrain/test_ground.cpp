// The test ground that tests and `orvax-tool sim` lay under the ground queries, and the engine stand-in
// of the same seams.
#include "terrain/terrain_engine.h"
#include "terrain/terrain_height.h"

#include <cmath>

// Answers ground queries from a formula instead of terrain data: flat ground, a slope, a ridge or
// a basin, chosen by the shared test_ground object. While its shape is none, the two test_ground
// functions return false and leave their outputs untouched. A height query also leaves its normal
// and its found, on-map and fine-grid flags in globals, so a caller reads them before the next
// query overwrites them.
std::uint8_t terrain_on_map = 0;
std::uint8_t terrain_fine_grid = 0;

TestGround test_ground;
TerrainEngineStandIn terrain_engine_stand_in;

namespace {

bool off_test_map(double x)
{
    // The band off the map includes both its ends and depends on x alone.
    return test_ground.off_map && x >= test_ground.off_map_from && x <= test_ground.off_map_to;
}

// The test ground's height at (x, y) and its upward normal.
float test_ground_shape(double x, double y, Vector3d& normal)
{
    const TestGround& g = test_ground;
    normal = Vector3d(0.0, 0.0, 1.0);
    // A width of zero or less counts as 1, which keeps the divisions below finite.
    const double width = g.width > 0.0f ? g.width : 1.0;
    switch (g.shape) {
    case TestGround::slope:
        normal = Vector3d(-g.rise, 0.0, 1.0).Normalized();
        return static_cast<float>(g.height + g.rise * x);
    case TestGround::ridge: {
        const double d = x - g.at;
        // k falls evenly from 1 on the crest to 0 at `width` to either side. With at 100, width 50
        // and rise 10, x = 125 gives k = 0.5: 5 above the base height, with normal (0.2, 0, 1)
        // before scaling.
        const double k = 1.0 - std::fabs(d) / width;
        if (k <= 0.0) return g.height;
        const double dzdx = (d < 0.0 ? 1.0 : -1.0) * g.rise / width;
        normal = Vector3d(-dzdx, 0.0, 1.0).Normalized();
        return static_cast<float>(g.height + g.rise * k);
    }
    case TestGround::basin: {
        const double dx = x - g.at, r = std::sqrt(dx * dx + y * y);
        const double k = 1.0 - r / width;
        if (k <= 0.0) return g.height;
        // The ground climbs away from the centre, so the normal leans inwards. At the centre
        // itself r is 0 and the normal stays vertical.
        if (r > 0.0) normal = Vector3d(-dx / r * g.rise / width, -y / r * g.rise / width, 1.0).Normalized();
        return static_cast<float>(g.height - g.rise * k);
    }
    default: return g.height;
    }
}

} // namespace

bool test_ground_height_at(double x, double y, float& height)
{
    if (test_ground.shape == TestGround::none) return false;
    const bool on_map = !off_test_map(x);
    Vector3d normal;
    height = on_map ? test_ground_shape(x, y, normal) : 0.0f;
    surface_normal = on_map ? normal : Vector3d(0.0, 0.0, 1.0);
    surface_found = on_map;
    terrain_on_map = on_map ? 1 : 0;
    terrain_fine_grid = on_map && !test_ground.coarse ? 1 : 0;
    return true;
}

bool test_ground_loaded_at(double x, bool& loaded)
{
    if (test_ground.shape == TestGround::none) return false;
    loaded = !off_test_map(x);
    return true;
}

bool terrain_engine_running()
{
    if (terrain_engine_stand_in.running) return true;
    return terrain_engine && terrain_engine->current_planet;
}

bool terrain_planet_gaseous()
{
    if (terrain_engine_stand_in.running) return terrain_engine_stand_in.gaseous;
    return terrain_engine && terrain_engine->current_planet && terrain_engine->current_planet_type &&
           terrain_engine->current_planet_type->gaseous;
}
