// The terrain mesh: the window's patches as one vertex and one index buffer per refresh, grouped into a
// batch per base texture and per overlay texture; and the terrain passes that draw them.
#include "terrain/terrain_detail.h"
#include "terrain/terrain_engine.h"
#include "terrain/terrain_mesh.h"
#include "terrain/terrain_window.h"
#include "terrain/texture_helpers.h"
#include "terrain/vertex_programs.h"

#include "core/debug_log.h"
#include "gfx/gfx_device.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device.h"

#include <algorithm>
#include <bit>
#include <cstring>

// Turns the window's patch list into one vertex array and one index array, copies both to device
// buffers and draws ranges of them per texture. CreateTerrainBuffers sizes the arrays and makes
// the buffers, BuildTerrainBatches fills them and records the ranges in terrain_batches, and
// DrawTerrain runs a pass over those ranges through DrawTerrainBatches and terrain_draw_mesh. The
// buffers must exist for a build to reach the device; without them it still fills the arrays. Land
// bases share the window's vertices, while water, site and overlay cells get four of their own for
// texture coordinates the window's vertices do not hold.
std::uint64_t terrain_triangles_drawn = 0;

void terrain_draw_mesh(int vertex_buffer, int vertex_count, int index_buffer, int first_index, int triangles)
{
    if (!gfx_device || triangles <= 0) return;
    RenderDevice* render = gfx_device->render();
    // The detail program is used only on the render device it was made for; with any other device,
    // or without a program, the fixed pipeline draws the same range.
    if (detail_program.program && detail_program.device == render)
        gfx_device->DrawIndexedVBWithShader(vertex_buffer, 0, vertex_count, index_buffer, first_index, triangles,
                                            detail_program.program, kPrimTriangleList);
    else
        gfx_device->DrawIndexedVBFixed(vertex_buffer, 0, vertex_count, index_buffer, first_index, triangles,
                                       kPrimTriangleList);
    terrain_triangles_drawn += static_cast<std::uint64_t>(triangles);
}

// A second call refills the arrays and clears the batches but keeps device buffers that exist,
// since one is created only while its id is negative. With the batch counts at 0,
// DrawTerrainBatches draws nothing until the first build.
void TerrainEngine::CreateTerrainBuffers()
{
    TerrainBatchSet& b = terrain_batches;
    b.vertices.assign(TerrainBatchSet::vertex_capacity, TerrainVertex{});
    b.indices.assign(TerrainBatchSet::index_capacity, 0);
    b.base_count = b.overlay_count = 0;
    b.vertex_total = b.triangle_total = 0;
    // Until the first build: a flat grid of 65 x 65 far below anything drawn.
    for (int i = 0; i <= 64; ++i)
        for (int j = 0; j <= 64; ++j) {
            TerrainVertex& v = b.vertices[static_cast<std::size_t>(65 * i + j)];
            // The grid spans the same range on both axes: i = 0 gives -25600, i = 32 gives 0 and i
            // = 64 gives 25600.
            v.x = 800.0f * static_cast<float>(i) - 25600.0f;
            v.y = -10000.0f;
            v.z = 800.0f * static_cast<float>(j) - 25600.0f;
            v.colour = 0xFFFFFFFFu;
            v.tu = static_cast<float>(i) / 64.0f;
            v.tv = static_cast<float>(j) / 64.0f;
        }
    std::size_t n = 0;
    for (int k = 0; k < 64; ++k)
        for (int j = 0; j < 64; ++j) {
            const int c = 65 * k;
            // Two triangles per cell, with 65 vertices to a row: the first cell gives 1, 65, 0 and
            // 1, 66, 65. The last cell reaches index 4224, the last of the 65 * 65 vertices, and n
            // ends at 24576, half of index_capacity.
            for (const int index : {j + 1 + c, j + c + 65, j + c, j + 1 + c, j + c + 66, j + c + 65})
                b.indices[n++] = static_cast<std::uint16_t>(index);
        }
    if (!gfx_device) return;
    if (b.vertex_buffer < 0)
        b.vertex_buffer = gfx_device->CreateVertexBuffer(TerrainBatchSet::vertex_capacity, terrain_vertex_type,
                                                         kUsageDynamic | kUsageWriteOnly);
    if (b.index_buffer < 0) b.index_buffer = gfx_device->CreateIndexBuffer(TerrainBatchSet::index_capacity);
    if (void* v = b.vertex_buffer >= 0 ? gfx_device->LockVertexBuffer(b.vertex_buffer, 0, 65 * 65, 0) : nullptr) {
        std::memcpy(v, b.vertices.data(), sizeof(TerrainVertex) * 65 * 65);
        gfx_device->UnlockVertexBuffer(b.vertex_buffer);
    }
    if (std::uint16_t* i = b.index_buffer >= 0 ? gfx_device->LockIndexBuffer(b.index_buffer, 0, static_cast<int>(n)) : nullptr) {
        std::memcpy(i, b.indices.data(), sizeof(std::uint16_t) * n);
        gfx_device->UnlockIndexBuffer(b.index_buffer);
    }
}

