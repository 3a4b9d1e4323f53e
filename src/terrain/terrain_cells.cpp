// The planet's height maps and the 256 x 256 ring of cells around the viewer: heights, ground
// textures, tiles, shading and the colour map.
#include "core/game_random.h"
#include "terrain/terrain_engine.h"
#include "terrain/texture_helpers.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps a 256 by 256 window of terrain cells around the viewer, and the colour texture that goes
// with it. The window is a ring whose indices wrap at 256, so a step recomputes just the columns
// and rows that enter and moves no others. UpdateCells finds that strip, sets the window position
// and latitude_row, and calls ComputeCell, which reads this shared state and combines height maps,
// climate and craters into height, texture, tile and colour. The finished colour map is then
// uploaded.
int wrap256(int v)
{
    return v & 255;
}

int clamp_byte(int v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

} // namespace

// Treats the 1024 by 1024 map as repeating in both directions: column -1 reads 1023 and column
// 1024 reads 0. The mask keeps coordinates further out inside too, so callers may ask for
// neighbours past an edge.
std::uint8_t TerrainEngine::HeightMapAt(int column, int row) const
{
    if (column < 0) column += 1024;
    if (column > 1023) column -= 1024;
    if (row < 0) row += 1024;
    if (row > 1023) row -= 1024;
    return height_map_buffer[static_cast<std::size_t>((row & 1023) * 1024 + (column & 1023))];
}

std::uint8_t TerrainEngine::GlobalHeightMapAt(int column, int row) const
{
    if (column < 0) column += 512;
    if (column > 511) column -= 512;
    if (row < 0) row += 256;
    if (row > 255) row -= 256;
    return global_height_map_buffer[static_cast<std::size_t>((row & 255) * 512 + (column & 511))];
}

// Splits each map square along a diagonal and interpolates over the triangle that holds the point.
// With corners g 100, l 120, o 140, r 180 and fractions 0.75 and 0.5, the far triangle gives 180 -
// 60 * 0.5 - 40 * 0.25 = 140.
float TerrainEngine::GlobalHeightSample(double x, double z) const
{
    if (planet_extent <= 0) return 0.0f;
    const double u = x * 512.0 / planet_extent, v = z * 256.0 / planet_extent;
    const int i = static_cast<int>(u), j = static_cast<int>(v);
    const float tu = static_cast<float>(u - i), tv = static_cast<float>(v - j);
    const float g = GlobalHeightMapAt(i, j), l = GlobalHeightMapAt(i + 1, j);
    const float o = GlobalHeightMapAt(i, j + 1), r = GlobalHeightMapAt(i + 1, j + 1);
    if (tu + tv > 1.0f) return r + (l - r) * (1.0f - tv) + (o - r) * (1.0f - tu);
    return g + tu * (l - g) + tv * (o - g);
}

// Works in place modulo 256: 1 becomes 255, while 0 and 128 stay. A second call on the same data
// undoes the first.
void TerrainEngine::NegateHeightMaps()
{
    if (!current_planet) return;
    const auto negate = [](std::vector<std::uint8_t>& map) {
        for (std::uint8_t& b : map) b = static_cast<std::uint8_t>(256 - b);
    };
    if (current_planet->global_height_map_negated == 1) negate(global_height_map_buffer);
    if (current_planet->height_map_negated == 1) negate(height_map_buffer);
}

// Climate row for a z position: 0 at the map's edges, 255 in the middle. Three quarters of the way
// gives 382, folded to 510 - 382 = 128.
int TerrainEngine::LatitudeOf(double z) const
{
    if (planet_extent <= 0) return 0;
    int lat = static_cast<int>(z / planet_extent * 510.0);
    if (lat >= 255) lat = 510 - lat;
    if (lat < 0) lat = -lat;
    return std::min(lat, 255);
}

// Darkens the planet tint where the ground rises from shade_a to shade_b and lightens it where it
// falls: slope 16 and a rise of 3 take 48 off each channel. Under water, depth alone darkens, by 2
// per unit of height.
std::uint32_t TerrainEngine::CellShade(int shade_a, int shade_b, int slope, float height) const
{
    const bool has_water = current_planet_type && current_planet_type->has_water;
    const int s = height >= 0.0f || !has_water ? slope * (shade_b - shade_a) : static_cast<int>(height * -2.0f);
    const int r = clamp_byte(planet_tint_r - s), g = clamp_byte(planet_tint_g - s), b = clamp_byte(planet_tint_b - s);
    return static_cast<std::uint32_t>(r * 65536 + g * 256 + b);
}

