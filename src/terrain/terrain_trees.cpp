// Trees: 2536 billboards over a 1000-unit square around the viewer, each of the kind the climate's tree
// sets give the ground it stands on, drawn from the farthest to the nearest out of one vertex buffer
// that is rebuilt when the viewer has moved. The trees near the viewer are the flocks' obstacles; the
// pass owns the terrain's sun light, which the flocks use too.
#include "terrain/radix_sorter.h"
#include "terrain/terrain_detail.h"
#include "terrain/terrain_engine.h"
#include "terrain/texture_helpers.h"
#include "terrain/vertex_programs.h"

#include "core/game_random.h"
#include "gfx/gfx_device.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Keeps a fixed crowd of tree billboards around the viewer and draws them. InitTrees sets up
// templates, random positions, light and buffer, and must run before DrawTrees has anything to
// show. DrawTrees shifts and wraps the positions as the viewer moves, has PlaceTree settle height
// and kind, sorts by distance, and writes the vertices to a CPU copy that is then uploaded. That
// copy outlives the device buffer, which the reset hooks release and fill again.
constexpr float cell_units = 800.0f;
constexpr float tree_height_limit = 1000.0f;
// Compared on x and z separately, not as a length: a walk of 24 units on both axes, about 34 in a
// straight line, does not yet cause a rebuild.
constexpr float rebuild_distance = 25.0f;

// The engine whose tree buffer follows the device through a reset.
TerrainEngine* tree_buffer_owner = nullptr;

void trees_device_release()
{
    if (tree_buffer_owner) tree_buffer_owner->ReleaseTreeBuffer();
}

// The hooks take no engine, so both reach it through tree_buffer_owner and do nothing once
// FreeTrees has cleared it.
void trees_device_restore()
{
    if (tree_buffer_owner) tree_buffer_owner->CreateTreeBuffer();
}

// Tree positions count from the corner of the viewer's cell, so when that cell changes, v shifts
// one cell the other way to stay on the same ground. When the viewer walks from offset 790 to
// offset 10 of the next cell, a tree at 900 becomes 100. The result is true when the tree was
// wrapped and stands on new ground.
bool follow_viewer(float& v, std::int32_t cell, std::int32_t last_cell, float viewer)
{
    if (cell < last_cell)
        v += cell_units;
    else if (cell > last_cell)
        v -= cell_units;
    bool wrapped = false;
    // With a half side of 500 and the viewer at 100, a tree at 650 is past 600 and goes to -350.
    // The loops repeat until the tree is in range, which also covers jumps of several cells.
    while (v > viewer + tree_half_side) {
        v -= 2.0f * tree_half_side;
        wrapped = true;
    }
    while (v < viewer - tree_half_side) {
        v += 2.0f * tree_half_side;
        wrapped = true;
    }
    return wrapped;
}

// Copies the written vertices into the render device's buffer.
void upload(TreeState& t)
{
    RenderDevice* render = gfx_device ? gfx_device->render() : nullptr;
    if (!render || !t.buffer || t.buffer_device != render || t.triangles <= 0) return;
    const std::uint32_t bytes = static_cast<std::uint32_t>(t.triangles) * 3u * sizeof(TerrainVertex);
    void* out = nullptr;
    if (render_failed(render->LockVertexBuffer(t.buffer, 0, 0, &out, kLockDiscard)) || !out) return;
    std::memcpy(out, t.written.data(), bytes);
    render->UnlockVertexBuffer(t.buffer, bytes);
}

} // namespace