// The ids go back to -1 even without a device, so a later CreateTerrainBuffers makes new buffers.
// The arrays keep their contents; a build after this still fills them and skips both uploads.
void TerrainEngine::ReleaseTerrainBuffers()
{
    TerrainBatchSet& b = terrain_batches;
    if (gfx_device) {
        if (b.vertex_buffer >= 0) gfx_device->ReleaseVertexBuffer(b.vertex_buffer);
        if (b.index_buffer >= 0) gfx_device->ReleaseIndexBuffer(b.index_buffer);
    }
    b.vertex_buffer = b.index_buffer = -1;
    b.base_count = b.overlay_count = 0;
    b.vertex_total = b.triangle_total = 0;
}

// Registers a batch per texture slot, copies the window's vertices to the front of the array, then
// walks the patches once per batch, so that a batch's indices lie together and one draw call
// covers them. Without a patch list the previous build stays as it is.
void TerrainEngine::BuildTerrainBatches()
{
    if (!patch_list) return;
    TerrainBatchSet& b = terrain_batches;
    if (b.vertices.size() != TerrainBatchSet::vertex_capacity) b.vertices.assign(TerrainBatchSet::vertex_capacity, {});
    if (b.indices.size() != TerrainBatchSet::index_capacity) b.indices.assign(TerrainBatchSet::index_capacity, 0);
    const PatchList& list = *patch_list;
    const int patches = std::clamp(list.patch_count, 0, PatchList::capacity);
    bool overflow = false;

    // A batch per base slot in the order the cells name them, visible or not; then one per overlay slot
    // in rising order. The table holds 32 of each; cells of further slots are left out.
    b.base_count = b.overlay_count = 0;
    const auto find_base = [&b](int slot) {
        for (int k = 0; k < b.base_count; ++k)
            if (b.base[static_cast<std::size_t>(k)].slot == slot) return k;
        return -1;
    };
    for (int p = 0; p < patches; ++p) {
        const int slot = list.patches[static_cast<std::size_t>(p)].base_texture;
        if (find_base(slot) >= 0) continue;
        // A 33rd slot gets no batch, so its patches match none in the loop further down and are
        // left out, while slots already registered keep drawing.
        if (b.base_count == TerrainBatchSet::batch_capacity) {
            overflow = true;
            continue;
        }
        b.base[static_cast<std::size_t>(b.base_count++)] = TerrainBatch{slot, slot == 64 ? 10 : 3, 0, 0, 0, 0};
    }
    bool overlay_used[256] = {};
    for (int p = 0; p < patches; ++p) {
        const TerrainPatch& patch = list.patches[static_cast<std::size_t>(p)];
        // At most five layers of a patch are read, here and in the overlay loop below; the two
        // limits must agree, or a layer would be drawn without a batch or not at all.
        for (int k = 0; k < std::min<int>(patch.layer_count, 5); ++k) overlay_used[patch.layer_textures[k]] = true;
    }
    for (int slot = 0; slot < 256; ++slot) {
        if (!overlay_used[slot]) continue;
        if (b.overlay_count == TerrainBatchSet::batch_capacity) {
            overflow = true;
            break;
        }
        b.overlay[static_cast<std::size_t>(b.overlay_count++)] = TerrainBatch{slot, 5, 0, 0, 0, 0};
    }

    const int window_vertices = std::clamp(list.vertex_count, 0, PatchList::vertex_capacity);
    // Window vertices keep their own numbers at the front of the array, so a patch's corners serve
    // directly as indices. Cells with vertices of their own are added behind them.
    for (int k = 0; k < window_vertices; ++k) {
        const WindowVertex& w = list.vertices[static_cast<std::size_t>(k)];
        TerrainVertex& v = b.vertices[static_cast<std::size_t>(k)];
        v = TerrainVertex{w.x, w.height, w.z, w.colour, w.u, w.v, 0.0f, 0.0f};
    }
    int vertex_count = window_vertices;
    int index_count = 0;
    b.triangle_total = 0;
    // Asked before a cell is written: its new vertices and its six indices must both fit. A
    // refusal also records the overflow, so ask only for a cell that is otherwise due to be
    // written.
    const auto room = [&](int vertices) {
        const bool fits = vertex_count + vertices <= TerrainBatchSet::vertex_capacity &&
                          index_count + 6 <= TerrainBatchSet::index_capacity;
        if (!fits) overflow = true;
        return fits;
    };
    const auto quad = [&](int a, int b1, int c, int d) {
        // Corners 0, 1, 2, 3 become the triangles 0 1 2 and 1 3 2, which share the edge 1-2 and
        // wind the same way. Sixteen bits are enough, as vertex_capacity is 24576.
        for (const int index : {a, b1, c, b1, d, c}) b.indices[static_cast<std::size_t>(index_count++)] = static_cast<std::uint16_t>(index);
        b.triangle_total += 2;
    };
    // Four vertices of their own at a patch's corners, with the corners' position and colour.
    const auto own_corners = [&](const TerrainPatch& patch, const float* u, const float* v, const float* u2,
                                 const float* v2) {
        const int first = vertex_count;
        for (int corner = 0; corner < 4; ++corner) {
            // A corner outside the window is pulled to the nearest valid vertex, whereas a land
            // cell that shares the window's vertices is dropped for such a corner.
            const int at = std::clamp(patch.corners[corner], 0, window_vertices > 0 ? window_vertices - 1 : 0);
            TerrainVertex vertex = b.vertices[static_cast<std::size_t>(at)];
            vertex.tu = u[corner];
            vertex.tv = v[corner];
            vertex.tu2 = u2 ? u2[corner] : 0.0f;
            vertex.tv2 = v2 ? v2[corner] : 0.0f;
            b.vertices[static_cast<std::size_t>(vertex_count++)] = vertex;
        }
        quad(first, first + 1, first + 2, first + 3);
    };

    for (int n = 0; n < b.base_count; ++n) {
        TerrainBatch& batch = b.base[static_cast<std::size_t>(n)];
        batch.first_index = index_count;
        batch.first_vertex = vertex_count;
        batch.triangle_count = batch.vertex_count = 0;
        for (int p = 0; p < patches; ++p) {
            const TerrainPatch& patch = list.patches[static_cast<std::size_t>(p)];
            if (patch.base_texture != batch.slot || !patch.in_use) continue;
            // Slots below 64 reuse the window's vertices and need index room only, so their batch
            // keeps vertex_count 0. Higher slots carry the patch's own coordinates: three cells of
            // slot 64 add 12 vertices, 18 indices and 6 triangles.
            if (batch.slot < 64) {
                if (!room(0)) continue;
                const std::int32_t* c = patch.corners;
                if (std::max({c[0], c[1], c[2], c[3]}) >= window_vertices || std::min({c[0], c[1], c[2], c[3]}) < 0) continue;
                quad(c[0], c[1], c[2], c[3]);
            } else {
                if (!room(4)) continue;
                own_corners(patch, patch.tex_u[0], patch.tex_v[0], nullptr, nullptr);
                batch.vertex_count += 4;
            }
            batch.triangle_count += 2;
        }
    }
    for (int n = 0; n < b.overlay_count; ++n) {
        TerrainBatch& batch = b.overlay[static_cast<std::size_t>(n)];
        batch.first_index = index_count;
        batch.first_vertex = vertex_count;
        batch.triangle_count = batch.vertex_count = 0;
        for (int p = 0; p < patches; ++p) {
            const TerrainPatch& patch = list.patches[static_cast<std::size_t>(p)];
            if (!patch.in_use) continue;
            for (int k = 0; k < std::min<int>(patch.layer_count, 5); ++k) {
                if (patch.layer_textures[k] != batch.slot || !room(4)) continue;
                if (batch.slot < 64) {
                    // The layer's texture follows the window's own coordinates.
                    float u2[4], v2[4];
                    for (int corner = 0; corner < 4; ++corner) {
                        const int at = std::clamp(patch.corners[corner], 0, std::max(window_vertices - 1, 0));
                        u2[corner] = list.vertices[static_cast<std::size_t>(at)].u;
                        v2[corner] = list.vertices[static_cast<std::size_t>(at)].v;
                    }
                    // The first uv pair addresses the transition mask and the second the layer's
                    // texture, because pass 2 binds the mask to stage 0 and the texture to stage
                    // 1.
                    own_corners(patch, patch.mask_u[k], patch.mask_v[k], u2, v2);
                } else {
                    // Entry 0 of tex_u and tex_v belongs to the base texture, so layer k reads
                    // entry k + 1 there but entry k of the mask.
                    own_corners(patch, patch.mask_u[k], patch.mask_v[k], patch.tex_u[k + 1], patch.tex_v[k + 1]);
                }
                batch.triangle_count += 2;
                batch.vertex_count += 4;
            }
        }
    }
    // Draws pass this total as their vertex count whatever the batch, since a land batch may index
    // any of the window's vertices.
    b.vertex_total = vertex_count;
    b.overflowed = overflow;
    if (overflow)
        debug_printf("terrain batches full: %d of %d vertices, %d of %d indices, %d base and %d overlay batches; "
                     "further cells left out\n",
                     vertex_count, TerrainBatchSet::vertex_capacity, index_count, TerrainBatchSet::index_capacity,
                     b.base_count, b.overlay_count);

    // The arrays and the batch table are complete here, so a build without a device still leaves
    // usable counts and contents.
    if (!gfx_device) return;
    if (vertex_count > 0 && b.vertex_buffer >= 0)
        if (void* v = gfx_device->LockVertexBuffer(b.vertex_buffer, 0, vertex_count, kLockDiscard)) {
            std::memcpy(v, b.vertices.data(), sizeof(TerrainVertex) * static_cast<std::size_t>(vertex_count));
            gfx_device->UnlockVertexBuffer(b.vertex_buffer);
        }
    if (index_count > 0 && b.index_buffer >= 0)
        if (std::uint16_t* i = gfx_device->LockIndexBuffer(b.index_buffer, 0, index_count)) {
            std::memcpy(i, b.indices.data(), sizeof(std::uint16_t) * static_cast<std::size_t>(index_count));
            gfx_device->UnlockIndexBuffer(b.index_buffer);
        }
}

