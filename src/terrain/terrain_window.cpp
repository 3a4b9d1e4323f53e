// The terrain window: its patches with their texture layers and coast masks, the vertex grid, and the
// refresh that keeps them around the viewer.
#include "terrain/terrain_window.h"

#include "terrain/terrain_detail.h"

#include "core/fatal_error.h"
#include "terrain/terrain_engine.h"

#include <algorithm>
#include <initializer_list>
#include <new>

namespace {

// Turns the cells around the viewer into patches and vertices. RefreshTerrain drives it: it clamps
// the radius, updates the cells, has ComputeLayers pick each patch's textures and masks, writes
// the vertices, and then brings the batches and the detail layer up to date. ComputeLayers packs
// the neighbours that share a texture into a bit set, and choose_terrain_mask turns that set into
// a mask and rotation whose corners BuildMaskUVTable has laid out. Ground storage must exist
// before a refresh does anything; without a patch list the cells are updated but no patches are
// built.
constexpr unsigned bit(int dx, int dz)
{
    for (int k = 0; k < 8; ++k)
        if (terrain_neighbour_offsets[k][0] == dx && terrain_neighbour_offsets[k][1] == dz) return 1u << k;
    return 0;
}

// needed is a set of neighbour bits; code picks an entry of mask_uv_table and rotation one of its
// four turns.
struct MaskRule {
    unsigned needed;
    int code, rotation;
};

// Each name is the bit of a neighbour's place in terrain_neighbour_offsets, so these sets match
// the ones ComputeLayers builds with 1u << k.
constexpr unsigned nw = bit(-1, -1), ne = bit(1, -1), sw = bit(-1, 1), se = bit(1, 1);
constexpr unsigned n = bit(0, -1), w = bit(-1, 0), e = bit(1, 0), s = bit(0, 1);

// Applied in order; every rule whose neighbours are all present replaces the choice. All four diagonal
// neighbours take mask 8 in its first rotation.
constexpr MaskRule mask_rules[46] = {
    {nw, 5, 0},           {ne, 5, 3},           {sw, 5, 1},           {se, 5, 2},
    {nw | se, 16, 0},     {ne | sw, 16, 1},     {nw | ne, 4, 0},      {ne | se, 4, 3},
    {se | sw, 4, 2},      {sw | nw, 4, 1},      {nw | ne | sw, 7, 0}, {ne | se | nw, 7, 3},
    {se | sw | ne, 7, 2}, {sw | nw | se, 7, 1}, {nw | ne | sw | se, 8, 0},
    {n, 1, 2},            {w, 1, 3},            {e, 1, 1},            {s, 1, 0},
    {n | sw, 9, 0},       {w | se, 9, 1},       {e | nw, 9, 3},       {s | ne, 9, 2},
    {n | se, 10, 0},      {w | ne, 10, 1},      {e | sw, 10, 3},      {s | nw, 10, 2},
    {n | sw | se, 11, 0}, {w | ne | se, 11, 1}, {e | sw | nw, 11, 3}, {s | nw | ne, 11, 2},
    {n | s, 13, 2},       {w | e, 13, 1},       {n | w, 3, 3},        {w | s, 3, 0},
    {e | n, 3, 2},        {s | e, 3, 1},        {n | w | se, 12, 0},  {w | s | ne, 12, 1},
    {e | n | sw, 12, 3},  {s | e | nw, 12, 2},  {n | w | e, 14, 1},   {w | s | n, 14, 2},
    {e | n | s, 14, 0},   {s | e | w, 14, 3},   {n | w | e | s, 15, 0},
};

// Table corners 0..3 land on the patch corners 3, 2, 0, 1.
constexpr int patch_corner_of[4] = {3, 2, 0, 1};

} // namespace

// The last rule that fits wins, so a rule for more neighbours must stand after those it contains.
// With n, w and nw present the choice goes from mask 5 to mask 1 and ends at mask 3 in rotation 3.
// An empty set keeps the default choice.
MaskChoice choose_terrain_mask(unsigned present)
{
    MaskChoice choice;
    for (const MaskRule& rule : mask_rules)
        if ((present & rule.needed) == rule.needed) choice = {rule.code, rule.rotation};
    return choice;
}

TerrainEngine::TerrainEngine()
{
    BuildMaskUVTable();
}

