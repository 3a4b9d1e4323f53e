// The far-terrain backdrop.
#include "terrain/map_detail.h"

#include "core/matrix.h"
#include "gfx/gfx_device.h"
#include "platform/render/render_codes.h"
#include "terrain/terrain_engine.h"
#include "terrain/texture_helpers.h"

#include <cstring>

MapDetail map_detail;

// The mesh made here is still flat; its heights come only from a later Refresh, which does nothing
// until `created` is set.
int MapDetail::Create()
{
    LoadTexture();
    BuildMesh();
    created = 1;
    return 0;
}

void MapDetail::LoadTexture()
{
    // Letting the old texture go first keeps a repeated load from holding two.
    ReleaseTexture();
    texture = TerrainLoadTexture("mapDet.tga", 0, 0);
}

void MapDetail::ReleaseTexture()
{
    if (texture > 0) TerrainReleaseTexture(texture);
    texture = -1;
}

void MapDetail::Refresh(const TerrainEngine& engine)
{
    if (created) UpdateMesh(engine);
}

void MapDetail::BuildMesh()
{
    vertices.assign(vertex_total, TerrainVertex());
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            TerrainVertex& v = vertices[static_cast<std::size_t>(side * i + j)];
            // Row 0 lies at -102400, row 16 at 0 and row 32 at 102400, which centres the grid on
            // the origin.
            v.x = 6400.0f * static_cast<float>(i) - 102400.0f;
            v.z = 6400.0f * static_cast<float>(j) - 102400.0f;
            v.y = -10000.0f;
            v.tu = static_cast<float>(i) / 32.0f;
            v.tv = static_cast<float>(j) / 32.0f;
            v.colour = 0xFFFFFFFFu;
        }
    indices.clear();
    for (int k = 0; k < 32; ++k)
        for (int j = 0; j < 32; ++j) {
            // Each grid square becomes two triangles that share the diagonal from (k, j + 1) to (k
            // + 1, j).
            const auto v = [](int row, int column) { return static_cast<std::uint16_t>(side * row + column); };
            for (std::uint16_t n : {v(k, j + 1), v(k + 1, j), v(k, j), v(k, j + 1), v(k + 1, j + 1), v(k + 1, j)})
                indices.push_back(n);
        }
    if (!gfx_device) return;
    GfxDevice& g = *gfx_device;
    // Buffers are made only while their ids are negative, so a second build refills the existing
    // ones; ReleaseMesh sets the ids back to -1.
    if (index_buffer < 0) index_buffer = g.CreateIndexBuffer(static_cast<int>(indices.size()));
    if (vertex_buffer < 0) vertex_buffer = g.CreateVertexBuffer(vertex_total, terrain_vertex_type, kUsageWriteOnly);
    if (std::uint16_t* p = index_buffer >= 0 ? g.LockIndexBuffer(index_buffer, 0, static_cast<int>(indices.size()))
                                             : nullptr) {
        std::memcpy(p, indices.data(), indices.size() * sizeof(std::uint16_t));
        g.UnlockIndexBuffer(index_buffer);
    }
    if (void* p = vertex_buffer >= 0 ? g.LockVertexBuffer(vertex_buffer, 0, vertex_total, 0) : nullptr) {
        std::memcpy(p, vertices.data(), vertices.size() * sizeof(TerrainVertex));
        g.UnlockVertexBuffer(vertex_buffer);
    }
}

