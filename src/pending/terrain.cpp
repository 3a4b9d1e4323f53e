// Placeholders of the planets and the terrain engine.
#include "terrain/terrain_height.h"
#include "terrain/surface_records.h"
#include "pending/pending.h"
#include "pending/terrain_engine.h"
#include "terrain/terrain_engine.h"
#include "terrain/planets.h"
#include "terrain/mission_zones.h"
#include "data/connect.h"

#include "gfx/gfx_device.h"

#include <cmath>
#include <cstring>
#include <cstdint>
#include <string>

Bitmap* planet_texture_slots[4] = {};
Bitmap* flat_planet_bitmap = nullptr;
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

void TerrainEngine::SetDayClock(int clock)
{
    ORVAX_PENDING();
    pending_record("TerrainEngine::SetDayClock", this, nullptr, clock);
}

// A test sets the clock with the answer "TerrainEngine::GetDayClock".
int TerrainEngine::GetDayClock()
{
    ORVAX_PENDING();
    return int(pending_answer("TerrainEngine::GetDayClock", 0));
}

// Regions carry no planet data until the planets exist; a test gives a day length with the answer
// "planet_day_length".
int planet_day_length(const Region*)
{
    ORVAX_PENDING();
    return int(pending_answer("planet_day_length", 0));
}

void planet_init()
{
    ORVAX_PENDING();
}
void planet_textures_free()
{
    ORVAX_PENDING();
}
void planet_texture_cache_clear()
{
    ORVAX_PENDING();
    pending_record("planet_texture_cache_clear", nullptr);
}
// The day clock, the sky and the weather are not built: the clock of a new planet starts at 0, the
// sky and the weather stay as they are.
void TerrainEngine::SetDayClockMinutes(int)
{
    ORVAX_PENDING();
    day_clock = 0;
}
void TerrainEngine::UpdateSky()
{
    ORVAX_PENDING();
}
void TerrainEngine::SetWeather(int level)
{
    ORVAX_PENDING();
    weather_level = level;
}
// The per-latitude tables from the climates whose range holds the latitude (a later climate wins);
// latitudes between two climates blend them.
void TerrainEngine::BuildClimateTables()
{
    ORVAX_PENDING();
    const PlanetType* type = current_planet_type;
    if (!type) return;
    for (int i = 0; i < 256; ++i) {
        for (int j = 0; j < type->climate_count; ++j) {
            const Climate& c = type->climates[j];
            if (c.range_low <= i && i <= c.range_high) {
                climate_water[static_cast<std::size_t>(i)] = c.water;
                climate_scale[static_cast<std::size_t>(i)] = c.scale;
                for (int k = 0; k < c.texture_height_count && k < 16; ++k)
                    climate_texture_heights[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = c.texture_heights[k];
                climate_texture_height_count = c.texture_height_count;
            } else if (j + 1 < type->climate_count && c.range_high < i && i <= type->climates[j + 1].range_low) {
                const Climate& d = type->climates[j + 1];
                const float x = float(d.range_low - i) / float(d.range_low - c.range_high);
                climate_water[static_cast<std::size_t>(i)] = x * c.water + (1.0f - x) * d.water;
                climate_scale[static_cast<std::size_t>(i)] = x * c.scale + (1.0f - x) * d.scale;
                for (int k = 0; k < c.texture_height_count && k < 16; ++k)
                    climate_texture_heights[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] =
                        static_cast<std::uint8_t>(static_cast<int>(x * c.texture_heights[k] + (1.0f - x) * d.texture_heights[k]));
            }
        }
    }
}

int TerrainLoadTexture(const char* name, int format, int flags)
{
    ORVAX_PENDING();
    return gfx_device ? gfx_device->LoadTexture(name, format, flags | kTexSecondSet, 0, 0) : -1;
}
int TerrainLoadAlphaTexture(const char* name, int flags)
{
    ORVAX_PENDING();
    if (!gfx_device) return -1;
    const int format = gfx_device->default_texture_format == 21 ? 21 : 26;
    return gfx_device->LoadTexture(name, format, flags | kTexSecondSet, 0, 0);
}
int TerrainReleaseTexture(int id)
{
    ORVAX_PENDING();
    if (id == 0 || !gfx_device) return 0;
    gfx_device->ReleaseTexture(id);
    return 0;
}
std::uint32_t TextureAverageColour(int id, int x, int y, int width, int height)
{
    ORVAX_PENDING();
    if (!gfx_device) return 0x00808080u;
    int format = 0, pitch = 0;
    const auto* base = static_cast<const std::uint8_t*>(gfx_device->LockTexture(id, &format, &pitch));
    if (!base) return 0x00808080u;
    const int row_length = gfx_device->GetTextureWidth(id);
    std::uint64_t r = 0, g = 0, b = 0, n = 0;
    const auto widen5 = [](unsigned c) { return (c << 3) | (c >> 2); };
    for (int row = y; row < y + height; ++row) {
        for (int col = x; col < x + width; ++col) {
            if (format == 21 || format == 22) {
                const std::uint8_t* p = base + (static_cast<std::size_t>(row) * static_cast<std::size_t>(row_length) + static_cast<std::size_t>(col)) * 4;
                b += p[0], g += p[1], r += p[2];
            } else if (format == 25 || format == 23) {
                std::uint16_t v = 0;
                std::memcpy(&v, base + (static_cast<std::size_t>(row) * static_cast<std::size_t>(row_length) + static_cast<std::size_t>(col)) * 2, 2);
                if (format == 25) {
                    r += widen5((v >> 10) & 31u), g += widen5((v >> 5) & 31u), b += widen5(v & 31u);
                } else {
                    const unsigned gg = (v >> 5) & 63u;
                    r += widen5((v >> 11) & 31u), g += (gg << 2) | (gg >> 4), b += widen5(v & 31u);
                }
            } else {
                continue;
            }
            ++n;
        }
    }
    gfx_device->UnlockTexture(id);
    if (n == 0) return 0x00808080u;
    return static_cast<std::uint32_t>(((r / n) << 16) + ((g / n) << 8) + b / n);
}
void TextureWritePixelsWrapped(int, const std::uint32_t*)
{
    ORVAX_PENDING();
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
