// The near-ground detail layer: the fine grid over the 3 x 3 cells around the viewer, its nine
// transition tiles, the detail-texture patch under the viewer's feet, and the fine-grid heights.
#include "terrain/terrain_detail.h"

#include "terrain/pte_facade.h"
#include "terrain/terrain_engine.h"
#include "terrain/terrain_window.h"
#include "terrain/texture_helpers.h"
#include "terrain/vertex_programs.h"

#include "core/error_log.h"
#include "core/render_switches.h"
#include "gfx/gfx_device.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// The one shared layer: the mask samplers and TerrainEngine::DrawDetail read it directly, and its
// engine member says which engine it currently serves.
DetailLayer detail_layer;

namespace {

constexpr float cell_units = 800.0f;
// Tiles whose base is this slot get no base mesh in DrawTiles, only their layers.
constexpr int water_slot = 64;

// A byte of a per-texture table; a table that was not loaded reads as zeros.
int table_at(const std::vector<std::uint8_t>& table, int at)
{
    // The sign is tested first, because a negative index cast to size_t would turn into a huge
    // one.
    return at >= 0 && static_cast<std::size_t>(at) < table.size() ? table[static_cast<std::size_t>(at)] : 0;
}

// Reads a mask atlas: at most its 16384 bytes; a shorter file leaves the rest zero, a missing one
// leaves it all zero and says so.
void read_atlas(const TerrainEngine& engine, const char* name, std::vector<std::uint8_t>& atlas)
{
    // Refilled with zeros on each call, so nothing of an earlier atlas survives a short or missing
    // file.
    atlas.assign(DetailLayer::atlas_bytes, 0);
    std::string bytes;
    if (!terrain_read_file(engine, name, bytes)) {
        char line[160];
        std::snprintf(line, sizeof line, "%i Cannot find file %s", 6144, name);
        append_debug_log(line);
        std::fprintf(stderr, "%s\n", line);
        return;
    }
    std::memcpy(atlas.data(), bytes.data(), std::min<std::size_t>(bytes.size(), atlas.size()));
}

// Does nothing without a device, for a buffer id below 0 or for an empty list, so callers need not
// check whether the buffers were ever made. The buffer must have room for the whole list.
void write_vertices(int buffer, const std::vector<TerrainVertex>& vertices)
{
    if (!gfx_device || buffer < 0 || vertices.empty()) return;
    const int count = static_cast<int>(vertices.size());
    // A lock that gives no memory leaves the buffer as it was.
    if (void* v = gfx_device->LockVertexBuffer(buffer, 0, count, 0)) {
        std::memcpy(v, vertices.data(), sizeof(TerrainVertex) * vertices.size());
        gfx_device->UnlockVertexBuffer(buffer);
    }
}

// Has the same guards as write_vertices, and likewise skips the copy when the lock gives no
// memory.
void write_indices(int buffer, const std::vector<std::uint16_t>& indices)
{
    if (!gfx_device || buffer < 0 || indices.empty()) return;
    if (std::uint16_t* i = gfx_device->LockIndexBuffer(buffer, 0, static_cast<int>(indices.size()))) {
        std::memcpy(i, indices.data(), sizeof(std::uint16_t) * indices.size());
        gfx_device->UnlockIndexBuffer(buffer);
    }
}

void set_stage(GfxDevice& d, int stage, int colour_op, int colour1, int colour2, int alpha_op, int alpha1, int alpha2)
{
    d.SetTextureStageState(stage, kTssColorOp, static_cast<std::uint32_t>(colour_op));
    d.SetTextureStageState(stage, kTssColorArg1, static_cast<std::uint32_t>(colour1));
    d.SetTextureStageState(stage, kTssColorArg2, static_cast<std::uint32_t>(colour2));
    d.SetTextureStageState(stage, kTssAlphaOp, static_cast<std::uint32_t>(alpha_op));
    d.SetTextureStageState(stage, kTssAlphaArg1, static_cast<std::uint32_t>(alpha1));
    d.SetTextureStageState(stage, kTssAlphaArg2, static_cast<std::uint32_t>(alpha2));
}

} // namespace