void MapDetail::UpdateMesh(const TerrainEngine& engine)
{
    if (vertices.size() != static_cast<std::size_t>(vertex_total)) return;
    const int cx = engine.viewer_zone_cell_x, cz = engine.viewer_zone_cell_z;
    // These are minus the remainders by 8: cell 13 gives -5. DrawMesh moves the mesh by the same 5
    // cells, 4000 units, so the sampled heights and their places agree. Changing one without the
    // other would make the backdrop slide against the map.
    const int dx = 8 * (cx / 8) - cx, dz = 8 * (cz / 8) - cz;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            std::int32_t r = engine.window_origin_x - 128 + dx + 8 * i;
            // The map's z index falls as the mesh's z rises, hence the minus here and the opposite
            // sign of shift_z in DrawMesh.
            std::int32_t c = engine.window_origin_z - 128 + dz - 8 * j;
            ClampOrWrap(0, 255, &r, 0);
            ClampOrWrap(0, 255, &r, 0);
            ClampOrWrap(0, 255, &c, 0);
            ClampOrWrap(0, 255, &c, 0);
            float h = engine.terrain_cells.empty() ? 0.0f : engine.CellHeight(r, c);
            if (h < 0.0f) h = 0.0f;
            TerrainVertex& v = vertices[static_cast<std::size_t>(side * i + j)];
            // The mesh lies 500 units below the sampled height, and depths under zero are
            // flattened first: 1200 gives 700, while -300 gives -500.
            v.y = h - 500.0f;
            // The first coordinates spread the map texture once over the 32 squares (8 * 32 / 256
            // = 1); the second pair repeats the detail texture twice per square.
            v.tu = static_cast<float>(dx + 8 * i) / 256.0f;
            v.tv = static_cast<float>(dz - 8 * j) / 256.0f;
            v.tu2 = 2.0f * static_cast<float>(i);
            v.tv2 = 2.0f * static_cast<float>(j);
            const bool border = i == 0 || i == side - 1 || j == 0 || j == side - 1;
            // The sky colour is stored in the vertices, so a change shows only after the next
            // Refresh. The border's zero alpha lets the edge fade out.
            v.colour = (engine.sky_colour & 0xFFFFFFu) | (border ? 0u : 0xFF000000u);
        }
    if (!gfx_device || vertex_buffer < 0) return;
    if (void* p = gfx_device->LockVertexBuffer(vertex_buffer, 0, vertex_total, 0)) {
        std::memcpy(p, vertices.data(), vertices.size() * sizeof(TerrainVertex));
        gfx_device->UnlockVertexBuffer(vertex_buffer);
    }
}

void MapDetail::Draw(TerrainEngine& engine)
{
    drew = false;
    // A mesh made now samples its heights at once: it would otherwise wait below the ground for the
    // next rebuild of the window.
    const bool made = !created;
    if (made) Create();
    if (made || engine.window_rebuilt) Refresh(engine);
    if (!gfx_device) return;
    GfxDevice& g = *gfx_device;
    // The textures first: binding sets a stage's operations, which the render mode then chooses.
    TerrainSetTexture(engine.tmap_texture, 0);
    TerrainSetTexture(texture, 1);
    engine.SetCommonStates(9);
    g.SetState(kStateCullMode, kCullCcw);
    g.SetState(kStateZEnable, 0);
    g.SetState(kStateZWrite, 0);
    DrawMesh(engine);
}

void MapDetail::DrawMesh(const TerrainEngine& engine)
{
    if (!gfx_device || vertex_buffer < 0 || index_buffer < 0) return;
    GfxDevice& g = *gfx_device;
    // Draw has just switched depth off; it is turned on for this mesh alone, so that its nearer
    // slopes hide the farther ones.
    g.PushState(kStateZWrite, 1);
    g.PushState(kStateZEnable, 1);
    g.PushWVM();
    // Eight cells of 800 units make one 6400-unit grid step, so the shift stays below one square
    // and starts over when UpdateMesh can sample from the next block.
    shift_x = -static_cast<float>(engine.viewer_zone_cell_x % 8) * 800.0f;
    shift_z = static_cast<float>(engine.viewer_zone_cell_z % 8) * 800.0f;
    Matrix shift;
    shift.SetTranslation(Vector(shift_x, 0.0f, shift_z));
    g.MultWVM(shift);
    g.DrawIndexedVBFixed(vertex_buffer, 0, vertex_total, index_buffer, 0, triangle_total, kPrimTriangleList);
    terrain_triangles_drawn += triangle_total;
    drew = true;
    g.PopWVM();
    // Throwing away the backdrop's depths lets what is drawn afterwards cover it at any distance.
    g.Clear(kClearZBuffer);
    g.PopState(kStateZEnable);
    g.PopState(kStateZWrite);
}

void MapDetail::ReleaseMesh()
{
    // Clearing this makes the next Draw build and sample the mesh again. The texture is kept here;
    // Create replaces it through LoadTexture.
    created = 0;
    if (gfx_device) {
        if (vertex_buffer >= 0) gfx_device->ReleaseVertexBuffer(vertex_buffer);
        if (index_buffer >= 0) gfx_device->ReleaseIndexBuffer(index_buffer);
    }
    vertex_buffer = index_buffer = -1;
}

void TerrainEngine::DrawBackdrop()
{
    // Cleared before the visibility test, so a frame with hidden terrain does not keep the last
    // frame's true.
    map_detail.drew = false;
    if (terrain_visible) map_detail.Draw(*this);
}