void TerrainEngine::InitTrees()
{
    CreateTreeProgram();
    TreeState& t = trees;
    t.texture = -1;
    t.templates.clear();
    for (const TreeKind* kind = tree_kinds.tree_kinds_head; kind; kind = kind->next)
        t.templates.emplace_back().kind = kind;
    FitTreeTemplates();
    const int n = static_cast<int>(t.templates.size());
    t.trees.assign(tree_count, Tree{});
    for (Tree& tree : t.trees) {
        // A template to start with; placement chooses the tree's own before it is ever drawn.
        const int first = game_rand();
        tree.template_index = n > 0 ? first % n : 0;
        tree.x = static_cast<float>(game_rand() % 1000);
        tree.z = static_cast<float>(game_rand() % 1000);
        tree.variant = game_rand() % 4;
        tree.y = 0.0f;
        tree.far = 1;
        tree.needs_placement = 1;
    }
    t.distances.assign(tree_count, 0.0f);
    t.near.clear();
    t.near.reserve(tree_count);
    t.written.assign(static_cast<std::size_t>(tree_count) * 6, TerrainVertex{});
    t.triangles = t.drawn_triangles = 0;
    t.last_x = t.last_z = -1.0e9f;
    t.last_cell_x = t.last_cell_z = 0;
    t.rebuilt_once = false;
    t.rebuilds = 0;
    CreateTreeLight();
    tree_buffer_owner = this;
    GfxDeviceClientHooks hooks;
    hooks.release = trees_device_release;
    hooks.restore = trees_device_restore;
    gfx_device_set_client(GfxDeviceClient::TerrainTrees, hooks);
    CreateTreeBuffer();
}

// A tree's square of the atlas is clear beside its crown and trunk: once the texture is read, each
// template's quad is cut to where the texture draws, so the device shades no fragment there that the
// alpha test would drop. Trees are drawn far off, on coarse levels: the cut is exact to level 3.
void TerrainEngine::FitTreeTemplates()
{
    int width = 0, height = 0;
    const std::vector<std::uint8_t> alpha =
        trees.texture != -1 ? TextureAlphaPlane(trees.texture, width, height) : std::vector<std::uint8_t>();
    for (TreeTemplate& templ : trees.templates) {
        const int cell = templ.kind ? std::clamp(templ.kind->atlas_cell, 0, 20) : 0;
        const float s = templ.kind ? templ.kind->tree_size : 0.0f;
        // Top left, top right, bottom right, bottom left, with the foot at height 0: a size of 20
        // gives (-10, 20), (10, 20), (10, 0), (-10, 0). In the table's unrotated corners u runs
        // down the tree and v runs across it, so both arrays must keep the same corner order.
        float offsets[4][2] = {{-s / 2.0f, s}, {s / 2.0f, s}, {s / 2.0f, 0.0f}, {-s / 2.0f, 0.0f}};
        float uv[4][2];
        for (int corner = 0; corner < 4; ++corner)
            for (int k = 0; k < 2; ++k) uv[corner][k] = mask_uv_table[cell][0][corner][k];
        CutBillboard(AlphaDrawnExtent(alpha, width, height, uv, 3), uv, offsets);
        write_billboard_corners(templ.vertices, uv, offsets);
    }
}

void TerrainEngine::CreateTreeLight()
{
    if (!gfx_device) return;
    GfxDevice& d = *gfx_device;
    const int id = d.CreateLight();
    trees.light = id;
    if (id < 0) return;
    d.SetLightType(id, kLightDirectional);
    d.SetLightDirection(id, Vector(-1.0f, -1.0f, -1.0f));
    d.SetLightRange(id, std::sqrt(FLT_MAX));
    d.SetLightAmbient(id, 0xFF7F7F7Fu);
    d.SetLightDiffuse(id, 0xFFFFFFFFu);
    d.SetLightSpecular(id, 0xFFFFFFFFu);
    d.SetLightAttenuation(id, 1.0f, 0.0f, 0.0f);
    d.SetLightPosition(id, Vector(0.0f, 0.0f, 0.0f));
    d.SetLightFalloff(id, 0.0f);
    d.EnableLight(id, true);
}