// The atlas is 128 x 128 bytes holding sixteen 32 x 32 masks, four to a row, and the rotation
// counts quarter turns. Mask 6 starts at row 32, column 64; with rotation 1, column 3 and row 5 it
// reads row 32 + 32 - 3 = 61 and column 64 + 5 = 69. A mask number outside 0..15 gives 4, not 0,
// and a null atlas gives 0.
std::uint32_t mask_atlas_sample(const std::uint8_t* atlas, int mask, int rotation, int column, int row)
{
    if (mask < 0 || mask > 15) return 4;
    // Clamping first keeps a request beyond the mask on its own border.
    const int b = std::clamp(column, 0, 31), c = std::clamp(row, 0, 31);
    const int top = 32 * (mask / 4), left = 32 * (mask % 4);
    int r = top + c, s = left + b;
    switch (rotation) {
    case 1:
        r = top + 32 - b, s = left + c;
        break;
    case 2:
        r = top + 32 - c, s = left + 32 - b;
        break;
    case 3:
        r = top + b, s = left + 32 - c;
        break;
    default:
        break;
    }
    // Offset 32 reaches the first texel of the neighbouring mask; below the bottom row it stays inside.
    r = std::clamp(r, 0, 127);
    s = std::clamp(s, 0, 127);
    return atlas ? atlas[r * 128 + s] : 0;
}

std::uint32_t TransitionMaskSample(int mask, int rotation, int column, int row)
{
    return mask_atlas_sample(detail_layer.transition_masks.data(), mask, rotation, column, row);
}

std::uint32_t CoastMaskSample(int mask, int rotation, int column, int row)
{
    return mask_atlas_sample(detail_layer.coast_masks.data(), mask, rotation, column, row);
}

// The engine must be set beforehand, otherwise the mask atlases are not read. Buffers are created
// only where the id is below 0, so a second call reuses those it finds. The tiles are left flat
// and without layers; TakeBlock and then RebuildTiles give them their ground.
void DetailLayer::Init()
{
    CreateDetailProgram();
    for (int l = -1; l <= 1; ++l)
        for (int m = -1; m <= 1; ++m) {
            // l steps along z and m along x, both from -1 to 1, so tile 4 is the one in the
            // middle.
            TransitionTile& tile = tiles[static_cast<std::size_t>(3 * (l + 1) + (m + 1))];
            tile.layer_count = 0;
            tile.vertex_count = TransitionTile::vertex_total;
            tile.triangle_count = 2048;
            tile.vertices.assign(TransitionTile::vertex_total, TerrainVertex{});
            // A side of 32 squares has 33 points, as both edges are included. Neighbouring tiles
            // therefore each hold their own copy of the shared edge.
            for (int r = 0; r <= 32; ++r)
                for (int s = 0; s <= 32; ++s) {
                    TerrainVertex& v = tile.vertices[static_cast<std::size_t>(33 * r + s)];
                    const float fs = static_cast<float>(s) / 32.0f, fr = static_cast<float>(r) / 32.0f;
                    // Points stand 25 units apart, which is the 800 units of a cell over 32
                    // squares.
                    v.x = 25.0f * static_cast<float>(s) + 800.0f * static_cast<float>(m);
                    v.y = 0.0f;
                    // The middle row of tiles runs from -800 to 0 in z, whereas the middle column
                    // runs from 0 to 800 in x. DrawDetail places its patch by the same rule.
                    v.z = 25.0f * static_cast<float>(r) - 800.0f + 800.0f * static_cast<float>(l);
                    v.colour = 0x11FFFFFFu;
                    // The base texture repeats four times over a cell, the detail texture 64 times.
                    v.tu = (fs + 1.0f) * 4.0f;
                    v.tv = (fr + 1.0f) * 4.0f;
                    v.tu2 = (fs + 1.0f) * 64.0f;
                    v.tv2 = (fr + 1.0f) * 64.0f;
                }
            for (TransitionLayer& layer : tile.layers) {
                // Each layer has vertices of its own because its alpha differs from point to
                // point; the index list is shared by the whole tile.
                layer.vertices = tile.vertices;
                if (gfx_device && layer.vertex_buffer < 0)
                    layer.vertex_buffer =
                        gfx_device->CreateVertexBuffer(TransitionTile::vertex_total, terrain_vertex_type, 0);
            }
            tile.indices.clear();
            tile.indices.reserve(TransitionTile::index_total);
            for (int p = 0; p < 32; ++p)
                for (int q = 0; q < 32; ++q) {
                    const int a = 33 * p + q;
                    // Two triangles for a square, sharing the diagonal from a + 1 to a + 33: the
                    // first square gives 1, 33, 0 and 1, 34, 33. HeightAt splits its squares along
                    // the same diagonal, so the two must change together.
                    for (const int index : {a + 1, a + 33, a, a + 1, a + 34, a + 33})
                        tile.indices.push_back(static_cast<std::uint16_t>(index));
                }
            if (gfx_device) {
                if (tile.index_buffer < 0) tile.index_buffer = gfx_device->CreateIndexBuffer(TransitionTile::index_total);
                if (tile.vertex_buffer < 0)
                    tile.vertex_buffer =
                        gfx_device->CreateVertexBuffer(TransitionTile::vertex_total, terrain_vertex_type, 0);
            }
            write_indices(tile.index_buffer, tile.indices);
            write_vertices(tile.vertex_buffer, tile.vertices);
        }
    if (engine) {
        read_atlas(*engine, "trans2.raw", transition_masks);
        read_atlas(*engine, "transcoast.raw", coast_masks);
    }
    detail_texture = -1;
    if (gfx_device) {
        // Nine squares of two triangles need 54 indices, and their corners are a grid of 4 x 4
        // vertices.
        if (quad_index_buffer < 0) quad_index_buffer = gfx_device->CreateIndexBuffer(54);
        if (quad_vertex_buffer < 0)
            quad_vertex_buffer = gfx_device->CreateVertexBuffer(16, terrain_vertex_type, kUsageDynamic | kUsageWriteOnly);
        std::vector<std::uint16_t> quad;
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j) {
                const int c = 4 * k + j;
                // The first square gives 5, 4, 0 and 1, 5, 0. The steps of 4 follow the order in
                // which DrawDetail writes its vertices.
                for (const int index : {c + 5, c + 4, c, c + 1, c + 5, c}) quad.push_back(static_cast<std::uint16_t>(index));
            }
        write_indices(quad_index_buffer, quad);
    }
    // A zero in the middle entry means that no block has been taken: BuildGrid and HeightAt both
    // stop on it.
    std::memset(block, 0, sizeof block);
    shore_tile_present = 0;
    // Set last, since RebuildTiles and both draw methods do nothing until it is true.
    started = true;
}

