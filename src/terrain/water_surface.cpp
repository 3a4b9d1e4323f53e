// The water surface of a planet.
#include "terrain/water_surface.h"

#include "core/render_switches.h"
#include "gfx/gfx_device.h"
#include "gfx/path_textures.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device.h"
#include "terrain/layer_programs.h"
#include "terrain/sky_dome.h"
#include "terrain/terrain_detail.h"
#include "terrain/terrain_engine.h"
#include "terrain/terrain_mesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

WaterSurface water_surface;
float water_bump_matrix[4] = {};
float water_fade = 0.0f;

// The program takes the transformed w as the distance. Alpha is c9.w - (w * c9.x - c9.y), so it
// falls in a straight line with distance, and the colour is c10 for the whole grid, whatever the
// vertex holds. c11.xy shifts the first texture coordinate only; the second passes through
// unchanged.
const std::string_view water_program_text =
    "vs_1_1\ndcl_position v0\ndcl_texcoord v1\ndcl_texcoord1 v2\ndcl_color v3\ndp4 r0.x, v0, c0\ndp4 r0.y, v0, c1 "
    "\ndp4 r0.z, v0, c2 \ndp4 r0.w, v0, c3\t\t; transform position to view distance\nmov oPos, r0\nmad r2.w, r0.w, "
    "c9.x, -c9.y\nmov oD0.xyz, c10.xyz\t\t\t; copy original vertex color \nadd oD0.w, c9.w, -r2.w\t; set vertex "
    "color fade \nadd oT0.xy, v1.xy, c11.xy \nmov oT1, v2 \n";

namespace {

// The offsets must follow WaterVertex and the usages must match the dcl lines of the program text:
// position at 0, the uv pairs at 12 and 20, the colour at 28, 32 bytes together.
const VertexElement water_layout[] = {
    {0, 0, kDeclFloat3, kDeclMethodDefault, kDeclUsagePosition, 0},
    {0, 12, kDeclFloat2, kDeclMethodDefault, kDeclUsageTexCoord, 0},
    {0, 20, kDeclFloat2, kDeclMethodDefault, kDeclUsageTexCoord, 1},
    {0, 28, kDeclColor, kDeclMethodDefault, kDeclUsageColor, 0},
    render_decl_end(),
};

constexpr const char* surface_name = "pte3\\ptetex\\water1r.tga";
constexpr const char* bump_name = "pte3\\ptetex\\Waterbump3.tga";
constexpr const char* fallback_name = "pte3\\ptetex\\water_fb.tga";
constexpr const char* plain_name = "pte3\\ptetex\\water1.tga";

int load(const char* path)
{
    return gfx_device ? gfx_load_path_texture(*gfx_device, path) : -1;
}

// Takes the id by reference and sets it to -1 even without a graphics device, so a second call
// releases nothing.
void release_texture(int& id)
{
    if (gfx_device && id >= 0) gfx_device->ReleaseTexture(id);
    id = -1;
}

// Binds a texture to a stage, or unbinds that stage alone for none; the stage's operations are the
// caller's to set afterwards.
void bind(int id, int stage)
{
    if (!gfx_device) return;
    // An id without a texture record counts as none, so the stage is emptied instead of keeping
    // the texture bound before.
    if (id >= 0 && gfx_device->GetTextureRecord(id))
        gfx_device->SetTexture(id, stage);
    else if (RenderDevice* r = gfx_device->render())
        r->SetTexture(static_cast<std::uint32_t>(stage), TextureHandle());
}

std::uint32_t bits(float f)
{
    // Stage states are 32-bit integers, so a matrix entry travels as the float's own bit pattern:
    // 1.0f becomes 0x3F800000, not 1.
    return std::bit_cast<std::uint32_t>(f);
}

// Wraps a value that left low..low + 800 back by one period.
float wrap800(float v, float low)
{
    // One period is corrected per call, which is enough for values that move by small steps: with
    // low 0, 800.5 becomes 0.5 and -1 becomes 799.
    if (v < low) v += 800.0f;
    if (v > low + 800.0f) v -= 800.0f;
    return v;
}

} // namespace

