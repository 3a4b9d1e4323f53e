// Placeholders of the planets and the terrain engine.
#include "terrain/terrain_height.h"
#include "terrain/surface_records.h"
#include "pending/pending.h"
#include "pending/terrain_engine.h"
#include "terrain/terrain_engine.h"
#include "terrain/planets.h"
#include "terrain/mission_zones.h"
#include "data/connect.h"

#include <cmath>
#include <cstdint>
#include <string>

void add_planet_crater(Region* region, double x, double y, float radius)
{
    ORVAX_PENDING();
    const auto whole = [](double v) { return std::to_string(static_cast<long long>(v)); };
    const std::string line = std::string(region && region->name ? region->name : "-") + " " + whole(x) + " " +
                             whole(y) + " " + whole(radius);
    pending_record("add_planet_crater", nullptr, nullptr, 0, line.c_str());
}
DynamicObject* surface_object_below(Region*, const Vector3d&)
{
    ORVAX_PENDING();
    return nullptr;
}

// A test sets the local time in minutes; without an answer no planet is under the position.
bool local_planet_time(Region*, double, double, double, int& minutes)
{
    ORVAX_PENDING();
    const std::int64_t answer = pending_answer("local_planet_time", -1);
    if (answer < 0) return false;
    minutes = static_cast<int>(answer);
    return true;
}


std::uint8_t terrain_on_map = 0;
std::uint8_t terrain_fine_grid = 0;

TestGround test_ground;

namespace {

bool off_test_map(double x)
{
    return test_ground.off_map && x >= test_ground.off_map_from && x <= test_ground.off_map_to;
}

// The test ground's height at (x, y) and its upward normal.
float test_ground_height(double x, double y, Vector3d& normal)
{
    const TestGround& g = test_ground;
    normal = Vector3d(0.0, 0.0, 1.0);
    const double width = g.width > 0.0f ? g.width : 1.0;
    switch (g.shape) {
    case TestGround::slope:
        normal = Vector3d(-g.rise, 0.0, 1.0).Normalized();
        return static_cast<float>(g.height + g.rise * x);
    case TestGround::ridge: {
        const double d = x - g.at;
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
        if (r > 0.0) normal = Vector3d(-dx / r * g.rise / width, -y / r * g.rise / width, 1.0).Normalized();
        return static_cast<float>(g.height - g.rise * k);
    }
    default: return g.height;
    }
}

} // namespace

// No planet is loaded until the terrain engine exists: the test ground answers when one is laid, else
// a test lays a flat ground with the answer "terrain_height": its height in thousandths of a unit;
// "terrain_fine_grid" says whether the answer came from the fine grid.
float terrain_height(double x, double y)
{
    ORVAX_PENDING();
    if (test_ground.shape != TestGround::none) {
        const bool on_map = !off_test_map(x);
        Vector3d normal;
        const float h = on_map ? test_ground_height(x, y, normal) : 0.0f;
        surface_normal = on_map ? normal : Vector3d(0.0, 0.0, 1.0);
        surface_found = on_map;
        terrain_on_map = on_map ? 1 : 0;
        terrain_fine_grid = on_map ? 1 : 0;
        return h;
    }
    constexpr std::int64_t no_ground = INT64_MIN;
    const std::int64_t ground = pending_answer("terrain_height", no_ground);
    surface_normal = Vector3d(0.0, 0.0, 1.0);
    surface_found = ground != no_ground;
    terrain_on_map = surface_found ? 1 : 0;
    terrain_fine_grid = static_cast<std::uint8_t>(pending_answer("terrain_fine_grid", 0));
    return surface_found ? static_cast<float>(ground) / 1000.0f : 0.0f;
}
bool terrain_loaded_at(double x, double)
{
    ORVAX_PENDING();
    if (test_ground.shape != TestGround::none) return !off_test_map(x);
    return pending_answer("terrain_loaded_at", 0) != 0;
}
void touch_referenced_tags(DynamicObject*)
{
    ORVAX_PENDING();
}
// No planet has zones until the planets exist; a test gives one zone with the answers "find_mzone" (its
// two cells as cell_a * 1000 + cell_b) and "find_mzone_half_width".
MissionZone* find_mzone(const char*, const char* zone, double* half_width)
{
    ORVAX_PENDING();
    pending_record("find_mzone", nullptr, nullptr, 0, zone ? zone : "");
    if (half_width) *half_width = 0.0;
    const std::int64_t cells = pending_answer("find_mzone", -1);
    if (cells < 0) return nullptr;
    static MissionZone answered;
    answered.name = zone;
    answered.cell_a = static_cast<int>(cells / 1000);
    answered.cell_b = static_cast<int>(cells % 1000);
    if (half_width) *half_width = static_cast<double>(pending_answer("find_mzone_half_width", 0));
    return &answered;
}
MzoneScene* scene_at_position(double, double, double, Region*)
{
    ORVAX_PENDING();
    return nullptr;
}
bool scene_contains_position(const MzoneScene*, double, double, double, Region*)
{
    ORVAX_PENDING();
    return false;
}

TerrainEngineStandIn terrain_engine_stand_in;
bool terrain_engine_running()
{
    ORVAX_PENDING();
    return terrain_engine_stand_in.running;
}
bool terrain_planet_gaseous()
{
    ORVAX_PENDING();
    return terrain_engine_stand_in.running && terrain_engine_stand_in.gaseous;
}
