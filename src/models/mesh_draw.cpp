// Drawing a mesh: each material through one of the shader manager's roles with the texture database's
// alpha rules, the glow of glowing materials (queued for the glow passes or added at once), the
// specular-add pass of the shader model 1.1 set, and the plain entry points of the glow passes and of
// the cloak and hyperjump effects.
//
// Render states named "directly" go to the render device beneath the graphics device's cache and stay
// set for the next drawer; the cache is told nothing of them.
#include "models/mesh.h"

#include "effects/special_fx_manager.h"
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "platform/render/render_codes.h"

#include <algorithm>
#include <cmath>

// At 0, Draw uses the plain position program for every material and adds no glow.
int model_lighting = 1;
MeshDrawTraceFn mesh_draw_trace = nullptr;

namespace {

constexpr float kPi = 3.14159265358979f;

bool not_drawn(std::uint32_t flags)
{
    return (flags & (MESH_NOT_DRAWN | MESH_NOT_DRAWN_2)) != 0;
}

// Does nothing without a render device. Since the cache does not learn of the change, code that
// uses this has to set the state back itself.
void direct(std::uint32_t state, std::uint32_t value)
{
    if (RenderDevice* d = gfx_device ? gfx_device->render() : nullptr) d->SetRenderState(state, value);
}

void direct_sampler(std::uint32_t sampler, std::uint32_t type, std::uint32_t value)
{
    if (RenderDevice* d = gfx_device ? gfx_device->render() : nullptr) d->SetSamplerState(sampler, type, value);
}

// Unlike the two helpers above, this needs a graphics device; callers check for one first.
void stage(int stage, int type, std::uint32_t value)
{
    gfx_device->SetTextureStageState(stage, type, value);
}

// The model-to-view matrix of the current stacks: MWM top, then WVM top.
Matrix model_view()
{
    Matrix mwm, wvm;
    gfx_device->GetMWM(mwm);
    gfx_device->GetWVM(wvm);
    return gfx_matrix_multiply(mwm, wvm);
}

// A blended draw: alpha blending over what is behind, and the alpha test dropping what is fully clear.
void blended_states()
{
    direct(kRsAlphaBlendEnable, 1);
    direct(kRsSrcBlend, kBlendSrcAlpha);
    direct(kRsDestBlend, kBlendInvSrcAlpha);
    direct(kRsAlphaTestEnable, 1);
    direct(kRsAlphaRef, 0);
    direct(kRsAlphaFunc, kCmpGreater);
}

// The texture's alpha rule: the base texture passes alpha straight through on stage 0.
void alpha_stages()
{
    // Switching stage 1's alpha off ends the alpha chain at stage 0, so nothing after the base
    // texture changes it.
    stage(0, kTssAlphaOp, kTopSelectArg1);
    stage(0, kTssAlphaArg1, kTaTexture);
    stage(1, kTssAlphaOp, kTopDisable);
}

void trace(const Mesh* mesh, int material, MeshRole role, MeshGlow glow)
{
    if (!mesh_draw_trace) return;
    MeshDrawTrace t;
    t.mesh = mesh;
    t.material = material;
    t.role = role;
    t.glow = glow;
    mesh_draw_trace(t);
}

} // namespace

// When false, Draw neither queues a glow nor adds one at once.
bool mesh_glow_on = true;

// Checks nothing: the caller must have a graphics device and a material number within draw_ranges,
// and skips empty ranges itself.
void Mesh::DrawRange(int material)
{
    const MeshDrawRange& r = draw_ranges[std::size_t(material)];
    gfx_device->DrawIndexedVB(vertex_buffer, int(r.first_vertex), int(r.vertex_count), index_buffer, int(r.start_index),
                              int(r.face_count), kPrimTriangleList);
}