void DetailLayer::FreeTiles()
{
    // The id is forgotten even when the device is gone, so a later Init makes new buffers and does
    // not trust an old id.
    const auto release_vb = [](int& id) {
        if (gfx_device && id >= 0) gfx_device->ReleaseVertexBuffer(id);
        id = -1;
    };
    const auto release_ib = [](int& id) {
        if (gfx_device && id >= 0) gfx_device->ReleaseIndexBuffer(id);
        id = -1;
    };
    // The tiles' textures are the planet's slots, released with the planet; here they are forgotten.
    for (TransitionTile& tile : tiles) {
        for (TransitionLayer& layer : tile.layers) {
            release_vb(layer.vertex_buffer);
            layer.vertices = {};
            layer.texture = -1;
        }
        release_vb(tile.vertex_buffer);
        release_ib(tile.index_buffer);
        tile.vertices = {};
        tile.indices = {};
        tile.layer_count = 0;
        tile.is_shore_tile = 0;
        tile.base_texture = -1;
    }
    release_vb(quad_vertex_buffer);
    release_ib(quad_index_buffer);
    ReleaseDetailTexture();
    std::memset(block, 0, sizeof block);
    // The points were the old window's ground: the next engine's trees must not read its light, nor the
    // game's ground queries its heights.
    points.assign(points.size(), DetailPoint{});
    // Cleared only if it still points at this layer's heights, so a pointer set by someone else is
    // left alone.
    if (terrain_fine_heights == heights.data()) terrain_fine_heights = nullptr;
    shore_tile_present = 0;
    started = false;
}

// Can be called twice without harm, as -1 marks the texture as not loaded; DrawDetail loads it
// again when it next needs it.
void DetailLayer::ReleaseDetailTexture()
{
    if (detail_texture != -1) TerrainReleaseTexture(detail_texture);
    detail_texture = -1;
}

// Picks the 3 x 3 patches around patch (q, q) of a list with 2q patches to a row. With q = 2 the
// rows and columns are 1 to 3, and the middle entry is 2 * 4 + 2 = 10. RebuildTiles must follow
// before the new block shows in the tiles.
void DetailLayer::TakeBlock(const PatchList& list, int q)
{
    const int row_length = 2 * q; // patches along a row
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int pr = std::clamp(q - 1 + r, 0, row_length - 1), pc = std::clamp(q - 1 + c, 0, row_length - 1);
            // An empty list puts 0 in all nine entries, which the other methods read as no block.
            block[r][c] = std::clamp(pr * row_length + pc, 0, std::max(list.patch_count - 1, 0));
        }
}

// Points are stored x first, at x * grid + z. Coordinates outside the grid are pulled to its edge,
// which lets callers ask for a neighbour without a check of their own.
float DetailLayer::PointHeight(int x, int z) const
{
    return points[static_cast<std::size_t>(std::clamp(x, 0, grid - 1) * grid + std::clamp(z, 0, grid - 1))].height;
}

std::uint32_t DetailLayer::PointColour(int x, int z) const
{
    return points[static_cast<std::size_t>(std::clamp(x, 0, grid - 1) * grid + std::clamp(z, 0, grid - 1))].colour;
}