WaterVertex water_grid_vertex(int r, int c, float scale)
{
    // Both run from 0 to 1 over the 20 cells: at scale 1, r = 10 gives x = 0 and r = 20 gives
    // 24000. The uv pairs ignore the scale, so 60 repeats mean one per 800 units on the far grid
    // and one per 80 on the near one; the offsets put in c11 divide by these same lengths.
    const float s = static_cast<float>(r) / 20.0f, t = static_cast<float>(c) / 20.0f;
    WaterVertex v;
    v.x = (-24000.0f + 48000.0f * s) * scale;
    v.y = (-24000.0f + 48000.0f * t) * scale;
    v.u0 = 60.0f * s;
    v.v0 = 60.0f * t;
    v.u1 = 2.0f * s + 100.0f;
    v.v1 = 2.0f * t + 100.0f;
    return v;
}

std::uint16_t water_grid_index(int n)
{
    // Each cell takes six indices, and a row of 20 cells spans 21 vertices. n = 0..2 gives 0, 22,
    // 1 and n = 3..5 gives 0, 21, 22, two triangles sharing the diagonal 0-22. The last n, 2399,
    // falls in triangle 799 and cell 399 (i = j = 19) and gives 440, the last of the 441 vertices.
    const int triangle = n / 3, corner = n % 3;
    const int cell = triangle / 2, i = cell / 20, j = cell % 20;
    const int first[3] = {21 * i + j, 21 * (i + 1) + j + 1, 21 * i + j + 1};
    const int second[3] = {21 * i + j, 21 * (i + 1) + j, 21 * (i + 1) + j + 1};
    return static_cast<std::uint16_t>((triangle % 2 == 0 ? first : second)[corner]);
}

void WaterSurface::Create()
{
    Release();
    RenderDevice* render = layer_render_device();
    // A render device found here is taken to mean that gfx_device exists as well, since it is used
    // without a test of its own.
    if (!render || !gfx_device->IsDirect3D()) return;
    GfxDevice& g = *gfx_device;
    surface_texture = load(surface_name);
    bump_texture = load(bump_name);
    index_buffer = g.CreateIndexBuffer(grid_indices);
    if (std::uint16_t* i = index_buffer >= 0 ? g.LockIndexBuffer(index_buffer, 0, grid_indices) : nullptr) {
        for (int n = 0; n < grid_indices; ++n) i[n] = water_grid_index(n);
        g.UnlockIndexBuffer(index_buffer);
    }
    const auto grid = [&g](float scale) {
        const int id = g.CreateVertexBuffer(grid_vertices, terrain_vertex_type, kUsageWriteOnly);
        if (void* p = id >= 0 ? g.LockVertexBuffer(id, 0, grid_vertices, 0) : nullptr) {
            auto* v = static_cast<WaterVertex*>(p);
            for (int r = 0; r <= 20; ++r)
                for (int c = 0; c <= 20; ++c) v[21 * r + c] = water_grid_vertex(r, c, scale);
            g.UnlockVertexBuffer(id);
        }
        // A negative id goes back unchanged and marks the grid as missing: Draw gives up without
        // the far grid but merely leaves out the near one.
        return id;
    };
    far_vertex_buffer = grid(1.0f);
    near_vertex_buffer = grid(0.1f);
    vertex_count = grid_vertices;
    triangle_count = grid_triangles;
    // Remembers which device the program and declaration are made on; Draw and Release compare it
    // with the current serial before they use either handle.
    device_serial = layer_device_serial();
    vertex_program = layer_vertex_program(*render, water_program_text, "Failed to set up Water Shader");
    if (render_failed(render->CreateVertexDeclaration(water_layout, &vertex_declaration)))
        vertex_declaration = VertexDeclHandle();
}

void WaterSurface::Release()
{
    if (gfx_device) {
        if (far_vertex_buffer >= 0) gfx_device->ReleaseVertexBuffer(far_vertex_buffer);
        if (near_vertex_buffer >= 0) gfx_device->ReleaseVertexBuffer(near_vertex_buffer);
        if (index_buffer >= 0) gfx_device->ReleaseIndexBuffer(index_buffer);
    }
    far_vertex_buffer = near_vertex_buffer = index_buffer = -1;
    release_texture(surface_texture);
    release_texture(bump_texture);
    // The program belongs to the render device that made it; another one never saw it.
    RenderDevice* render = layer_render_device();
    if (render && device_serial && device_serial == layer_device_serial()) {
        if (vertex_program) render->Release(vertex_program);
        if (vertex_declaration) render->Release(vertex_declaration);
    }
    vertex_program = VertexProgramHandle();
    vertex_declaration = VertexDeclHandle();
    device_serial = 0;
    vertex_count = triangle_count = 0;
}

