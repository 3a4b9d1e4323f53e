// Drawing a model: the node-by-node walk that culls, draws each visible mesh, runs the node's effects and
// records where attached effects are to follow; the appearance setters of a tree and two debugging aids.
#include "models/model_node.h"

#include "effects/explosion_emitter.h"
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "gfx/shader_manager.h"
#include "models/mesh.h"
#include "platform/clock.h"
#include "platform/render/render_codes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Debug bits of ModelNode::draw_flags.
constexpr std::uint32_t kDrawBoxRed = 0x2;
constexpr std::uint32_t kDrawBoxAlways = 0x4;
constexpr std::uint32_t kDrawAxes = 0x8;
constexpr std::uint32_t kDrawBoxFromNode = 0x20;

// The bone data of a skinned node goes here while the skeleton debugging is on; nothing is drawn.
void skeleton_debug_hook(const std::vector<MeshBone>&) {}

} // namespace

ModelNode* ModelNode::Draw(bool effects, bool meshes, float cull_factor, std::uint8_t opaque)
{
    if (!mesh || !gfx_device) return this;
    GfxDevice& g = *gfx_device;

    // A group node (a mesh without positions) is never drawn itself; its children always are.
    const bool group = (mesh->flags & MESH_NO_POSITIONS) != 0;
    bool visible = false;
    if (!group) {
        Matrix mwm, wvm;
        g.GetMWM(mwm);
        g.GetWVM(wvm);
        visible = g.IsSphereVisible(gfx_matrix_multiply(mwm, wvm), world_corners[9], box_diagonal, cull_factor) ||
                  timed_mode != 0;
    }

    // The whole tree runs its timed effect on the root's clock and phase.
    const ModelNode* top = this;
    while (top->parent) top = top->parent;
    const std::uint32_t now = platform_clock_ms();
    float t = float(now - std::uint32_t(top->timed_start)) * 0.001f;
    if (!parent) StepTimedEffect(now, t);

    // Each child's world_tm holds its whole model-space matrix: children are drawn from the placement.
    if (visible || group)
        for (int i = 0; i < child_count; ++i)
            if (children[i]) children[i]->Draw(effects, meshes, cull_factor, opaque);

    if (!visible) {
        if (node_emitter) node_emitter->hidden_this_frame = true;
        if (breakup_emitter) breakup_emitter->hidden_this_frame = true;
        g.GetMWM(last_world_tm);
        // The children of a group node were drawn and keep the matrices they recorded; only those of a
        // culled node take its placement.
        if (group) return this;
        StoreHiddenWorldMatrix(last_world_tm);
        return this;
    }

    g.PushMWM();
    Matrix local = world_tm;
    if (parent && breakup_threshold < parent->breakup_clock) local = local.Product(BreakupFlight());
    g.MultMWM(local);
    mesh->AnimateVertices(frame, next_frame, frame_fraction);

    // Per-instance overrides are made on the shared mesh and undone right after this node's draw.
    const bool texture_replaced = draw_texture_override >= 0 && !mesh->materials.empty();
    const std::int32_t saved_texture = texture_replaced ? mesh->materials[0].textures[0] : -1;
    if (texture_replaced) mesh->materials[0].textures[0] = draw_texture_override;
    std::vector<float> saved_alpha;
    if (alpha < 1.0f) {
        saved_alpha.reserve(mesh->materials.size());
        for (MeshMaterial& m : mesh->materials) {
            saved_alpha.push_back(m.alpha);
            m.alpha = alpha;
        }
    }

    if (timed_mode != 0) BuildTimedEffectCoordinates();
    if ((timed_mode != 0 || timed_phase != 0) && effects) DrawTimedEffect(opaque);

    g.GetMWM(last_world_tm);

    const bool effect_over = top->timed_phase == 1 && t >= effect_duration;
    const bool effect_draws_mesh = timed_mode == 1 || timed_mode == 2 || timed_mode == 3 || timed_mode == 6;
    if (!effect_over && !bounds_from_tags && meshes && !effect_draws_mesh) {
        // A tree whose glow level is 0 (a wreck) shows no glow.
        const bool glow_before = mesh_glow_on;
        if (top->glow_level == 0.0f) mesh_glow_on = false;
        mesh->Draw(opaque);
        mesh_glow_on = glow_before;
    }

    if (node_emitter) node_emitter->CaptureWorldMatrix();
    if (breakup_emitter) {
        if (g.current_viewport == 0) {
            breakup_emitter->CaptureWorldMatrix();
        } else {
            breakup_emitter->skip_next_draw = false;
            breakup_emitter->Draw();
            breakup_emitter->skip_next_draw = true;
        }
    }
    DrawAttachedEffects();

    Matrix mwm, wvm;
    g.GetMWM(mwm);
    g.GetWVM(wvm);
    const Matrix to_view = gfx_matrix_multiply(mwm, wvm);
    if (bolt_arc_on && !skinned) {
        ShaderManager::Instance()->QueueNode(this, to_view);
        DrawBoltArc();
    }
    if (skinned) ShaderManager::Instance()->QueueAnimatedMesh(mesh, this, to_view);
    if ((timed_mode != 0 || timed_phase != 0) && g.render()) g.render()->SetRenderState(kRsStencilEnable, 0);

    if (texture_replaced) mesh->materials[0].textures[0] = saved_texture;
    for (std::size_t i = 0; i < saved_alpha.size() && i < mesh->materials.size(); ++i)
        mesh->materials[i].alpha = saved_alpha[i];

    if (debug_box_frames != 0 || (draw_flags & (kDrawBoxAlways | kDrawBoxFromNode))) {
        debug_box_frames = std::max(0, debug_box_frames - 1);
        Vector lo, hi;
        GetMeshBounds(lo, hi);
        const bool posed = (mesh->flags & MESH_VERTEX_KEYFRAMES) && sequence >= 0 && !mesh->sequences.empty();
        if ((draw_flags & kDrawBoxFromNode) || posed) {
            lo = box_min;
            hi = box_max;
        }
        g.DrawBox(lo, hi, DebugBoxColour());
    }
    if (skeleton_debug) DrawSkeletonDebug();
    if (draw_flags & kDrawAxes) g.DrawAxes(&pivot_tm, std::fabs(mesh->box_max[2]));
    SpawnEffect(effects);
    g.PopMWM();
    return this;
}

