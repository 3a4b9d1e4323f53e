// The viewer: where the engine stands on the planet, its moves and re-centres, and the ground heights
// read from the cell grid.
#include "terrain/terrain_engine.h"
#include "terrain/terrain_detail.h"
#include "terrain/map_detail.h"

#include <cmath>

namespace {

// Keeps the viewer's place on the planet in several linked forms and reads ground heights from the
// cells. SetViewer hands short steps to MoveViewer and re-centres for long ones. Both then derive
// the dependent fields, refresh the terrain where needed, read ground_height and lift the viewer
// clear of the ground. The zone and the local position inside it are the source; cells, offsets
// and map places follow from them.
constexpr float zone_units = 204800.0f;
constexpr float cell_units = 800.0f;
constexpr double recentre_distance = 19200.0;
constexpr float ground_clearance = 0.5f;

} // namespace

// Mode 0 wraps by a single step of high: with a range from 0 to 256, -5 becomes 251. A value equal
// to high stays as it is.
void ClampOrWrap(std::int32_t low, std::int32_t high, std::int32_t* value, int mode)
{
    if (mode != 0) {
        if (*value < low) *value = low;
        if (*value > high) *value = high;
        return;
    }
    if (*value < low) *value += high;
    if (*value > high) *value -= high;
}

// The fields that follow from the zone and the position inside it.
static void derive_viewer_fields(TerrainEngine& e)
{
    // For zone 5 and local 1700 the zone cell is 2, the cell 5 * 256 + 2 = 1282, the offset 100
    // and the map place 1 * 256 + 2 = 258, as the map spans four zones.
    const auto axis = [](std::int32_t zone, float local, std::int32_t& zone_cell, std::int32_t& cell,
                         double& cell_origin, float& cell_offset, std::int32_t& map) {
        zone_cell = static_cast<std::int32_t>(std::floor(local / cell_units));
        cell = zone * 256 + zone_cell;
        cell_origin = static_cast<double>(cell) * cell_units;
        cell_offset = local - static_cast<float>(zone_cell) * cell_units;
        map = static_cast<std::int32_t>(std::fmod(static_cast<double>(zone), 4.0) * 1024.0 / 4.0 + zone_cell);
        if (map < 0) map += 1024;
        if (map >= 1024) map -= 1024;
    };
    axis(e.viewer_zone_x, e.viewer_local_x, e.viewer_zone_cell_x, e.viewer_cell_x, e.viewer_cell_origin_x,
         e.viewer_cell_offset_x, e.viewer_map_x);
    axis(e.viewer_zone_z, e.viewer_local_z, e.viewer_zone_cell_z, e.viewer_cell_z, e.viewer_cell_origin_z,
         e.viewer_cell_offset_z, e.viewer_map_z);
}

void TerrainEngine::SetViewer(double x, double y, double z)
{
    // Without a planet there is no map to place the viewer on.
    if (planet_extent <= 0) return;
    // While a refresh is pending even a short step takes the full path below.
    if (!refresh_pending) {
        const float dx = static_cast<float>(x - viewer_origin_x);
        const float dz = static_cast<float>(z - viewer_origin_z);
        const float dy = static_cast<float>(y - viewer_y);
        if (dx > -recentre_distance && dx < recentre_distance && dz > -recentre_distance && dz < recentre_distance) {
            MoveViewer(dx, dy, dz);
            return;
        }
    }
    viewer_origin_x = x;
    viewer_origin_z = z;
    const float fx = static_cast<float>(x / planet_extent * planet_size);
    const float fz = static_cast<float>(z / planet_extent * planet_size);
    viewer_zone_x = static_cast<std::int32_t>(fx);
    viewer_zone_z = static_cast<std::int32_t>(fz);
    viewer_local_x = (fx - static_cast<float>(viewer_zone_x)) * 256.0f * cell_units;
    viewer_local_z = (fz - static_cast<float>(viewer_zone_z)) * 256.0f * cell_units;
    viewer_y = static_cast<float>(y);
    viewer_last_move[0] = viewer_last_move[1] = viewer_last_move[2] = 0.0f;
    derive_viewer_fields(*this);
    // Gets RefreshTerrain past its same-cell test, which compares cells inside the zone and would
    // miss a jump to the same cell of another zone.
    refresh_pending = 1;
    RefreshTerrain(1);
    map_detail.Refresh(*this);
    // Read after the refresh, so the height comes from the updated cells.
    ground_height = HeightAt(viewer_local_x, viewer_local_z);
    if (ground_height + ground_clearance > viewer_y) viewer_y = ground_height + ground_clearance;
    grass_reset = 1;
}