std::uint8_t DetailLayer::PointLayerAlpha(int x, int z, int layer) const
{
    const DetailPoint& p = points[static_cast<std::size_t>(std::clamp(x, 0, grid - 1) * grid + std::clamp(z, 0, grid - 1))];
    // The layer number is clamped like the coordinates, so a number outside 0..5 reads the nearest
    // layer and not memory beside the array.
    return p.layer_alpha[std::clamp(layer, 0, 5)];
}

std::uint8_t DetailLayer::PointCoastMask(int x, int z) const
{
    return points[static_cast<std::size_t>(std::clamp(x, 0, grid - 1) * grid + std::clamp(z, 0, grid - 1))].coast_mask;
}

// Works in passes that must keep their order: ground height and light from the base texture, the
// layers blended in, the cell's own slope added, then shading and water, and last the alpha step
// and the copy of the heights. The slope has to come after the layers, since they blend texture
// heights only.
void DetailLayer::BuildGrid()
{
    // Leaving here keeps the previous grid and the published heights as they were.
    if (!engine || !engine->patch_list || block[1][1] == 0) return;
    TerrainEngine& e = *engine;
    const PatchList& list = *e.patch_list;
    const bool has_water = e.current_planet_type && e.current_planet_type->has_water;
    for (int x = 0; x < grid - 1; ++x)
        for (int z = 0; z < grid - 1; ++z) std::fill(Point(x, z).layer_alpha, Point(x, z).layer_alpha + 3, 255);

    shore_tile_present = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            TransitionTile& tile = tiles[static_cast<std::size_t>(3 * i + j)];
            // Block rows run against tile rows, so tile row 0 takes block row 2. Columns run the
            // same way.
            const TerrainPatch& patch = list.patches[static_cast<std::size_t>(block[2 - i][j])];
            const int d = patch.base_texture;
            const TextureSlot& base = e.texture_slots[static_cast<std::size_t>(d)];
            tile.base_texture = base.texture;
            tile.base_slot = d;
            // Decides the pass in which DrawTiles draws the tile: 1 for base slot 0 on a planet
            // type with water, 0 otherwise.
            tile.is_shore_tile = d == 0 && has_water ? 1 : 0;
            if (tile.is_shore_tile) shore_tile_present = 1;
            tile.layer_count = std::min<int>(patch.layer_count, 5);

            for (int k = 0; k < 32; ++k)
                for (int l = 0; l < 32; ++l) {
                    DetailPoint& p = Point(32 * j + l, 32 * i + k);
                    const int t = 32 * k + l;
                    // Table bytes are in half units, so 100 means 50. The next line lifts anything
                    // lower to 1 and makes a flattened patch 1 throughout.
                    p.height = static_cast<float>(table_at(base.height_table, t)) / 2.0f;
                    if (p.height < 1.0f || patch.flattened == 1) p.height = 1.0f;
                    p.light = d >= 128 || d == water_slot ? 255u : static_cast<std::uint32_t>(table_at(base.feature_table, t));
                    p.colour = 0xFF000000u;
                }
            for (int n = 0; n < tile.layer_count; ++n) {
                const int s = patch.layer_textures[n];
                const int m = patch.layer_masks[n], o = patch.layer_rotations[n];
                const TextureSlot& layer = e.texture_slots[static_cast<std::size_t>(s)];
                tile.layers[static_cast<std::size_t>(n)].texture = layer.texture;
                for (int k = 0; k < 32; ++k)
                    for (int l = 0; l < 32; ++l) {
                        DetailPoint& p = Point(32 * j + l, 32 * i + k);
                        const int t = 32 * k + l;
                        const int c = static_cast<int>(CoastMaskSample(m, o, l, k) & 255u);
                        const int edge = static_cast<int>(TransitionMaskSample(m, o, l, k) & 255u);
                        // The two weights add up to 256: an edge of 0 leaves the ground untouched,
                        // and 255 leaves it 1/256.
                        const int f = 256 - edge;
                        // Blends in half units and halves the result. Height 10 with a layer byte
                        // of 100 and an edge of 64 gives (20 * 192 / 256 + 100 * 64 / 256) / 2 =
                        // (15 + 25) / 2 = 20.
                        p.height = (p.height * 2.0f * static_cast<float>(f) / 256.0f +
                                    static_cast<float>(table_at(layer.height_table, t) * edge) / 256.0f) /
                                   2.0f;
                        const std::uint32_t own = p.light * static_cast<std::uint32_t>(f) / 256u;
                        // Slots from 128 up count as fully lit and do not use their feature table,
                        // in the same way as the base above.
                        const int added = s >= 128 ? edge * 255 / 256 : table_at(layer.feature_table, t) * edge / 256;
                        p.light = own + static_cast<std::uint32_t>(added);
                        p.layer_alpha[n] = static_cast<std::uint8_t>(edge);
                        // Each layer overwrites this, so the point keeps the coast value of the
                        // tile's last layer.
                        p.coast_mask = static_cast<std::uint8_t>(c);
                        // Where such a layer is present, even at the faint edge value of 4, it
                        // flattens the texture height to 1.
                        if (s >= 128 && edge >= 4) p.height = 1.0f;
                    }
            }

            // The cell's own shape from its corners: V0..V3 in the order of the patch's corners.
            float corner[4];
            for (int n = 0; n < 4; ++n) {
                // The corner index is clamped so that a bad one still reads inside the vertex
                // table.
                const int at = std::clamp(patch.corners[n], 0, PatchList::vertex_capacity - 1);
                corner[n] = list.vertices[static_cast<std::size_t>(at)].height;
            }
            for (int k = 0; k < 32; ++k)
                for (int l = 0; l < 32; ++l) {
                    DetailPoint& p = Point(32 * j + l, 32 * i + k);
                    const float fl = static_cast<float>(l), fk = static_cast<float>(k);
                    // The cell is two flat triangles that meet on the line l + k = 32, each
                    // measured from its own corner. With corners 3, 1 and 2 at 0, 40 and 80, the
                    // point l = 8, k = 16 gets 0 + 10 + 40 = 50. On the shared line both formulas
                    // give the same height, so no step appears.
                    const float b = l + k < 32 ? corner[3] + (corner[1] - corner[3]) * fl / 32.0f +
                                                     (corner[2] - corner[3]) * fk / 32.0f
                                               : corner[0] + (corner[2] - corner[0]) * (32.0f - fl) / 32.0f +
                                                     (corner[1] - corner[0]) * (32.0f - fk) / 32.0f;
                    p.height += b;
                    // The first match decides. The exact zero test comes before the test for slots
                    // from 128 up, so such a point becomes kind 2 and not 3.
                    if (d == 0) p.kind = 1;
                    else if (d == water_slot || p.height == 0.0f) p.kind = 2;
                    else if (d >= 128) p.kind = 3;
                    else p.kind = 0;
                }
        }

    for (int x = 0; x < grid; ++x)
        for (int z = 0; z < grid; ++z) {
            DetailPoint& p = Point(x, z);
            const int a = static_cast<int>(p.height);
            // Reads the neighbour in the next column, which this loop has not reached yet, so its
            // height is still free of the water changes below. Running x downwards would change
            // the shading.
            const int b = static_cast<int>(PointHeight(x + 1, z - 1));
            const std::uint32_t c = e.CellShade(a, b, 50, 100.0f) & 0x00FFFFFFu;
            p.colour = 0xFF000000u + c;
            // Ground at or above -1 is set to -1 and loses its alpha; deeper ground keeps its
            // height and stays opaque.
            if (p.kind == 1 && has_water) {
                if (p.height >= -1.0f) {
                    p.height = -1.0f;
                    p.colour = c;
                }
            } else if (p.kind == 2) {
                // Ground this low is levelled to 0 and made transparent, while higher points of
                // the same kind stay as they are.
                if (p.height <= 1.5f) {
                    p.height = 0.0f;
                    p.colour = c;
                }
            } else if (p.kind == 3) {
                p.colour = 0x80000000u + c;
            }
            if (p.height == 0.0f) p.colour = c;
        }
    // Points with ground around them lose one step of alpha; a transparent point stays transparent.
    // The sums read the heights of step 6, so the alphas change only after all of them.
    std::vector<std::uint8_t> raised(static_cast<std::size_t>(grid * grid), 0);
    const DetailPoint* at = points.data();
    // The outermost points are skipped, because the sum needs all eight neighbours; their alpha is
    // not changed.
    for (int x = 1; x < grid - 1; ++x)
        for (int z = 1; z < grid - 1; ++z) {
            float sum = 0.0f;
            for (int dx = -1; dx <= 1; ++dx) {
                const DetailPoint* column = at + (x + dx) * grid + z;
                sum += column[-1].height + column[0].height + column[1].height;
            }
            raised[static_cast<std::size_t>(x * grid + z)] = sum > 0.0f;
        }
    // Takes 1 from the alpha byte: 0xFF becomes 0xFE and 0x80 becomes 0x7F. Without the test for
    // zero, a transparent point would wrap round to opaque.
    for (std::size_t k = 0; k < raised.size(); ++k)
        if (raised[k] && (points[k].colour >> 24) > 0) points[k].colour -= 0x01000000u;
    for (std::size_t k = 0; k < points.size(); ++k) heights[k] = points[k].height;
    // Publishes the plain height array to the ground queries. FreeTiles takes it back, so the
    // pointer does not outlive the ground it describes.
    terrain_fine_heights = heights.data();
}