std::uint32_t ModelNode::DebugBoxColour() const
{
    switch (box_colour) {
    case 0:
        return 0xFFFFFFFFu;
    case 1:
        return 0xFF00FF00u;
    case 2:
        return 0xFFFF0000u;
    case -1:
        return (draw_flags & kDrawBoxRed) ? 0xFFFF0000u : 0xFFC8C8C8u;
    default:
        return 0xFFC8C8C8u;
    }
}

void ModelNode::StoreHiddenWorldMatrix(const Matrix& m)
{
    if (tag_count > 0) last_world_tm = m;
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->StoreHiddenWorldMatrix(m);
}

void ModelNode::SetScale(float s)
{
    scale = s;
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->SetScale(s);
}

void ModelNode::SetAlpha(float a, bool whole_tree)
{
    alpha = a;
    if (!whole_tree) return;
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->SetAlpha(a, true);
}

int ModelNode::ReplaceTextures(int id)
{
    if (mesh && gfx_device) {
        GfxDevice& g = *gfx_device;
        for (std::size_t m = 0; m < mesh->materials.size(); ++m)
            for (int s = 0; s < 6; ++s) {
                std::int32_t& slot = mesh->materials[m].textures[s];
                if (slot < 0) continue;
                // The new reference is taken before the old one goes, so that a slot that already holds
                // the texture never frees it on the way.
                std::int32_t replacement = id;
                if (id >= 0) {
                    g.AddTextureRef(id);
                } else {
                    const std::string name = m < mesh->texture_names.size() ? mesh->texture_names[m][s] : "";
                    // A slot without a name (the atlas of a tree) has nothing to be reloaded by: it stays.
                    if (name.empty()) continue;
                    replacement = g.LoadTexture(name.c_str(), 0, 0, 0, 0);
                }
                g.ReleaseTexture(slot);
                slot = replacement;
            }
    }
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->ReplaceTextures(id);
    return 0;
}

int ModelNode::CheckPivotTM() const
{
    const Vector lengths = pivot_tm.GetAxisLengths();
    if (lengths.x != 1.0f || lengths.y != 1.0f || lengths.z != 1.0f) {
        NullMessageSink::Log("WARNING: PivotTM matrix scale is not equal in different directions");
        return 1;
    }
    const Vector column = pivot_tm.GetColumn3();
    if (column.x != 0.0f || column.y != 0.0f || column.z != 0.0f) {
        NullMessageSink::Log("WARNING: PivotTM matrix has shear component");
        return 2;
    }
    return 0;
}

void ModelNode::DrawSkeletonDebug()
{
    if (!skinned || !mesh || !gfx_device) return;
    GfxDevice& g = *gfx_device;
    g.PushState(kStateZEnable, 0);
    g.PushState(kStateZWrite, 0);
    g.SetPixelShader(-1);
    g.FlushStates();
    skeleton_debug_hook(mesh->bones);
    g.PopState(kStateZWrite);
    g.PopState(kStateZEnable);
}

void ModelNode::VisitTree(int value)
{
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->VisitTree(value);
}