// Draws a rigid mesh material by material, adds the highlight pass where it is needed, and puts
// the states back; skinned meshes go to DrawSkinned. When opaque is 0, every material uses the
// plain position program with blending, and no glow is queued.
void Mesh::Draw(std::uint8_t opaque)
{
    if (skinned) {
        DrawSkinned();
        return;
    }
    if (not_drawn(flags) || !gfx_device) return;
    GfxDevice& g = *gfx_device;
    ShaderManager& shaders = *ShaderManager::Instance();
    const bool keyframed = (flags & MESH_VERTEX_KEYFRAMES) != 0;

    // These four pushes are matched by the pops after the last pass, so a return added in between
    // would leave the stacks unbalanced.
    g.PushState(kStateCullMode, -1);
    g.PushState(kStateAlphaBlend, 1);
    g.PushState(kStateSrcBlend, kBlendSrcAlpha);
    g.PushState(kStateDestBlend, kBlendInvSrcAlpha);

    const Matrix to_view = model_view();
    // A keyframed mesh is queued only while model lighting is off.
    if (!keyframed || model_lighting == 0) shaders.QueueMesh(this, to_view);
    const bool envmap = shaders.environment_mapping && shaders.HasEnvironmentMap();

    direct_sampler(0, kSampAddressU, kAddressWrap);
    direct_sampler(0, kSampAddressV, kAddressWrap);
    if (opaque) {
        direct(kRsAlphaBlendEnable, 0);
        direct(kRsSrcBlend, kBlendSrcAlpha);
        direct(kRsDestBlend, kBlendInvSrcAlpha);
    } else {
        blended_states();
    }
    g.SetState(kStateCullMode, kCullCw);

    bool flush_at_end = false;
    // The two lists can differ in length, so only materials that have a range are drawn.
    const int count = int(std::min(materials.size(), draw_ranges.size()));
    int first_drawn = 0;
    while (first_drawn < count && draw_ranges[std::size_t(first_drawn)].face_count == 0) ++first_drawn;
    for (int i = 0; i < count; ++i) {
        if (draw_ranges[std::size_t(i)].face_count == 0) continue;
        const MeshMaterial& m = materials[std::size_t(i)];
        const bool two_sided = (m.flags & MATERIAL_TWO_SIDED) != 0;
        const int base = m.textures[0];
        if (two_sided) g.SetState(kStateCullMode, kCullNone);
        bool plain = model_lighting == 0 || !opaque;
        // Each material of a blended draw is blended and alpha-tested: the end of the material before
        // switched both off.
        if (!opaque && i > first_drawn) blended_states();

        const bool alpha_test = g.GetTextureAlphaTest(base);
        const bool alpha_blend = g.GetTextureAlphaBlend(base);
        if (alpha_test) {
            direct(kRsAlphaTestEnable, 1);
            direct(kRsAlphaRef, 0);
            direct(kRsAlphaFunc, kCmpGreater);
            alpha_stages();
        }
        // Comes after the alpha test so that its stricter limit wins when a texture has both
        // rules: alpha 143 is dropped and 144 is drawn.
        if (alpha_blend) {
            direct(kRsAlphaTestEnable, 1);
            direct(kRsAlphaRef, 143);
            direct(kRsAlphaFunc, kCmpGreater);
            alpha_stages();
            direct(kRsAlphaBlendEnable, 1);
            direct(kRsSrcBlend, kBlendSrcAlpha);
            direct(kRsDestBlend, kBlendInvSrcAlpha);
        }

        // The first case that fits decides, so the order matters: a two-sided material with its
        // own specular map takes the specular program, not the plain one. A specular map that is
        // the base texture itself does not count as one.
        MeshRole role;
        if (plain) {
            shaders.ApplyPosShader();
            role = MeshRole::Pos;
        } else if ((m.flags & MATERIAL_SPECULAR_MAP) && m.textures[2] != base) {
            g.SetTexture(m.textures[2], 1);
            stage(1, kTssTexCoordIndex, 0);
            if (envmap) {
                shaders.ApplyEnvmapShader();
                role = MeshRole::EnvmapSpec;
            } else {
                shaders.ApplyDlightSpecShader();
                role = MeshRole::DlightSpec;
            }
        } else if (g.GetTextureDBValue(base) == 1) {
            shaders.ApplyPlanetShader();
            role = MeshRole::Planet;
        } else if ((flags & MESH_INDEXED_NORMALS) || two_sided) {
            shaders.ApplyPosShader();
            role = MeshRole::Pos;
            // Also keeps the glow code below from running for this material.
            plain = true;
        } else if (envmap) {
            shaders.ApplyEnvmapBase();
            role = MeshRole::EnvmapBase;
        } else {
            shaders.ApplyDlightShader();
            role = MeshRole::Dlight;
        }

        const bool glow_map = mesh_glow_on && (m.flags & MATERIAL_GLOW_MAP) != 0;
        MeshGlow glow = MeshGlow::None;
        if (glow_map && opaque && shaders.HasEnvironmentMap() && !plain && !keyframed) {
            // Whether the material was really queued is seen from the growth of the list.
            const std::size_t queued = shaders.glow_material_items.size();
            shaders.QueueMaterial(this, i, to_view);
            if (shaders.glow_material_items.size() != queued) glow = MeshGlow::Queued;
        }

        g.SetTexture(base, 0);
        shaders.ApplyTextureFiltering(0);
        stage(0, kTssTexCoordIndex, 0);
        stage(1, kTssTexCoordIndex, 1);
        DrawRange(i);

        // Adds the glow in a second draw of the same triangles when there is no environment map,
        // or when an opaque draw off the high quality path has a glow texture marked as such. The
        // trace then reports DrawnAtOnce, even if the material was queued above.
        if (glow_map && !plain &&
            ((g.GetTextureGlow(m.textures[4]) && !shaders.IsHighQualityPath() && opaque) ||
             !shaders.HasEnvironmentMap())) {
            g.SetTexture(base, 0);
            g.SetTexture(m.textures[4], 1);
            stage(0, kTssTexCoordIndex, 0);
            stage(1, kTssTexCoordIndex, 0);
            g.SetPixelShader(-1);
            shaders.ApplyPosShader();
            // The plain position program leaves the colour to the texture stages: the glow map on stage 1
            // is to light the base texture, not stay switched off.
            stage(1, kTssColorOp, kTopModulate);
            stage(1, kTssColorArg1, kTaCurrent);
            stage(1, kTssColorArg2, kTaTexture);
            // With both factors at one, the result is added to the colour already drawn.
            g.PushState(kStateSrcBlend, kBlendOne);
            g.PushState(kStateDestBlend, kBlendOne);
            // The second draw has the same depth as the first, so a strict less-than test would
            // reject it.
            direct(kRsZFunc, kCmpLessEqual);
            direct(kRsAlphaBlendEnable, 1);
            DrawRange(i);
            g.PopState(kStateDestBlend);
            g.PopState(kStateSrcBlend);
            shaders.EndPosShader();
            flush_at_end = true;
            glow = MeshGlow::DrawnAtOnce;
        }
        trace(this, i, role, glow);

        // Back to one-sided drawing, or the next material would show its back faces as well.
        if (two_sided) g.SetState(kStateCullMode, kCullCw);
        // An alpha-blended texture switched the alpha test on too: it goes with its material as well.
        if (alpha_test || alpha_blend || !opaque) direct(kRsAlphaTestEnable, 0);
        if (alpha_blend) direct(kRsAlphaBlendEnable, 0);
    }

    if (opaque) direct(kRsAlphaBlendEnable, 1);

    // The shader model 1.1 programs give no highlight of their own: it is added in a second pass.
    if (shaders.IsFallbackPath() && !(flags & MESH_INDEXED_NORMALS)) {
        // The highlight is added on top, so both blend factors are one. Two-sided and empty
        // materials take no part.
        direct(kRsAlphaBlendEnable, 1);
        direct(kRsSrcBlend, kBlendOne);
        direct(kRsDestBlend, kBlendOne);
        for (int i = 0; i < count; ++i) {
            const MeshMaterial& m = materials[std::size_t(i)];
            if (draw_ranges[std::size_t(i)].face_count == 0 || (m.flags & MATERIAL_TWO_SIDED)) continue;
            // The same test as in the main pass, so a material counts as specular in both or in
            // neither.
            const bool with_specular = (m.flags & MATERIAL_SPECULAR_MAP) && m.textures[2] != m.textures[0];
            if (with_specular) {
                g.SetTexture(m.textures[2], 0);
                stage(1, kTssTexCoordIndex, 0);
            }
            shaders.ApplySpecularAddShader(with_specular);
            DrawRange(i);
            trace(this, i, with_specular ? MeshRole::SpecularAddSpec : MeshRole::SpecularAdd, MeshGlow::None);
        }
        direct(kRsSrcBlend, kBlendSrcAlpha);
        direct(kRsDestBlend, kBlendInvSrcAlpha);
        shaders.EndSpecularAddShader();
    }

    if (opaque) g.SetTexture(-1, 1);

    // Whatever the passes did, the device is left with source-alpha blending switched on.
    direct(kRsAlphaBlendEnable, 1);
    direct(kRsSrcBlend, kBlendSrcAlpha);
    direct(kRsDestBlend, kBlendInvSrcAlpha);
    g.PopState(kStateCullMode);
    g.PopState(kStateSrcBlend);
    g.PopState(kStateDestBlend);
    g.PopState(kStateAlphaBlend);
    // Set after the pops, because a pop may bring back a state with blending off; the direct call
    // then sets the device itself.
    g.SetState(kStateAlphaBlend, 1);
    direct(kRsAlphaBlendEnable, 1);

    // An opaque draw also unbinds its texture and pixel shader and leaves the stages in a plain
    // setup: stage 0 modulates the texture with the current colour, and stage 1 is off.
    if (opaque) {
        g.SetTexture(-1, 0);
        g.SetPixelShader(-1);
        stage(0, kTssColorArg1, kTaTexture);
        stage(0, kTssColorArg2, kTaCurrent);
        stage(0, kTssColorOp, kTopModulate);
        stage(0, kTssAlphaArg1, kTaTexture);
        stage(0, kTssAlphaOp, kTopSelectArg1);
        stage(1, kTssColorOp, kTopDisable);
        stage(1, kTssAlphaOp, kTopDisable);
    }

    shaders.EndDlightShader();
    if (flush_at_end) g.FlushStates();
}