// Turns the fine grid into lit vertices and uploads them. Call it after Init and TakeBlock, and
// again when the tints, the weather light or the darkness change, since these are baked into the
// vertex colours.
void DetailLayer::RebuildTiles()
{
    if (!started || !engine) return;
    BuildGrid();
    const TerrainEngine& e = *engine;
    const int tint[3] = {e.planet_tint_r, e.planet_tint_g, e.planet_tint_b};
    const int climate[3] = {e.climate_tint_r, e.climate_tint_g, e.climate_tint_b};
    const int light[3] = {e.current_weather.light_r, e.current_weather.light_g, e.current_weather.light_b};
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
            TransitionTile& tile = tiles[static_cast<std::size_t>(3 * (i + 1) + (j + 1))];
            // Passes over a tile whose vertex list is not of full size, as FreeTiles leaves it,
            // since the loops below write every point.
            if (tile.vertices.size() != TransitionTile::vertex_total) continue;
            for (int r = 0; r <= 32; ++r)
                for (int s = 0; s <= 32; ++s) {
                    TerrainVertex& v = tile.vertices[static_cast<std::size_t>(33 * r + s)];
                    const float fs = static_cast<float>(s) / 32.0f, fr = static_cast<float>(r) / 32.0f;
                    v.tu = (fs + 1.0f) * 4.0f;
                    v.tv = (fr + 1.0f) * 4.0f;
                    v.tu2 = (fs + 1.0f) * 64.0f;
                    v.tv2 = (fr + 1.0f) * 64.0f;
                    // Tile -1 starts at grid point 0 and tile 0 at 32. Point 32 of one tile is
                    // point 0 of the next, so both get the same height and colour and the seam
                    // stays closed.
                    const int px = s + 32 * j + 32, pz = r + 32 * i + 32;
                    v.y = PointHeight(px, pz);
                    const std::uint32_t p = PointColour(px, pz);
                    std::uint32_t colour = p & 0xFF000000u;
                    for (int ch = 0; ch < 3; ++ch) {
                        const int shift = 16 - 8 * ch;
                        // Averages the ground, planet and climate values, then shifts the result
                        // by the light. With 120, 90 and 150 the mean is 120; light 220 and
                        // darkness 10 give 120 + 220 - 10 - 200 = 130. The clamp stops a channel
                        // from spilling into the next one.
                        const int value = (static_cast<int>((p >> shift) & 255u) + tint[ch] + climate[ch]) / 3 +
                                          light[ch] - e.darkness - 200;
                        colour |= static_cast<std::uint32_t>(std::clamp(value, 0, 255)) << shift;
                    }
                    v.colour = colour;
                }
            for (int n = 0; n < tile.layer_count; ++n) {
                TransitionLayer& layer = tile.layers[static_cast<std::size_t>(n)];
                layer.vertices = tile.vertices;
                // Layers over this slot keep the alpha of the ground points and are not cut by
                // their masks.
                if (tile.base_slot == water_slot) continue;
                for (int r = 0; r <= 32; ++r)
                    for (int s = 0; s <= 32; ++s) {
                        // Stops at 31, unlike the heights above: point 32 belongs to the next
                        // tile, whose layer n may be a different texture with another mask.
                        const int px = std::min(s, 31) + 32 * j + 32, pz = std::min(r, 31) + 32 * i + 32;
                        const std::uint32_t alpha = PointLayerAlpha(px, pz, n);
                        // The alphas are joined bit by bit, not multiplied: 0xFE with 0x81 gives
                        // 0x80. The colour bits pass unchanged.
                        layer.vertices[static_cast<std::size_t>(33 * r + s)].colour &= (alpha << 24) + 0x00FFFFFFu;
                    }
            }
            write_vertices(tile.vertex_buffer, tile.vertices);
            write_indices(tile.index_buffer, tile.indices);
            for (int n = 0; n < tile.layer_count; ++n)
                write_vertices(tile.layers[static_cast<std::size_t>(n)].vertex_buffer,
                               tile.layers[static_cast<std::size_t>(n)].vertices);
        }
}

