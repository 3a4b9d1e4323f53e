// Grass: 3000 blades over a 60-unit square around a viewer on the ground. The square moves with the
// viewer; a blade that leaves it on one side re-enters on the other and is placed on the ground again.
#include "terrain/terrain_engine.h"
#include "terrain/texture_helpers.h"
#include "terrain/vertex_programs.h"

#include "core/game_random.h"
#include "gfx/gfx_device.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float cell_units = 800.0f;
constexpr float grass_height_limit = 30.0f;
// The mip levels a blade's cut quad draws exactly as the whole one. The device samples levels above 3 only
// for a blade under 8 pixels tall on the screen: the faint blur those would add beyond the cut is left out.
constexpr int grass_exact_levels = 3;
// The grass program's fade: a blade's alpha falls from 1 at depth 1 / grass_fade to 0 at 2 / grass_fade.
constexpr float grass_fade = 0.1f;

// Shifts a cell-relative coordinate by a cell when the viewer's cell changed, then wraps it into the
// square of `half` around the viewer's place in its cell; true when it wrapped.
bool follow_viewer(float& v, std::int32_t cell, std::int32_t last_cell, float viewer, float half)
{
    if (cell < last_cell)
        v += cell_units;
    else if (cell > last_cell)
        v -= cell_units;
    bool wrapped = false;
    while (v > viewer + half) {
        v -= 2.0f * half;
        wrapped = true;
    }
    while (v < viewer - half) {
        v += 2.0f * half;
        wrapped = true;
    }
    return wrapped;
}

} // namespace

std::int32_t TerrainEngine::CellSlotAt(float x, float z)
{
    if (terrain_cells.empty()) return 0;
    const int i = static_cast<int>(std::floor((static_cast<float>(viewer_zone_cell_x) * cell_units + x) / cell_units));
    const int j = static_cast<int>(std::floor((static_cast<float>(viewer_zone_cell_z) * cell_units + z) / cell_units));
    return CellAt(i & 255, j & 255).texture;
}

void TerrainEngine::InitGrass()
{
    CreateGrassProgram();
    GrassState& g = grass;
    g.texture = -1;
    FitGrassTemplates();
    g.blades.assign(grass_blade_count, GrassBlade{});
    for (int i = 0; i < grass_blade_count; ++i) {
        GrassBlade& b = g.blades[static_cast<std::size_t>(i)];
        b.template_index = game_rand() % 16;
        b.x = static_cast<float>(game_rand()) / 32767.0f * 60.0f;
        b.z = static_cast<float>(game_rand()) / 32767.0f * 60.0f;
        (void)game_rand(); // a turn no step uses
        b.y = 0.0f;
        b.size = static_cast<float>(game_rand() % 200 + 50) / 100.0f;
        b.needs_placement = 1;
        b.drawable = 1;
        b.index = i;
    }
    g.vertices.assign(static_cast<std::size_t>(grass_blade_count) * 6, TerrainVertex{});
    g.triangles = g.drawable = g.drawn_triangles = 0;
    g.last_cell_x = g.last_cell_z = 0;
}

// Most of a grass cell is clear above its blades: each template's quad ends where its texture stops drawing,
// so the device shades no fragment there that the alpha test would drop.
void TerrainEngine::FitGrassTemplates()
{
    int width = 0, height = 0;
    const std::vector<std::uint8_t> alpha =
        grass.texture != -1 ? TextureAlphaPlane(grass.texture, width, height) : std::vector<std::uint8_t>();
    for (int i = 0; i < 16; ++i) {
        GrassTemplate& t = grass.templates[static_cast<std::size_t>(i)];
        float uv[4][2];
        for (int corner = 0; corner < 4; ++corner)
            for (int k = 0; k < 2; ++k) uv[corner][k] = mask_uv_table[i][0][corner][k];
        t = GrassTemplate{};
        // Only the top: the blades fill their cells' width, where a coarse level also blurs the neighbouring
        // cells' blades in.
        BillboardExtent e = AlphaDrawnExtent(alpha, width, height, uv, grass_exact_levels);
        e.left = 0.0f;
        e.right = 1.0f;
        CutBillboard(e, uv, t.offsets);
        t.reach = 0.0f;
        for (const auto& o : t.offsets) t.reach = std::max(t.reach, std::sqrt(o[0] * o[0] + o[1] * o[1]));
        write_billboard_corners(t.vertices, uv, t.offsets);
    }
}