void TerrainEngine::DrawTerrainBatches(int pass)
{
    if (!gfx_device) return;
    SetDetailConstants(0.0001f);
    gfx_device->SetState(kStateDepthBias, 0);
    const TerrainBatchSet& b = terrain_batches;
    const bool water = current_planet_type && current_planet_type->has_water;
    const auto draw = [&](const TerrainBatch& batch, int stage) {
        TerrainSetTexture(texture_slots[static_cast<std::size_t>(batch.slot & 255)].texture, stage);
        SetCommonStates(batch.mode);
        terrain_draw_mesh(b.vertex_buffer, b.vertex_total, b.index_buffer, batch.first_index, batch.triangle_count);
    };
    if (pass == 0 || pass == 1) {
        if (pass == 0 && !water) return;
        for (int n = 0; n < b.base_count; ++n) {
            const TerrainBatch& batch = b.base[static_cast<std::size_t>(n)];
            if (batch.triangle_count <= 0) continue;
            const bool shore = batch.slot == 0 && water;
            // With water, slot 0 is drawn in pass 0 and, say, slots 3 and 64 in pass 1. Without
            // water pass 0 has already returned and slot 0 joins pass 1, so no base batch is drawn
            // twice or missed over the two passes.
            if ((pass == 0) == shore) draw(batch, 0);
        }
    } else if (pass == 2) {
        for (int n = 0; n < b.overlay_count; ++n) {
            const TerrainBatch& batch = b.overlay[static_cast<std::size_t>(n)];
            if (batch.triangle_count <= 0) continue;
            TerrainSetTexture(transition_mask_texture, 0);
            draw(batch, 1);
        }
    }
}