// Pass 0 draws the tiles that are not shore tiles and pass 1 the shore tiles, so both calls are
// needed for the full block. The base goes first and the layers are blended over it in their
// stored order.
void DetailLayer::DrawTiles(int pass)
{
    if (!started || !engine || !gfx_device) return;
    const TerrainEngine& e = *engine;
    // Skipped when the viewer is more than 1000 units above the ground.
    if (e.viewer_y - e.ground_height > 1000.0f || !render_switches[SWITCH_PTE_GROUND_DETAIL_MESH]) return;
    GfxDevice& d = *gfx_device;
    RenderDevice* render = d.render();
    if (render) {
        render->SetRenderState(kRsAlphaTestEnable, 1);
        render->SetRenderState(kRsAlphaRef, 8);
    }
    // Depth and blend states are set without a push and stay set afterwards; only lighting and
    // culling are put back at the end.
    d.SetState(kStateZEnable, 1);
    d.SetState(kStateZWrite, 1);
    d.PushState(kStateLighting, 1);
    d.PushState(kStateCullMode, kCullCw);
    d.SetState(kStateSrcBlend, kBlendSrcAlpha);
    d.SetState(kStateDestBlend, kBlendInvSrcAlpha);
    d.SetState(kStateAlphaBlend, 1);
    set_stage(d, 0, kTopModulate, kTaTexture, kTaDiffuse, kTopModulate, kTaTexture, kTaDiffuse);
    set_stage(d, 1, kTopModulate, kTaTexture, kTaCurrent, kTopModulate, kTaDiffuse, kTaCurrent);
    SetDetailConstants(0.001f);
    const int detail = e.texture_slots[255].texture;
    for (const TransitionTile& tile : tiles) {
        if (tile.is_shore_tile != pass) continue;
        const bool water_map = tile.base_slot == water_slot;
        if (!water_map) {
            TerrainSetTexture(tile.base_texture, 0);
            TerrainSetTexture(detail, 1);
            terrain_draw_mesh(tile.vertex_buffer, tile.vertex_count, tile.index_buffer, 0, tile.triangle_count);
        }
        for (int n = 0; n < tile.layer_count; ++n) {
            const TransitionLayer& layer = tile.layers[static_cast<std::size_t>(n)];
            // Layers over the water map are pulled forward a little.
            if (water_map) d.SetState(kStateDepthBias, std::bit_cast<int>(-0.0001f));
            TerrainSetTexture(layer.texture, 0);
            TerrainSetTexture(detail, 1);
            terrain_draw_mesh(layer.vertex_buffer, tile.vertex_count, tile.index_buffer, 0, tile.triangle_count);
            if (water_map) d.SetState(kStateDepthBias, 0);
        }
    }
    d.PopState(kStateCullMode);
    d.PopState(kStateLighting);
    if (render) render->SetRenderState(kRsAlphaTestEnable, 0);
}