void TerrainEngine::MoveViewer(float dx, float dy, float dz)
{
    const std::int32_t last_cell_x = viewer_cell_x, last_cell_z = viewer_cell_z;
    viewer_y += dy;
    viewer_local_x += dx;
    viewer_local_z += dz;
    // One wrap at most per axis: a step never spans a zone, as larger targets re-centre.
    const auto wrap = [this](float& local, std::int32_t& zone) {
        // The order of the two tests matters: -0.001 plus 204800 rounds to 204800 in a float, and
        // the second test then turns it into 0 in the zone it came from.
        if (local < 0.0f) {
            local += zone_units;
            if (--zone < 0) zone += planet_size;
        }
        if (local >= zone_units) {
            local -= zone_units;
            if (++zone >= planet_size) zone -= planet_size;
        }
    };
    wrap(viewer_local_x, viewer_zone_x);
    wrap(viewer_local_z, viewer_zone_z);
    viewer_last_move[0] = dx;
    viewer_last_move[1] = dy;
    viewer_last_move[2] = dz;
    viewer_origin_x = static_cast<double>(viewer_zone_x) * zone_units + viewer_local_x;
    viewer_origin_z = static_cast<double>(viewer_zone_z) * zone_units + viewer_local_z;
    derive_viewer_fields(*this);
    if (viewer_cell_x != last_cell_x || viewer_cell_z != last_cell_z) {
        RefreshTerrain(1);
        map_detail.Refresh(*this);
    }
    ground_height = HeightAt(viewer_local_x, viewer_local_z);
    if (ground_height + ground_clearance > viewer_y) viewer_y = ground_height + ground_clearance;
}

float TerrainEngine::CellHeight(int i, int j) const
{
    // Index 256 reads 0 and -1 reads 255, so the outer corners of an edge cell come from the other
    // side of the grid.
    if (i < 0) i += 256;
    if (i > 255) i -= 256;
    if (j < 0) j += 256;
    if (j > 255) j -= 256;
    if (terrain_cells.empty()) return 0.0f;
    return terrain_cells[static_cast<std::size_t>((i & 255) * 256 + (j & 255))].height;
}

float TerrainEngine::HeightAtWithDetail(float local_x, float local_z, std::int32_t* detail_a, std::int32_t* detail_b)
{
    if (terrain_cells.empty() || (current_planet_type && current_planet_type->gaseous)) return 0.0f;
    // The fine grid answers where it covers the point; elsewhere the cells do.
    if (window_mode == 2 && detail_layer.engine == this) {
        const float fine = detail_layer.HeightAt(local_x, local_z, detail_a, detail_b);
        if (fine != -1.0f) return fine;
    }
    // Points up to one zone outside are wrapped: -100 becomes 255.875, which lies in cell 255.
    float fx = local_x / cell_units, fz = local_z / cell_units;
    if (fx < 0.0f) fx += 256.0f;
    if (fx >= 256.0f) fx -= 256.0f;
    if (fz < 0.0f) fz += 256.0f;
    if (fz >= 256.0f) fz -= 256.0f;
    const int i = static_cast<int>(fx), j = static_cast<int>(fz);
    const float tx = fx - static_cast<float>(i), tz = fz - static_cast<float>(j);
    const float h00 = CellHeight(i, j), h01 = CellHeight(i, j + 1);
    const float h11 = CellHeight(i + 1, j + 1), h10 = CellHeight(i + 1, j);
    // The cell is split along its diagonal from (i, j) to (i + 1, j + 1).
    if (1.0f - tx + tz > 1.0f) return h01 + (h11 - h01) * tx + (h00 - h01) * (1.0f - tz);
    // The half where tz is not above tx. With h00 10, h10 40 and h11 30, tx 0.75 and tz 0.25 give
    // 40 - 7.5 - 2.5 = 30. On the diagonal both formulas reduce to the same mix of h00 and h11, so
    // the halves meet without a step.
    return h10 + (h00 - h10) * (1.0f - tx) + (h11 - h10) * tz;
}

float TerrainEngine::HeightAt(float local_x, float local_z)
{
    return HeightAtWithDetail(local_x, local_z, nullptr, nullptr);
}

float TerrainEngine::HeightAtWorld(double x, double z)
{
    if (planet_extent <= 0) return 0.0f;
    const double fx = x / planet_extent * planet_size, fz = z / planet_extent * planet_size;
    // The zone number is dropped, since the grid is one zone wide; the answer comes from whatever
    // ground the grid holds now. A negative fraction is wrapped in the cell lookup.
    const float lx = static_cast<float>((fx - std::trunc(fx)) * 256.0 * 800.0);
    const float lz = static_cast<float>((fz - std::trunc(fz)) * 256.0 * 800.0);
    return HeightAt(lx, lz);
}