void TerrainEngine::ComputeCell(int i, int j, int map_i, int map_j)
{
    ++cells_computed;
    const std::size_t lat = static_cast<std::size_t>(std::clamp(latitude_row, 0, 255));
    // Takes the short way round the ring: origin 250 and i 3 give -247, which becomes 9.
    int rel_x = i - window_origin_x, rel_z = j - window_origin_z;
    if (rel_x < -127) rel_x += 256;
    else if (rel_x > 127) rel_x -= 256;
    if (rel_z < -127) rel_z += 256;
    else if (rel_z > 127) rel_z -= 256;
    i = wrap256(i);
    j = wrap256(j);
    TerrainCell& cell = terrain_cells[static_cast<std::size_t>(i * 256 + j)];

    const int h = HeightMapAt(map_i, map_j);
    float height;
    if (current_planet && current_planet->has_global_height_map) {
        // The cell's world position follows from its distance to the window's map centre, at 800
        // units a cell. With h 120, water 100, g 132 and scale 0.5, the height is (120 - 100 - 112
        // + 132) * 0.5 = 20.
        const double gx = viewer_origin_x + static_cast<double>(map_i - window_map_x) * 800.0;
        const double gz = viewer_origin_z + static_cast<double>(map_j - window_map_z) * 800.0;
        const int g = static_cast<int>(GlobalHeightSample(gx, gz));
        height = (static_cast<float>(h) - climate_water[lat] - 112.0f + static_cast<float>(g)) * climate_scale[lat];
    } else {
        height = (static_cast<float>(h) - climate_water[lat]) * climate_scale[lat];
    }

    // Craters near the viewer press their patch into the cells under their square; a later crater's
    // shading and texture replace an earlier one's, the depths add up.
    int crater_code = 0, shade_a = 0, shade_b = 0;
    // A patch is 128 rows of 256 bytes: depths around 128 in the left half, texture codes for the
    // same points in the right.
    const std::uint8_t* patch =
        !crater_systems.empty() && crater_systems[0].patch_data.size() == 32768 ? crater_systems[0].patch_data.data() : nullptr;
    for (int k = 0; patch && k < near_crater_count; ++k) {
        const PlanetCrater& c = *near_craters[static_cast<std::size_t>(k)];
        const int radius = c.radius;
        if (radius <= 0) continue;
        const int ox = c.cell_x - viewer_cell_x, oz = c.cell_z - viewer_cell_z;
        if (!(ox - radius < rel_x && rel_x < ox + radius && oz - radius < rel_z && rel_z < oz + radius)) continue;
        // Stretches the crater's square over the 128 patch points: at radius 8 the centre cell
        // gives 8 * 64 / 8 = 64. Dropping the outermost points keeps the reads at u + 1 and v - 1
        // inside.
        const int u = (rel_x - (ox - radius)) * 64 / radius;
        const int v = (rel_z - (oz - radius)) * 64 / radius;
        if (!(u > 0 && u < 127 && v > 0 && v < 127)) continue;
        shade_a = patch[v * 256 + u] - 128;
        shade_b = patch[(v - 1) * 256 + u + 1] - 128;
        // Depth grows with the crater: -64 at radius 16 lowers the ground by 8.
        height += static_cast<float>(shade_a * radius / 128);
        const int code = patch[v * 256 + u + 128];
        // Codes name the four entries of crater_texture_codes; any other code leaves the texture be.
        if (code > 0 && code < 4) crater_code = crater_texture_codes[code];
    }

    const int whole = static_cast<int>(height);
    cell.height = height * 50.0f;
    cell.flattened = 0;
    cell.random = static_cast<std::uint8_t>(game_rand() % 255);
    // Compares the cell with a mean that weights it double: 100 beside two neighbours of 80 gives
    // 100 - 90 = 10, rough enough to change the texture below.
    const int roughness = h - (2 * h + HeightMapAt(map_i + 1, map_j) + HeightMapAt(map_i + 1, map_j + 1)) / 4;
    cell.roughness = static_cast<float>(static_cast<std::int8_t>(roughness));
    cell.coast = 0;
    // Crater relief is already in both shades, so map and crater slopes add up along the same
    // diagonal.
    shade_a += h;
    shade_b += HeightMapAt(map_i + 1, map_j - 1);
    cell.colour = CellShade(shade_a, shade_b, static_cast<int>(climate_scale[lat] * 16.0f), height);

    if (whole < 0) {
        if (!current_planet_type || !current_planet_type->has_water) cell.height = 0.0f;
        cell.texture = 0;
    } else {
        int t = 2;
        if (crater_code != 0) {
            t = crater_code;
        } else {
            // The last threshold passed wins, so a row's thresholds should rise; if none is
            // passed, texture 2 stays. Rough ground steps down one texture, but not below 1.
            const int count = std::clamp(climate_texture_height_count, 0, 16);
            for (int k = 0; k < count; ++k)
                if (whole > climate_texture_heights[lat][static_cast<std::size_t>(k)]) t = k;
            if (cell.roughness > 5.0f || cell.roughness < -5.0f) t = std::max(t - 1, 1);
        }
        cell.texture = t;
    }

    // Tiles 0 to 7 are the common ones; about one cell in 30 gets 8 to 11 and one in 60 gets 12 to
    // 15, the later draw replacing the earlier.
    cell.tile = static_cast<std::int32_t>(game_rand() % 8);
    if (game_rand() % 30 == 1) cell.tile = static_cast<std::int32_t>(game_rand() % 4 + 8);
    if (game_rand() % 60 == 1) cell.tile = static_cast<std::int32_t>(game_rand() % 4 + 12);

    const std::uint32_t tile_colour =
        texture_slots[static_cast<std::size_t>(cell.texture & 255)].tile_colours[cell.tile & 15];
    const auto channel = [](std::uint32_t v, int shift) { return static_cast<int>((v >> shift) & 255u); };
    // A tile channel of 190 leaves the shade unchanged: shade 150 with tile 200 gives 160.
    const int r = clamp_byte(channel(cell.colour, 16) + channel(tile_colour, 16) - 190);
    const int g = clamp_byte(channel(cell.colour, 8) + channel(tile_colour, 8) - 190);
    const int b = clamp_byte(channel(cell.colour, 0) + channel(tile_colour, 0) - 190);
    // The colour map is stored row by row, with j first, while terrain_cells puts i first.
    terrain_colour_map[static_cast<std::size_t>(j * 256 + i)] = 0xFF000000u + static_cast<std::uint32_t>(r * 65536 + g * 256 + b);
}