// Draws all triangles in one call, without materials or textures. The test for empty indices also
// covers a mesh with too many vertices for 16-bit indices.
void Mesh::DrawGeometry()
{
    if (not_drawn(flags) || vertex_count == 0 || indices.empty() || !gfx_device) return;
    gfx_device->DrawIndexedVBFixed(vertex_buffer, 0, vertex_count, index_buffer, 0, triangle_count, kPrimTriangleList);
}

void Mesh::DrawGeometryUnlit()
{
    // DrawGeometry tests the flags again; testing here first avoids pushing states for nothing.
    if (not_drawn(flags) || !gfx_device) return;
    gfx_device->PushState(kStateCullMode, kCullNone);
    gfx_device->PushState(kStateLighting, 0);
    DrawGeometry();
    gfx_device->PopState(kStateLighting);
    gfx_device->PopState(kStateCullMode);
}

void Mesh::DrawAnimated(int a, int b, float pose_blend)
{
    // The vertices are worked out again only when a frame or the blend differs from the pose the
    // mesh holds, so repeated draws of one pose skip that work.
    if (a != frame_a || b != frame_b || pose_blend != blend) AnimateVertices(a, b, pose_blend);
    if (!skinned) {
        DrawGeometry();
        return;
    }
    if (not_drawn(flags)) return;
    DrawAnimatedSkinned();
}