void TerrainEngine::PlaceGrassBlade(GrassBlade& blade, int mode)
{
    if (!grass_enabled) return;
    const float wx = static_cast<float>(viewer_zone_cell_x) * cell_units + blade.x;
    const float wz = static_cast<float>(viewer_zone_cell_z) * cell_units + blade.z;
    blade.y = HeightAt(wx, wz) - 0.2f;
    if (mode == 1) return;
    const std::int32_t t = CellSlotAt(blade.x, blade.z);
    if (t > 32 || (t == 0 && blade.y > -4.0f)) {
        blade.needs_placement = 0;
        blade.drawable = 0;
        return;
    }
    blade.drawable = 1;
    // The climate's density is drawn against, but every blade stays.
    if (climate_tree_set && game_rand() % 100 > climate_tree_set->density) (void)game_rand();
    blade.template_index = (t == 0 ? 12 : 0) + game_rand() % 4;
    blade.needs_placement = 0;
    blade.drawable = 1;
}

void TerrainEngine::DrawGrass()
{
    GrassState& g = grass;
    g.drawn_triangles = 0;
    if (!climate_tree_set || g.blades.empty()) return;
    GfxDevice* d = gfx_device;
    if (d) {
        if (g.texture == -1) {
            g.texture = TerrainLoadAlphaTexture("grass01.tga", 0);
            FitGrassTemplates();
        }
        SetCommonStates(11);
        d->SetState(kStateAlphaBlend, 1);
        d->SetState(kStateSrcBlend, kBlendSrcAlpha);
        d->SetState(kStateDestBlend, kBlendInvDestAlpha);
        d->SetState(kStateZWrite, 1);
        d->SetTextureFactor(sky_colour);
    }

    if (grass_reset || std::abs(viewer_cell_x - g.last_cell_x) > 1 || std::abs(viewer_cell_z - g.last_cell_z) > 1) {
        grass_reset = 0;
        for (GrassBlade& b : g.blades) b.needs_placement = 1;
    }
    for (GrassBlade& b : g.blades) {
        if (follow_viewer(b.x, viewer_cell_x, g.last_cell_x, viewer_cell_offset_x, grass_half_side))
            b.needs_placement = 1;
        if (follow_viewer(b.z, viewer_cell_z, g.last_cell_z, viewer_cell_offset_z, grass_half_side))
            b.needs_placement = 1;
        if (b.needs_placement) PlaceGrassBlade(b, 0);
    }

    // A blade fades out with its depth in view, to alpha 0 at 2 / grass_fade: one whose every corner lies
    // beyond that draws nothing and is not handed to the device. The program takes each corner's depth
    // before the wind's sway: it lies within the depth's gradient times the corner's offset of the base
    // point's.
    float depth_row[4] = {};
    float depth_gradient = 0.0f;
    const bool fade_cull = d && d->render();
    if (fade_cull) {
        RenderMatrix view, projection;
        d->render()->GetTransform(kTransformView, &view);
        d->render()->GetTransform(kTransformProjection, &projection);
        const RenderMatrix vp = render_matrix_multiply(view, projection);
        for (int c = 0; c < 4; ++c) depth_row[c] = vp.at(c, 3);
        depth_gradient = std::sqrt(depth_row[0] * depth_row[0] + depth_row[1] * depth_row[1] + depth_row[2] * depth_row[2]);
    }
    const float faded_depth = 2.0f / grass_fade;

    static constexpr int order[6] = {0, 1, 2, 0, 2, 3};
    std::size_t n = 0;
    g.triangles = g.drawable = 0;
    for (const GrassBlade& b : g.blades) {
        if (!b.drawable) continue;
        ++g.drawable;
        g.triangles += 2;
        const GrassTemplate& t = g.templates[static_cast<std::size_t>(b.template_index & 15)];
        if (fade_cull) {
            const float depth = b.x * depth_row[0] + b.y * depth_row[1] - b.z * depth_row[2] + depth_row[3];
            if (depth - depth_gradient * t.reach * b.size > faded_depth) continue;
        }
        for (int k = 0; k < 6; ++k) {
            TerrainVertex v = t.vertices[order[k]];
            v.x = b.x;
            v.y = b.y;
            v.z = -b.z;
            v.colour = 0xFFFF0000u;
            v.tu2 = t.offsets[order[k]][0] * b.size;
            v.tv2 = t.offsets[order[k]][1] * b.size;
            g.vertices[n++] = v;
        }
    }
    const std::int32_t handed = static_cast<std::int32_t>(n / 3);

    // The blades now stand where the viewer's cell is: later moves are counted from it, drawn or not.
    g.last_cell_x = viewer_cell_x;
    g.last_cell_z = viewer_cell_z;

    if (!grass_enabled || viewer_y - ground_height > grass_height_limit || !d) return;
    d->SetState(kStateAlphaBlend, 1);
    d->SetState(kStateZWrite, 0);
    d->SetState(kStateZEnable, 1);
    d->PushState(kStateCullMode, kCullNone);
    d->SetState(kStateSrcBlend, kBlendSrcAlpha);
    d->SetState(kStateDestBlend, kBlendInvSrcAlpha);
    d->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    d->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    d->SetTextureStageState(0, kTssColorArg2, kTaTFactor);
    d->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    d->SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    d->SetTextureStageState(1, kTssColorOp, kTopSelectArg2);
    d->SetTextureStageState(1, kTssColorArg1, kTaTFactor);
    d->SetTextureStageState(1, kTssColorArg2, kTaCurrent);
    d->SetTextureStageState(1, kTssAlphaOp, kTopModulate);
    d->SetTextureStageState(1, kTssAlphaArg1, kTaDiffuse);
    d->SetTextureStageState(1, kTssAlphaArg2, kTaCurrent);
    SetGrassConstants(grass_fade);
    TerrainSetTexture(g.texture, 0);
    RenderDevice* render = d->render();
    if (render && handed > 0) {
        if (grass_program.program && grass_program.device == render) {
            render->SetVertexDeclaration(grass_program.declaration);
            // Most of a blade's square is clear: a texel of alpha 0 blends to the pixel that was there, so the
            // alpha test drops those fragments unseen, before the blend reads and writes the target. Near the
            // eye the blades' squares cover the screen several times over. The test's states are put back after
            // the draw (the trees' draw left it off).
            std::uint32_t test = 0, func = kCmpGreater, ref = 0;
            render->GetRenderState(kRsAlphaTestEnable, &test);
            render->GetRenderState(kRsAlphaFunc, &func);
            render->GetRenderState(kRsAlphaRef, &ref);
            render->SetRenderState(kRsAlphaTestEnable, 1);
            render->SetRenderState(kRsAlphaFunc, kCmpGreater);
            render->SetRenderState(kRsAlphaRef, 0);
            d->DrawPrimitiveUPWithShader(g.vertices.data(), handed, sizeof(TerrainVertex), grass_program.program,
                                         kPrimTriangleList);
            render->SetRenderState(kRsAlphaTestEnable, test);
            render->SetRenderState(kRsAlphaFunc, func);
            render->SetRenderState(kRsAlphaRef, ref);
            g.drawn_triangles = handed;
            terrain_triangles_drawn += static_cast<std::uint64_t>(handed);
        }
    }
    d->PopState(kStateCullMode);
}

void TerrainEngine::ReleaseGrass()
{
    if (grass.texture != 0 && grass.texture != -1) TerrainReleaseTexture(grass.texture);
    grass.texture = -1;
}