void TerrainEngine::UpdateCells(int cell_x, int cell_z, int map_x, int map_z)
{
    if (terrain_cells.empty()) return;
    window_map_x = map_x;
    window_map_z = map_z;
    const bool gas_giant = current_planet_type && current_planet_type->gaseous;
    if (cell_x != window_last_cell_x || cell_z != window_last_cell_z || refresh_pending) {
        // Has to precede ComputeCell, which reads the collected craters.
        CollectNearCraters();
        if (refresh_pending) {
            window_origin_x = wrap256(cell_x);
            window_origin_z = wrap256(cell_z);
            if (!gas_giant) {
                for (int r = -128; r < 128; ++r) {
                    latitude_row = LatitudeOf(viewer_origin_z + r * 800.0);
                    for (int c = -128; c < 128; ++c)
                        ComputeCell(window_origin_x + c, window_origin_z + r, map_x + c, map_z + r);
                }
            }
            window_last_cell_x = cell_x;
            window_last_cell_z = cell_z;
            viewer_last_move[0] = viewer_last_move[1] = 0.0f;
            UpdateSky();
        } else {
            // Shortest signed step across the wrap: from 255 to 0 the difference 255 becomes -1,
            // one cell forward, so just column 127 enters.
            const auto bring = [](int d) { return d > 128 ? d - 256 : d < -128 ? d + 256 : d; };
            const int dx = bring(window_last_cell_x - cell_x), dz = bring(window_last_cell_z - cell_z);
            if (dx != 0) {
                window_origin_x = wrap256(window_origin_x - dx);
                const int first = dx < 0 ? 128 + dx : -128, last = dx < 0 ? 127 : -128 + dx - 1;
                if (!gas_giant) {
                    for (int r = -128; r < 128; ++r) {
                        // The rows still belong to the old z origin during this pass, so dz is
                        // added to reach their true place.
                        latitude_row = LatitudeOf(viewer_origin_z + (r + dz) * 800.0);
                        for (int c = first; c <= last; ++c)
                            ComputeCell(window_origin_x + c, window_origin_z + r, map_x + c, map_z + r + dz);
                    }
                }
                // Stored before the recursive call, which then finds dx 0 and handles z alone;
                // otherwise it would not end.
                window_last_cell_x = cell_x;
                // The rows that enter follow as a step along z alone.
                UpdateCells(cell_x, cell_z, map_x, map_z);
                return;
            }
            if (dz != 0) {
                window_origin_z = wrap256(window_origin_z - dz);
                const int first = dz < 0 ? 128 + dz : -128, last = dz < 0 ? 127 : -128 + dz - 1;
                if (!gas_giant) {
                    for (int r = first; r <= last; ++r) {
                        latitude_row = LatitudeOf(viewer_origin_z + r * 800.0);
                        for (int c = -128; c < 128; ++c)
                            ComputeCell(window_origin_x + c, window_origin_z + r, map_x + c, map_z + r);
                    }
                }
            }
            window_last_cell_x = cell_x;
            window_last_cell_z = cell_z;
        }
    }
    // Runs on each call, even when no cell has changed.
    if (!gas_giant) TextureWritePixelsWrapped(tmap_texture, terrain_colour_map.data());
}