void Mesh::DrawGlowMaterial(int material)
{
    // The number is checked against both lists, and an empty range is refused, before anything is
    // read or any state changed.
    if (material < 0 || std::size_t(material) >= draw_ranges.size() || std::size_t(material) >= materials.size() ||
        draw_ranges[std::size_t(material)].face_count == 0 || !gfx_device)
        return;
    const MeshMaterial& m = materials[std::size_t(material)];
    GfxDevice& g = *gfx_device;
    // Materials whose base texture is alpha-tested get no glow from here.
    if (g.GetTextureAlphaTest(m.textures[0])) return;
    direct(kRsAlphaBlendEnable, 1);
    direct(kRsSrcBlend, kBlendSrcAlpha);
    direct(kRsDestBlend, kBlendInvSrcAlpha);
    g.SetState(kStateCullMode, kCullCw);
    // The glow map goes on stage 0 and the base texture on stage 1, the reverse of the glow in
    // Draw. Both read the first coordinate set, so stage 1 is switched back to the second set
    // afterwards.
    g.SetTexture(m.textures[4], 0);
    g.SetTexture(m.textures[0], 1);
    stage(0, kTssTexCoordIndex, 0);
    stage(1, kTssTexCoordIndex, 0);
    g.SetPixelShader(-1);
    SpecialFxManager::Instance()->ResetShaderStates();
    DrawRange(material);
    stage(1, kTssTexCoordIndex, 1);
}