void TerrainEngine::DrawTerrain(int pass)
{
    if (!terrain_enabled || !terrain_visible || !gfx_device) return;
    GfxDevice& d = *gfx_device;
    // Only the depth bias is pushed and restored; the texture stage states set below stay in force
    // when the pass ends.
    d.PushState(kStateDepthBias, 0);
    d.SetTextureStageState(0, kTssTexCoordIndex, 0);
    d.SetTextureStageState(1, kTssTexCoordIndex, 1);
    d.SetTextureStageState(0, kTssTextureTransformFlags, 0);
    d.SetTextureStageState(1, kTssTextureTransformFlags, 0);
    RenderDevice* render = d.render();
    switch (pass) {
    case 0:
        DrawTerrainBatches(0);
        d.SetState(kStateDepthBias, 0);
        detail_layer.DrawTiles(1);
        break;
    case 1:
        DrawTerrainBatches(1);
        break;
    case 2:
        DrawTerrainBatches(2);
        // The raw value the land tiles have always been drawn with.
        d.SetState(kStateDepthBias, 7);
        // The bias goes to the render device as well as to gfx_device, so it is put back to 0
        // there once the tiles are drawn; PopState below restores gfx_device's own state.
        if (render) render->SetRenderState(kRsDepthBias, 7);
        detail_layer.DrawTiles(0);
        if (render) render->SetRenderState(kRsDepthBias, 0);
        break;
    default:
        break;
    }
    d.PopState(kStateDepthBias);
}