void WaterSurface::SetConstants(float cell_x, float cell_z)
{
    const float d = 0.0001f, g = 0.0001f * 0.09f;
    // The step is a rotation by the tiny angle g (0.000009 radians), scaled by d: the diagonal
    // entries gain about 0.0001, the other two change by about 9e-10. It is taken per call and not
    // per unit of time, so the water's pace follows the frame rate.
    water_bump_matrix[0] += std::cos(g) * d;
    water_bump_matrix[1] += -std::sin(g) * d;
    water_bump_matrix[2] += std::sin(g) * d;
    water_bump_matrix[3] += std::cos(g) * d;
    // At about 0.0001 a call the fade needs some 10000 calls to reach 1, where it stays.
    water_fade = std::min(water_fade + std::cos(g) * d, 1.0f);
    // Entries 00, 10 and 11 grow: they wrap into 0..800 both ways. Entry 01 falls by about 1e-9 a
    // frame: it wraps down from above 800 and up from below -800, so that it stays near 0.
    water_bump_matrix[0] = wrap800(water_bump_matrix[0], 0.0f);
    water_bump_matrix[2] = wrap800(water_bump_matrix[2], 0.0f);
    water_bump_matrix[3] = wrap800(water_bump_matrix[3], 0.0f);
    if (water_bump_matrix[1] > 800.0f) water_bump_matrix[1] -= 800.0f;
    if (water_bump_matrix[1] < -800.0f) water_bump_matrix[1] += 800.0f;

    RenderDevice* render = layer_render_device();
    if (!render) return;
    layer_set_transform(*render, 0, layer_world_matrix(cell_x, 0.0f, -cell_z));
    // With these numbers alpha is water_fade + 1 - 0.0008 * w. While the fade is 0 the grid
    // vanishes at distance 1250; once it is 1 the grid is solid up to 1250 and vanishes at 2500.
    layer_set_vertex_constant(*render, 9, 0.0008f, 1.0f, 0.5f, water_fade);
    const std::uint32_t fog = sky_dome.fog_colour;
    layer_set_vertex_constant(*render, 10, static_cast<float>((fog >> 16) & 0xFF) / 256.0f,
                              static_cast<float>((fog >> 8) & 0xFF) / 256.0f, static_cast<float>(fog & 0xFF) / 256.0f,
                              1.5f);
    layer_set_vertex_constant(*render, 11, cell_x / 800.0f, cell_z / 800.0f, 0.0f, 0.0f);
}