// Finds the fine-grid square under (x, z) and interpolates on the triangle the point falls in.
// Outside the 3 x 3 cells, or with no block, it returns -1 and grid position 1, 1. Since BuildGrid
// also gives -1 to some points under water, the height alone does not tell a caller that the point
// was outside. Either grid pointer may be null.
float DetailLayer::HeightAt(float x, float z, std::int32_t* grid_x, std::int32_t* grid_z) const
{
    const auto outside = [&] {
        if (grid_x) *grid_x = 1;
        if (grid_z) *grid_z = 1;
        return -1.0f;
    };
    if (!engine || block[1][1] == 0) return outside();
    const float gx = std::floor(x / cell_units), gz = std::floor(z / cell_units);
    const float cx = static_cast<float>(engine->viewer_zone_cell_x), cz = static_cast<float>(engine->viewer_zone_cell_z);
    const float hx = gx - cx, hz = gz - cz;
    if (hx < -1.0f || hx > 1.0f || hz < -1.0f || hz > 1.0f) return outside();
    const float fx = (x - cell_units * gx) / cell_units * 32.0f, fz = (z - cell_units * gz) / cell_units * 32.0f;
    const int u = static_cast<int>(std::floor(fx)) + 32 * static_cast<int>(hx) + 32;
    // Grid rows run against z, so z is mirrored. In the viewer's own cell, 50 units in x give fx =
    // 2 and u = 34, and 30 units in z give fz = 1.2 and v = 62.
    const int v = 63 - static_cast<int>(std::floor(fz)) - 32 * static_cast<int>(hz);
    if (u < 1 || u > 95 || v < 1 || v > 95) return outside();
    // b is mirrored along with v, so it grows towards v + 1: fz = 1.2 gives b = 0.8.
    const float a = fx - std::floor(fx), b = 1.0f - (fz - std::floor(fz));
    if (grid_x) *grid_x = u;
    if (grid_z) *grid_z = v;
    // Beyond the diagonal the height is measured from the far corner, otherwise from the near one.
    // This is the split the tile meshes use, so the result lies on the drawn surface.
    if (a + b > 1.0f) {
        const float h11 = PointHeight(u + 1, v + 1);
        return h11 + (PointHeight(u, v + 1) - h11) * (1.0f - a) + (PointHeight(u + 1, v) - h11) * (1.0f - b);
    }
    const float h = PointHeight(u, v);
    return h + a * (PointHeight(u + 1, v) - h) + b * (PointHeight(u, v + 1) - h);
}