void TerrainEngine::CreateTreeBuffer()
{
    TreeState& t = trees;
    RenderDevice* render = gfx_device ? gfx_device->render() : nullptr;
    if (!render) return;
    if (t.buffer && t.buffer_device == render) return;
    t.buffer = VertexBufferHandle();
    t.buffer_device = nullptr;
    // Dynamic usage is what permits the discarding lock in upload. A default-pool buffer does not
    // survive a device reset, hence the two hooks.
    if (render_failed(
            render->CreateVertexBuffer(tree_buffer_bytes, kUsageDynamic | kUsageWriteOnly, 0, kPoolDefault, &t.buffer)))
        return;
    t.buffer_device = render;
    // A buffer made again after a reset holds what the lost one held.
    upload(t);
}

void TerrainEngine::ReleaseTreeBuffer()
{
    TreeState& t = trees;
    RenderDevice* render = gfx_device ? gfx_device->render() : nullptr;
    if (t.buffer && render && t.buffer_device == render) render->Release(t.buffer);
    t.buffer = VertexBufferHandle();
    t.buffer_device = nullptr;
}

// Settles the height first, then whether light and ground allow a tree, then the kind, from the
// first climate set that lists the ground's slot. Mode 1 stops after the height and leaves kind
// and flags as they were.
void TerrainEngine::PlaceTree(Tree& tree, int mode)
{
    const float wx = static_cast<float>(viewer_zone_cell_x) * cell_units + tree.x;
    const float wz = static_cast<float>(viewer_zone_cell_z) * cell_units + tree.z;
    std::int32_t gx = 1, gz = 1;
    tree.y = HeightAtWithDetail(wx, wz, &gx, &gz) - 1.0f;
    if (mode == 1) return;
    const std::int32_t slot = CellSlotAt(tree.x, tree.z);
    std::uint32_t light = 0;
    if (detail_layer.engine == this && gx >= 0 && gx < DetailLayer::grid && gz >= 0 && gz < DetailLayer::grid)
        light = detail_layer.points[static_cast<std::size_t>(gx * DetailLayer::grid + gz)].light;
    const int l = 255 - static_cast<int>(light);
    // A light above 245 leaves l below 10 and hides the tree. On slot 0 tree.y must be at least 4,
    // which means ground at 5 or more, since the foot was lowered by one.
    if (l < 10 || slot > 32 || (slot == 0 && tree.y < 4.0f)) {
        tree.drawable = 0;
        tree.needs_placement = 0;
        return;
    }
    tree.drawable = 1;
    for (const TreeSet* set = climate_tree_set; set; set = set->next) {
        const int codes = std::min<int>(set->texture_code_count, 16);
        if (std::find(set->texture_codes, set->texture_codes + codes, slot) == set->texture_codes + codes) continue;
        const int kinds = std::min<int>(set->tree_kind_count, 16);
        // A new kind is drawn by chance when the slot differs from the one the tree was last
        // given, so re-placing a tree on the same kind of ground keeps its looks.
        if (tree.texture_code != slot && kinds > 0 && !trees.templates.empty()) {
            const TreeKind* kind = set->tree_kinds[game_rand() % kinds];
            // For example, index 6 with variant 3 gives 4 + 3 = 7, and a store of six templates
            // cuts that to 5.
            const int last = static_cast<int>(trees.templates.size()) - 1;
            // Kinds come in groups of four templates; a group cut short by the end of the store ends on
            // its last template.
            tree.template_index = std::min(kind->index / 4 * 4 + tree.variant, last);
            tree.texture_code = slot;
        }
        tree.needs_placement = 0;
        return;
    }
    // No set lists this slot. needs_placement is left as it was, so a tree that was waiting is
    // tried again at the next rebuild.
    tree.drawable = 0;
}