void WaterSurface::Draw(float height, float cell_x, float cell_z)
{
    drew_far = drew_near = false;
    // The range is tested as a negated "inside", so a height that is not a number is turned away
    // too.
    if (!(height >= -1000.0f && height <= 1000.0f) || !render_switches[SWITCH_PTE_OCEAN_DETAIL_MESH] ||
        !detail_layer.shore_tile_present)
        return;
    RenderDevice* render = layer_render_device();
    if (!render || far_vertex_buffer < 0 || index_buffer < 0) return;
    GfxDevice& g = *gfx_device;
    SetConstants(cell_x, cell_z);
    g.SetTextureStageState(0, kTssTexCoordIndex, 0);
    g.SetState(kStateZEnable, 1);
    // Both grids lie at height 0. With depth writes off the far grid leaves no depth behind for
    // the near grid to fight with when it is blended over it.
    g.SetState(kStateZWrite, 0);
    g.SetState(kStateCullMode, kCullNone);
    g.SetState(kStateLighting, 0);
    g.SetState(kStateAlphaBlend, 1);
    g.SetState(kStateSrcBlend, kBlendSrcAlpha);
    g.SetState(kStateDestBlend, kBlendInvSrcAlpha);
    g.FlushStates();
    const bool own_program = device_serial == layer_device_serial();
    if (own_program) render->SetVertexDeclaration(vertex_declaration);
    g.SetPixelShader(-1);

    // Only a missing picture is loaded here, so one that is already held stays when fixed_function
    // changes. While the id is negative, every Draw that gets this far tries again.
    if (surface_texture < 0) surface_texture = load(fixed_function ? fallback_name : plain_name);
    if (fixed_function) {
        // Without the bump map the same picture goes on both stages, multiplied by the diffuse
        // colour and then by itself at the second, coarser set of coordinates.
        bind(surface_texture, 0);
        g.SetTextureStageState(0, kTssColorOp, kTopModulate);
        g.SetTextureStageState(0, kTssColorArg1, kTaTexture);
        g.SetTextureStageState(0, kTssColorArg2, kTaCurrent);
        g.SetTextureStageState(0, kTssAlphaOp, kTopModulate);
        g.SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
        g.SetTextureStageState(0, kTssAlphaArg2, kTaCurrent);
    } else {
        if (bump_texture < 0) bump_texture = load(bump_name);
        bind(bump_texture, 0);
        g.SetTextureStageState(0, kTssBumpEnvMat00, bits(water_bump_matrix[0]));
        g.SetTextureStageState(0, kTssBumpEnvMat01, bits(water_bump_matrix[1]));
        g.SetTextureStageState(0, kTssBumpEnvMat10, bits(water_bump_matrix[2]));
        g.SetTextureStageState(0, kTssBumpEnvMat11, bits(water_bump_matrix[3]));
        // This operation draws nothing of its own: it reads the bump map and shifts the
        // coordinates of stage 1 through the matrix, so the water picture must sit on that next
        // stage.
        g.SetTextureStageState(0, kTssColorOp, kTopBumpEnvMap);
        g.SetTextureStageState(0, kTssColorArg1, kTaTexture);
        g.SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    }
    bind(surface_texture, 1);
    g.SetTextureStageState(1, kTssColorOp, kTopModulate);
    g.SetTextureStageState(1, kTssColorArg1, kTaTexture);
    g.SetTextureStageState(1, kTssColorArg2, kTaCurrent);
    g.SetTextureStageState(1, kTssAlphaOp, kTopModulate);
    g.SetTextureStageState(1, kTssAlphaArg1, kTaTexture);
    g.SetTextureStageState(1, kTssAlphaArg2, kTaCurrent);
    g.SetTextureStageState(1, kTssTexCoordIndex, 1);

    // A program made on another device must not be used on this one, so the draws below then go
    // through the fixed pipeline.
    const VertexProgramHandle program = own_program ? vertex_program : VertexProgramHandle();
    const auto draw = [&](int buffer) {
        if (program)
            g.DrawIndexedVBWithShader(buffer, 0, grid_vertices, index_buffer, 0, grid_triangles, program,
                                      kPrimTriangleList);
        else
            g.DrawIndexedVBFixed(buffer, 0, grid_vertices, index_buffer, 0, grid_triangles, kPrimTriangleList);
        terrain_triangles_drawn += grid_triangles;
    };
    // The far grid goes first because SetConstants has loaded c9 and c11 for it; the near grid
    // overwrites both, and the next Draw loads them afresh.
    draw(far_vertex_buffer);
    drew_far = true;
    if (height >= -200.0f && height <= 200.0f && render_switches[SWITCH_PTE_OCEAN_DETAIL_TEXTURE] &&
        near_vertex_buffer >= 0) {
        layer_set_vertex_constant(*render, 11, cell_x / 80.0f, cell_z / 80.0f, 0.0f, 0.0f);
        // The steeper slope makes the near grid's alpha water_fade + 1 - 0.01 * w: at full fade it
        // is solid up to 100 and gone at 200, the same figure as the height limit above.
        layer_set_vertex_constant(*render, 9, 0.01f, 1.0f, 0.5f, water_fade);
        draw(near_vertex_buffer);
        drew_near = true;
    }
    g.SetPixelShader(-1);
    render->SetTexture(1, TextureHandle());
}

void TerrainEngine::DrawWater()
{
    water_surface.fixed_function = render_switches[SWITCH_PTE_NO_OCEAN_SHADER];
    // Cleared here as well as in Draw, because the return below can skip Draw and would leave the
    // flags of an earlier frame standing.
    water_surface.drew_far = water_surface.drew_near = false;
    if (!terrain_visible || !water_enabled) return;
    water_surface.Draw(viewer_y, viewer_cell_offset_x, viewer_cell_offset_z);
}