void TerrainEngine::MakeGroundStorage()
{
    // A second call must not wipe ground that is in use. RefreshTerrain and the height readers
    // take empty cells to mean that there is no ground yet.
    if (!terrain_cells.empty()) return;
    height_map_buffer.assign(1024 * 1024, 0);
    global_height_map_buffer.assign(512 * 256, 0);
    terrain_cells.assign(256 * 256, TerrainCell{});
    terrain_colour_map.assign(256 * 256, 0);
}

void TerrainEngine::BuildMaskUVTable()
{
    static constexpr float unit[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // Entries 0 to 15 are squares of a 4 by 4 atlas: entry 6 is column 2, row 1, with u from 0.5
    // to 0.75 and v from 0.25 to 0.5. From 17 on the start is the origin and the size sets the
    // span: 18 covers 16 repeats, 19 covers 200, and 20 covers the texture once.
    for (int entry = 0; entry < 21; ++entry) {
        int col = entry % 4, row = entry / 4;
        float size = 4.0f;
        if (entry == 16) col = 2, row = 2;
        if (entry >= 17) col = 0, row = 0;
        if (entry == 18) size = 0.0625f;
        if (entry == 19) size = 0.005f;
        if (entry == 20) size = 1.0f;
        for (int t = 0; t < 4; ++t) {
            for (int corner = 0; corner < 4; ++corner) {
                const float* a = unit[(corner + t) % 4];
                mask_uv_table[entry][t][corner][0] = (a[0] + static_cast<float>(col)) / size;
                mask_uv_table[entry][t][corner][1] = (a[1] + static_cast<float>(row)) / size;
            }
            if (entry != 16) continue;
            // The diagonal mask: two corners meet in every rotation.
            auto& r = mask_uv_table[16][t];
            // Reads entry 5, which the ascending loop has already filled.
            if (t == 1 || t == 3)
                for (int corner = 0; corner < 4; ++corner)
                    for (int k = 0; k < 2; ++k) r[corner][k] = mask_uv_table[5][t][corner][k];
            if (t == 0 || t == 1) std::copy(r[0], r[0] + 2, r[2]);
            else std::copy(r[2], r[2] + 2, r[0]);
        }
    }
}

void TerrainEngine::CreatePatchList()
{
    if (patch_list) return;
    patch_list = ORVAX_CHECK_ALLOC(new (std::nothrow) PatchList());
    detail_layer.engine = this;
    detail_layer.Init();
}

void TerrainEngine::FreePatchList()
{
    delete patch_list;
    patch_list = nullptr;
    // The detail layer serves one engine at a time, so its tiles are freed only while this engine
    // holds it.
    if (detail_layer.engine == this) {
        detail_layer.FreeTiles();
        detail_layer.engine = nullptr;
    }
}

void TerrainEngine::ComputeLayers(int i, int j, int patch_number)
{
    TerrainPatch& patch = patch_list->patches[static_cast<std::size_t>(patch_number)];
    TerrainCell& cell = CellAt(i, j);
    patch.base_texture = static_cast<std::uint8_t>(cell.texture);
    patch.base_tile = static_cast<std::uint8_t>(cell.tile);
    patch.flattened = cell.flattened;
    patch.layer_count = 0;
    cell.site_layer = 0;
    int neighbour[8];
    for (int k = 0; k < 8; ++k)
        neighbour[k] = CellAt(i + terrain_neighbour_offsets[k][0], j + terrain_neighbour_offsets[k][1]).texture;
    const int own = cell.texture;

    // Higher textures around the cell blend over it, lowest first; a patch holds five.
    int layers[8];
    int layer_count = 0;
    // A cell of texture 3 with neighbours 9, 5, 9 and 3 gets the layers 5 and 9. Cells of texture
    // 127 and up take none. When more than five are found, the highest are dropped.
    if (own < 127) {
        for (int k = 0; k < 8; ++k)
            if (neighbour[k] > own && std::find(layers, layers + layer_count, neighbour[k]) == layers + layer_count) {
                // Kept in ascending order as they are found (at most eight).
                int at = layer_count++;
                for (; at > 0 && layers[at - 1] > neighbour[k]; --at) layers[at] = layers[at - 1];
                layers[at] = neighbour[k];
            }
        layer_count = std::min(layer_count, 5);
    }

    // Water next to land is a coast patch at sea level.
    if ((own == 0 || own == 64) && current_planet_type && current_planet_type->has_water) {
        unsigned land = 0;
        for (int k = 0; k < 8; ++k)
            if (neighbour[k] != 0 && neighbour[k] != 64) land |= 1u << k;
        if (land) {
            const MaskChoice coast = choose_terrain_mask(land);
            patch.base_texture = 64;
            patch.base_tile = static_cast<std::uint8_t>(coast.code);
            patch.base_rotation = static_cast<std::uint8_t>(coast.rotation);
            cell.coast = 1;
            cell.tile = coast.code;
            cell.random = static_cast<std::uint8_t>(coast.rotation);
            // These are the patch's four corners, three of them stored in neighbouring cells.
            // RefreshTerrain writes the vertices after its patch loop, so they see these zeros
            // whichever patch set them.
            for (const auto& [dx, dz] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}})
                CellAt(i + dx, j + dz).height = 0.0f;
        }
    }

    for (int k = 0; k < layer_count; ++k) {
        unsigned present = 0;
        for (int m = 0; m < 8; ++m)
            if (neighbour[m] == layers[k]) present |= 1u << m;
        const MaskChoice choice = choose_terrain_mask(present);
        patch.layer_textures[k] = static_cast<std::uint8_t>(layers[k]);
        // Textures from 128 up use entry 20, one whole texture per patch. Lower ones take the
        // cell's tile, which the coast branch above may have just changed.
        if (layers[k] >= 128) {
            patch.layer_tiles[k] = 20;
            cell.site_layer = 1;
        } else {
            patch.layer_tiles[k] = static_cast<std::uint8_t>(cell.tile);
        }
        patch.layer_masks[k] = static_cast<std::uint8_t>(choice.code);
        patch.layer_rotations[k] = static_cast<std::uint8_t>(choice.rotation);
    }
    patch.layer_count = static_cast<std::uint8_t>(layer_count);
}