// Works in two halves: a rebuild, run when the viewer has moved far enough or something forces it,
// and the drawing, which reuses the last upload. Without a device the rebuild still runs and keeps
// the obstacles current.
void TerrainEngine::DrawTrees()
{
    TreeState& t = trees;
    t.drawn_triangles = 0;
    if (!trees_enabled || t.trees.empty()) return;
    GfxDevice* d = gfx_device;
    if (d) {
        CreateTreeBuffer();
        if (t.texture == -1) {
            t.texture = TerrainLoadAlphaTexture("treeall01.tga", 0);
            if (t.texture != -1) {
                FitTreeTemplates();
                t.rebuilt_once = false; // the trees' vertices are written anew with the cut quads
            }
        }
        d->SetTextureFactor(sky_colour);
    }
    const float above = viewer_y - ground_height;
    // A new cell or a re-centre re-places every tree; a shorter walk re-places those that wrapped
    // or are still waiting.
    const bool moved = grass_reset || viewer_cell_x != t.last_cell_x || viewer_cell_z != t.last_cell_z;
    if (moved || !t.rebuilt_once || std::fabs(viewer_cell_offset_x - t.last_x) > rebuild_distance ||
        std::fabs(viewer_cell_offset_z - t.last_z) > rebuild_distance) {
        t.triangles = 0;
        t.near.clear();
        ++t.rebuilds;
        for (std::size_t i = 0; i < t.trees.size(); ++i) {
            Tree& tree = t.trees[i];
            // Two separate tests, not one joined by ||, because a wrap on x must not skip the
            // shift on z.
            if (follow_viewer(tree.x, viewer_cell_x, t.last_cell_x, viewer_cell_offset_x)) tree.needs_placement = 1;
            if (follow_viewer(tree.z, viewer_cell_z, t.last_cell_z, viewer_cell_offset_z)) tree.needs_placement = 1;
            tree.far = 1;
            if (tree.needs_placement || moved) PlaceTree(tree, 0);
            const float dx = tree.x - viewer_cell_offset_x, dz = tree.z - viewer_cell_offset_z;
            const float distance = std::sqrt(dx * dx + dz * dz);
            t.distances[i] = distance;
            // Gathered before the height check below, so the obstacles are kept up even when no
            // billboards are written.
            if (distance < tree_model_distance && tree.drawable) {
                const TreeKind* kind =
                    t.templates.empty() ? nullptr : t.templates[static_cast<std::size_t>(tree.template_index)].kind;
                t.near.push_back(TreeObstacle{kind ? kind->tree_size : 0.0f, kind ? kind->extra_value : 0.0f, tree.x,
                                              tree.y, tree.z});
                tree.far = 0;
            }
        }
        t.last_x = viewer_cell_offset_x;
        t.last_z = viewer_cell_offset_z;
        // Stored after the loop, because follow_viewer compares every tree with the cell of the
        // previous rebuild.
        t.last_cell_x = viewer_cell_x;
        t.last_cell_z = viewer_cell_z;
        t.rebuilt_once = true;
        if (above > tree_height_limit) {
            // Nothing is written up there; the first frame back down rebuilds.
            t.rebuilt_once = false;
            return;
        }
        RadixSorter sorter;
        const std::uint32_t n = static_cast<std::uint32_t>(t.trees.size());
        // The ranks run from nearest to farthest, so the loop below starts at the end. Far trees
        // must go first because tree edges are blended over what is already drawn while depth is
        // written.
        const std::uint32_t* ranks = sorter.SortFloats(t.distances.data(), n).Ranks();
        static constexpr int order[6] = {0, 1, 2, 0, 2, 3};
        std::size_t out = 0;
        for (std::uint32_t k = n; k-- > 0;) {
            // Without ranks (no memory for them) the trees go out unsorted this time.
            const Tree& tree = t.trees[ranks ? ranks[k] : n - 1 - k];
            if (!tree.drawable || t.templates.empty()) continue;
            if (tree_models && !tree.far) continue;
            const TreeTemplate& templ = t.templates[static_cast<std::size_t>(tree.template_index)];
            for (const int corner : order) {
                TerrainVertex v = templ.vertices[corner];
                // All six vertices take the position of the tree's foot; what tells the corners
                // apart comes from the template. z is negated, as it is in the window's vertices.
                v.x = tree.x;
                v.y = tree.y;
                v.z = -tree.z;
                t.written[out++] = v;
            }
            t.triangles += 2;
        }
        upload(t);
    }
    if (above > tree_height_limit || !d) return;

    SetCommonStates(11);
    RenderDevice* render = d->render();
    if (render) render->SetRenderState(kRsAlphaTestEnable, 1);
    d->PushState(kStateZWrite, 1);
    d->PushState(kStateZEnable, 1);
    d->PushState(kStateCullMode, kCullNone);
    d->SetState(kStateAlphaBlend, 1);
    d->SetTextureStageState(0, kTssColorOp, kTopModulate);
    d->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    d->SetTextureStageState(0, kTssColorArg2, kTaTFactor);
    d->SetTextureStageState(0, kTssAlphaOp, kTopModulate);
    d->SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    d->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
    // Both stages multiply by the texture factor, which holds sky_colour, so it counts twice: a
    // channel at half strength leaves a quarter of the texture's colour.
    d->SetTextureStageState(1, kTssColorOp, kTopModulate);
    d->SetTextureStageState(1, kTssColorArg1, kTaTFactor);
    d->SetTextureStageState(1, kTssColorArg2, kTaCurrent);
    d->SetTextureStageState(1, kTssAlphaOp, kTopModulate);
    d->SetTextureStageState(1, kTssAlphaArg1, kTaDiffuse);
    d->SetTextureStageState(1, kTssAlphaArg2, kTaCurrent);
    for (int stage = 2; stage < 4; ++stage) {
        d->SetTextureStageState(stage, kTssColorOp, kTopDisable);
        d->SetTextureStageState(stage, kTssAlphaOp, kTopDisable);
    }
    SetTreeConstants(0.003f);
    TerrainSetTexture(t.texture, 0);
    d->SetState(kStateDepthBias, 1);

    if (t.triangles > 0 && render && t.buffer && t.buffer_device == render && tree_program.program &&
        tree_program.device == render) {
        render->SetVertexDeclaration(tree_program.declaration);
        d->FlushStates();
        render->SetRenderState(kRsAlphaTestEnable, 1);
        render->SetRenderState(kRsAlphaFunc, kCmpGreater);
        // With the greater-than test a fragment needs an alpha of at least 80 out of 255 to be
        // drawn.
        render->SetRenderState(kRsAlphaRef, 79);
        render->SetVertexProgram(tree_program.program);
        render->SetStreamSource(0, t.buffer, 0, sizeof(TerrainVertex));
        render->DrawPrimitive(kPrimTriangleList, 0, static_cast<std::uint32_t>(t.triangles));
        t.drawn_triangles = t.triangles;
        terrain_triangles_drawn += static_cast<std::uint64_t>(t.triangles);
        render->SetRenderState(kRsAlphaTestEnable, 0);
        render->SetRenderState(kRsAlphaRef, 0);
    }
    if (t.light >= 0) {
        // The light takes the sky's colour after the trees are drawn; frames that return early
        // leave it with the colour it had.
        d->SetLightDiffuse(t.light, sky_colour);
        d->SetLightAmbient(t.light, sky_colour);
    }
    d->PopState(kStateCullMode);
    d->PopState(kStateZEnable);
    d->PopState(kStateZWrite);
}

void TerrainEngine::FreeTrees()
{
    ReleaseTreeBuffer();
    if (gfx_device && trees.light >= 0) gfx_device->DeleteLight(trees.light);
    trees.light = -1;
    if (trees.texture != -1) TerrainReleaseTexture(trees.texture);
    trees.texture = -1;
    // Another engine may have registered itself since, and its hooks must stay in place.
    if (tree_buffer_owner == this) {
        tree_buffer_owner = nullptr;
        gfx_device_set_client(GfxDeviceClient::TerrainTrees, GfxDeviceClientHooks());
    }
}