// Draws a patch of 3 x 3 squares that follows the viewer, so its vertices are written anew on each
// call. It reads its heights from the fine grid, which must have been built for this engine.
void TerrainEngine::DrawDetail()
{
    DetailLayer& layer = detail_layer;
    if (!gfx_device || !layer.started || layer.engine != this) return;
    // Only drawn when the viewer is within 30 units of the ground.
    if (viewer_y - ground_height > 30.0f || !render_switches[SWITCH_PTE_GROUND_DETAIL_TEXTURE]) return;
    // With the viewer at or above level 0, ground below that level gets no patch.
    if (viewer_y >= 0.0f && ground_height < 0.0f) return;
    GfxDevice& d = *gfx_device;
    RenderDevice* render = d.render();
    // Gives the square of the cell the viewer stands in: an offset of 412 is 16.48, so square 16.
    const int cx = static_cast<int>(std::floor(viewer_cell_offset_x / 800.0f * 32.0f));
    const int cz = static_cast<int>(std::floor(viewer_cell_offset_z / 800.0f * 32.0f));

    d.PushState(kStateZWrite, 1);
    d.PushState(kStateCullMode, kCullNone);
    d.PushState(kStateSrcBlend, kBlendSrcAlpha);
    // Adds the texture to what is already drawn and does not cover it, so the ground colour stays.
    d.PushState(kStateDestBlend, kBlendOne);
    if (render) render->SetRenderState(kRsAlphaTestEnable, 0);
    d.PushState(kStateAlphaBlend, 1);
    d.PushState(kStateDepthBias, 2);
    set_stage(d, 0, kTopModulate, kTaTexture, kTaDiffuse, kTopModulate, kTaDiffuse, kTaTexture);
    SetDetailConstants(0.1f);

    if (layer.quad_vertex_buffer >= 0)
        if (auto* v = static_cast<TerrainVertex*>(d.LockVertexBuffer(layer.quad_vertex_buffer, 0, 16, kLockDiscard))) {
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) {
                    TerrainVertex& p = v[4 * i + j];
                    p.tu = 8.0f * static_cast<float>(i);
                    p.tv = 8.0f * static_cast<float>(j);
                    p.tu2 = p.tv2 = 0.0f;
                    // Starts one square before the viewer's: for square 16 the columns are at 375,
                    // 400, 425 and 450, with the viewer between the middle two.
                    p.x = 25.0f * static_cast<float>(cx + i - 1);
                    // Converts the vertex position back to grid points: x / 25 + 32 and z / 25 +
                    // 64, the inverse of the tile layout in Init. The small lift keeps the patch
                    // just above the tiles it lies on.
                    p.y = layer.PointHeight(cx + i + 31, 65 - cz - j) + 0.05f;
                    p.z = 25.0f * static_cast<float>(1 - cz - j);
                    p.colour = 0x88888888u;
                }
            d.UnlockVertexBuffer(layer.quad_vertex_buffer);
        }
    // Loaded on first use and kept until ReleaseDetailTexture.
    if (layer.detail_texture == -1) layer.detail_texture = TerrainLoadAlphaTexture("detail2.tga", 0);
    TerrainSetTexture(layer.detail_texture, 0);
    TerrainSetTexture(layer.detail_texture, 1);
    d.SetState(kStateFogEnable, 0);
    // Pending states go out before the direct calls below, which then have the last word. Flushing
    // after them could undo the depth write setting.
    d.FlushStates();
    if (render) {
        render->SetRenderState(kRsAlphaBlendEnable, 1);
        render->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
        render->SetRenderState(kRsDestBlend, kBlendOne);
        render->SetRenderState(kRsZWriteEnable, 0);
        render->SetRenderState(kRsShadeMode, kShadeGouraud);
        render->SetRenderState(kRsFogEnable, 0);
    }
    d.SetPixelShader(-1);
    // Three by three squares make 18 triangles over the 16 vertices.
    terrain_draw_mesh(layer.quad_vertex_buffer, 16, layer.quad_index_buffer, 0, 18);
    if (render) {
        // Depth writing was switched off directly on the render device, so it is switched on again
        // the same way.
        render->SetRenderState(kRsZWriteEnable, 1);
        render->SetRenderState(kRsAlphaTestEnable, 1);
    }
    // The pops mirror the pushes in reverse order; a state pushed above needs its pop here.
    d.PopState(kStateDepthBias);
    d.PopState(kStateAlphaBlend);
    d.PopState(kStateDestBlend);
    d.PopState(kStateSrcBlend);
    d.PopState(kStateCullMode);
    d.PopState(kStateZWrite);
}