void TerrainEngine::RefreshTerrain(int update_scenes)
{
    // Nothing to refresh before the first planet.
    if (!terrain_enabled || terrain_cells.empty()) return;
    window_rebuilt = 0;
    ClampOrWrap(0, 25, &window_radius, 1);
    // One ring wider than the radius. At the largest radius, 25, q is 26, which gives 53 * 53 =
    // 2809 vertices and 52 * 52 = 2704 patches.
    const int q = window_radius + 1;
    // Runs before the same-cell test, so the sky is updated even while the viewer stays in one
    // cell.
    UpdateSky();
    if (viewer_zone_cell_x == rebuilt_cell_x && viewer_zone_cell_z == rebuilt_cell_z && !refresh_pending &&
        !refresh_forced)
        return;
    rebuilt_cell_x = viewer_zone_cell_x;
    rebuilt_cell_z = viewer_zone_cell_z;
    UpdateCells(viewer_zone_cell_x, viewer_zone_cell_z, viewer_map_x, viewer_map_z);

    if (current_planet_type && current_planet_type->gaseous) {
        refresh_pending = refresh_forced = 0;
        ScanScenes(current_planet_index, viewer_origin_x, viewer_origin_z, 19200.0f, 0);
        return;
    }
    ScanScenes(current_planet_index, viewer_origin_x, viewer_origin_z, 102400.0f, 1);

    if (patch_list) {
        PatchList& list = *patch_list;
        const int row_length = 2 * q + 1;
        list.vertex_count = row_length * row_length;
        list.patch_count = (row_length - 1) * (row_length - 1);
        int number = 0;
        for (int r = 0; r < row_length - 1; ++r) {
            const int j = (window_origin_z - q + r) & 255;
            for (int c = 0; c < row_length - 1; ++c, ++number) {
                const int i = (window_origin_x - q + c) & 255;
                TerrainPatch& patch = list.patches[static_cast<std::size_t>(number)];
                // The vertex at the patch's low column and row. With rows of 3 vertices, the patch
                // at r 1, c 0 has v 3 and the corners 4, 7, 3, 6.
                const int v = r * row_length + c;
                patch.in_use = 1;
                patch.flattened = 0;
                patch.corners[0] = v + 1;
                patch.corners[1] = v + row_length + 1;
                patch.corners[2] = v;
                patch.corners[3] = v + row_length;
                patch.base_texture = static_cast<std::uint8_t>(CellAt(i, j).texture);
                ComputeLayers(i, j, number);
                const auto place = [this](float (&u)[4], float (&tv)[4], int entry, int rotation) {
                    // Tiles come from cell data, so both indices are forced into the table's 21
                    // entries and 4 rotations.
                    entry = std::clamp(entry, 0, 20);
                    rotation &= 3;
                    for (int corner = 0; corner < 4; ++corner) {
                        u[patch_corner_of[corner]] = mask_uv_table[entry][rotation][corner][0];
                        tv[patch_corner_of[corner]] = mask_uv_table[entry][rotation][corner][1];
                    }
                };
                if (patch.base_texture == 64) place(patch.tex_u[0], patch.tex_v[0], patch.base_tile, patch.base_rotation);
                else place(patch.tex_u[0], patch.tex_v[0], CellAt(i, j).tile, 0);
                for (int k = 0; k < patch.layer_count; ++k) {
                    // Slot 0 holds the base texture, so layer k has its texture coordinates in
                    // slot k + 1 but its mask in slot k.
                    place(patch.tex_u[k + 1], patch.tex_v[k + 1], patch.layer_tiles[k], 0);
                    place(patch.mask_u[k], patch.mask_v[k], patch.layer_masks[k], patch.layer_rotations[k]);
                }
            }
        }
        // A texture spans four cells, so its start follows the viewer's cell modulo 4, which keeps
        // the pattern fixed to the ground as the window moves. Adding 4 turns a remainder of -3
        // into 1. As 256 is a multiple of 4, the pattern also runs on across a zone's edge.
        const float u_start = static_cast<float>(((viewer_zone_cell_x % 4) + 4) % 4) / 4.0f;
        const float v_start = static_cast<float>(((viewer_zone_cell_z % 4) + 4) % 4) / 4.0f;
        int index = 0;
        for (int r = -q; r <= q; ++r) {
            for (int c = -q; c <= q; ++c, ++index) {
                TerrainCell& cell = CellAt(window_origin_x + c, window_origin_z + r);
                // Only water keeps a negative height.
                if (cell.height < 0.0f && cell.texture != 0) cell.height = 0.0f;
                const float h = cell.height;
                WindowVertex& vertex = list.vertices[static_cast<std::size_t>(index)];
                vertex.x = static_cast<float>(c) * 800.0f;
                vertex.height = h;
                vertex.z = static_cast<float>(-r) * 800.0f;
                const auto channel = [&](int shift, int tint, int climate_tint, int light) {
                    // A light of 200 with no darkness leaves the average as it is: 120, 150 and 90
                    // give 120, or 60 at a negative height. The clamp keeps a channel from
                    // spilling into the others when they are packed.
                    int value = (static_cast<int>((cell.colour >> shift) & 255u) + tint + climate_tint) / 3 - darkness +
                                light - 200;
                    value = std::clamp(value, 0, 255);
                    return h < 0.0f ? value / 2 : value;
                };
                const int red = channel(16, planet_tint_r, climate_tint_r, current_weather.light_r);
                const int green = channel(8, planet_tint_g, climate_tint_g, current_weather.light_g);
                const int blue = channel(0, planet_tint_b, climate_tint_b, current_weather.light_b);
                const bool border = c == -q || c == q || r == -q || r == q;
                // The outer ring gets alpha 0 and the vertices inside it 255.
                vertex.colour = (border ? 0u : 0xFF000000u) | static_cast<std::uint32_t>(red << 16 | green << 8 | blue);
                vertex.u = u_start + 0.25f * static_cast<float>(c + q);
                vertex.v = v_start + 0.25f * static_cast<float>(r + q);
            }
        }
    }
    refresh_pending = refresh_forced = 0;
    if (patch_list) {
        BuildTerrainBatches();
        if (detail_layer.engine == this) {
            // The patches and vertices must be finished by now: the detail layer takes its block
            // from the patch list and then rebuilds its tiles.
            detail_layer.TakeBlock(*patch_list, q);
            detail_layer.RebuildTiles();
        }
    }
    if (update_scenes) ScanScenes(current_planet_index, viewer_origin_x, viewer_origin_z, 19200.0f, 0);
    window_rebuilt = 1;
}