void Mesh::DrawGlowLayer(int material)
{
    if (material < 0 || std::size_t(material) >= draw_ranges.size() || std::size_t(material) >= materials.size() ||
        draw_ranges[std::size_t(material)].face_count == 0 || !gfx_device)
        return;
    const MeshMaterial& m = materials[std::size_t(material)];
    GfxDevice& g = *gfx_device;
    if (g.GetTextureAlphaTest(m.textures[0])) return;
    // Sets no blending, unlike DrawGlowMaterial, so the layer is combined with whatever blend
    // state the caller has set.
    g.SetState(kStateCullMode, kCullCw);
    g.SetTexture(m.textures[4], 0);
    g.SetTexture(m.textures[0], 1);
    stage(0, kTssTexCoordIndex, 0);
    stage(1, kTssTexCoordIndex, 0);
    // Stage 0 passes the glow map on unchanged, ignoring its second argument, and stage 1
    // multiplies it by the base texture: a black spot in either stays black.
    stage(0, kTssColorOp, kTopSelectArg1);
    stage(0, kTssAlphaOp, kTopDisable);
    stage(0, kTssColorArg1, kTaTexture);
    stage(0, kTssColorArg2, kTaDiffuse);
    stage(1, kTssColorOp, kTopModulate);
    stage(1, kTssColorArg1, kTaCurrent);
    stage(1, kTssColorArg2, kTaTexture);
    g.SetPixelShader(-1);
    const MeshDrawRange& r = draw_ranges[std::size_t(material)];
    g.DrawIndexedVBFixed(vertex_buffer, int(r.first_vertex), int(r.vertex_count), index_buffer, int(r.start_index),
                         int(r.face_count), kPrimTriangleList);
    stage(1, kTssTexCoordIndex, 1);
}

namespace {

// The material ranges of a rigid mesh drawn through the effect program that the caller activated.
void draw_effect_ranges(Mesh& mesh, bool hyperjump)
{
    // Both callers have checked the device. The program's constants must be set before this runs,
    // as only textures and states are handled here.
    GfxDevice& g = *gfx_device;
    g.PushState(kStateAlphaBlend, 1);
    // Only the alpha blend state was pushed; the two blend factors stay set after the draw.
    g.SetState(kStateSrcBlend, kBlendSrcAlpha);
    g.SetState(kStateDestBlend, kBlendInvSrcAlpha);
    const std::size_t count = std::min(mesh.materials.size(), mesh.draw_ranges.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (mesh.draw_ranges[i].face_count == 0) continue;
        g.SetTexture(mesh.materials[i].textures[0], 0);
        ShaderManager::Instance()->ApplyTextureFiltering(0);
        stage(0, kTssTexCoordIndex, 0);
        mesh.DrawRange(int(i));
    }
    if (hyperjump) stage(1, kTssTexCoordIndex, 1);
    // Leaves the alpha test off for the next drawer, written directly because the cache does not
    // hold this change.
    direct(kRsAlphaTestEnable, 0);
    direct(kRsAlphaRef, 0);
    g.PopState(kStateAlphaBlend);
    ShaderManager::Instance()->EndDlightShader();
}

} // namespace

void Mesh::DrawCloaked(float amount)
{
    // Skinned meshes are left out: the ranges are drawn from the rigid vertex layout.
    if (skinned || !gfx_device) return;
    SpecialFxManager::Instance()->SetCloakConstants(this, amount);
    draw_effect_ranges(*this, false);
}

void Mesh::DrawHyperjump(float phase)
{
    if (skinned || !gfx_device) return;
    // Eases the phase along a quarter sine: 0 gives 0, 0.5 gives about 0.71 and 1 gives 1, so the
    // effect rises fast and levels off.
    SpecialFxManager::Instance()->SetHyperjumpConstants(this, std::sin(phase * kPi / 2.0f));
    draw_effect_ranges(*this, true);
}
