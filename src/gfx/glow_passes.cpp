// The glow passes: what the model drawing queued is drawn again into the 512x512 glow target (the
// occluders for depth only, then the glowing layers and beams), blurred into the second target and
// added onto the frame with a second blur.
#include "effects/special_fx_manager.h"
#include "gfx/full_screen_passes.h"
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "models/mesh.h"
#include "models/model_node.h"

#include <chrono>

namespace {

// A vertex of the full-screen quad: its position in clip space.
struct QuadVertex {
    float x, y, z, w;
};
static_assert(sizeof(QuadVertex) == 16);

constexpr QuadVertex kQuad[4] = {{1.0f, 1.0f, 0.0f, 1.0f}, {-1.0f, 1.0f, 0.0f, 1.0f}, {-1.0f, -1.0f, 0.0f, 1.0f},
                                 {1.0f, -1.0f, 0.0f, 1.0f}};

// Draws the full-screen quad, or with nothing to draw leaves only what the draw leaves behind: the quad
// comes from memory, so stream 0 holds no buffer afterwards.
void draw_quad(RenderDevice& d, bool draw)
{
    if (!draw) {
        d.SetStreamSource(0, VertexBufferHandle(), 0, 0);
        return;
    }
    FullScreenPassTimes& times = full_screen_pass_times;
    ++times.passes;
    if (!times.wait) {
        d.DrawPrimitiveUP(kPrimTriangleFan, 2, kQuad, sizeof(QuadVertex));
        return;
    }
    times.wait();
    const auto started = std::chrono::steady_clock::now();
    d.DrawPrimitiveUP(kPrimTriangleFan, 2, kQuad, sizeof(QuadVertex));
    times.wait();
    times.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

} // namespace

void (*ShaderManager::glow_observer)(const GlowPassRecord& record) = nullptr;
FullScreenPassTimes full_screen_pass_times;

void ShaderManager::DrawFullScreenGlow()
{
    FullScreenGlow();
}

void ShaderManager::FullScreenGlow()
{
    if (IsHighQualityPath())
        GlowPass();
    else
        StandardGlowPass();
}

void ShaderManager::GlowPass()
{
    GlowPassRecord record;
    DrawGlowPasses(true, record);
    if (glow_observer) glow_observer(record);
}

void ShaderManager::StandardGlowPass()
{
    GlowPassRecord record;
    DrawGlowPasses(false, record);
    if (glow_observer) glow_observer(record);
}

void ShaderManager::DrawGlowPasses(bool high_quality, GlowPassRecord& record)
{
    RenderDevice* d = live_device();
    if (!d || !gfx_device || !glow_target || !blur_target || !full_screen_glow) return;
    GfxDevice& g = *gfx_device;
    record.pass = high_quality ? 2 : 1;
    // Without anything that glows the glow target would stay black and both blurs would add nothing:
    // the clears, the occluders and the two full-screen quads are left out then, while every state the
    // pass leaves behind is set as usual. Occluders only hide glow; they bring none of their own.
    SpecialFxManager* effects = SpecialFxManager::Instance();
    const bool glows = !glow_material_items.empty() || (high_quality && !glow_callback_items.empty()) ||
                       !beam_node_items.empty() || (effects && effects->HasBeams());
    record.blurred = glows;

    // 1, 2: the passes draw with an identity world-view matrix, each item with its own model-to-view one.
    g.PushWVM();
    g.LoadIdentityWVM();
    g.PushMWM();
    SurfaceHandle frame_target, frame_depth;
    d->GetRenderTarget(0, &frame_target);
    d->GetDepthStencilSurface(&frame_depth);
    g.SetState(kStateFogEnable, 0);

    // 3: the blur target starts black.
    SurfaceHandle glow_surface, blur_surface;
    d->GetSurfaceLevel(glow_target, 0, &glow_surface);
    d->GetSurfaceLevel(blur_target, 0, &blur_surface);
    d->SetRenderTarget(0, blur_surface);
    d->SetDepthStencilSurface(glow_depth);
    if (glows) d->Clear(0, nullptr, kClearTarget, 0x00000000u, 1.0f, 0);

    // 4: the glow target holds the whole view at 512x512 under the scene's projection.
    d->SetRenderTarget(0, glow_surface);
    RenderViewport viewport;
    viewport.x = 0;
    viewport.y = 0;
    viewport.width = 512;
    viewport.height = 512;
    viewport.min_z = 0.0f;
    viewport.max_z = 1.0f;
    d->SetViewport(viewport);
    if (glows) d->Clear(0, nullptr, kClearTarget | kClearZBuffer | kClearStencil, 0x00000000u, 1.0f, 0);

    // 5: the occluders write depth only; their colour is blended away.
    d->SetRenderState(kRsShadeMode, kShadeFlat);
    d->SetRenderState(kRsAlphaBlendEnable, 1);
    d->SetRenderState(kRsSrcBlend, kBlendZero);
    d->SetRenderState(kRsDestBlend, kBlendOne);
    d->SetRenderState(kRsZFunc, kCmpLessEqual);
    d->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    d->SetTextureStageState(0, kTssColorArg1, kTaTFactor);
    d->SetRenderState(kRsTextureFactor, 0);
    d->SetRenderState(kRsCullMode, kCullCw);
    if (high_quality) g.SetState(kStateCullMode, kCullCw);
    for (const GlowQueueItem& item : occluder_items) {
        if (!glows) break;
        if (!item.mesh) continue;
        g.SetMWM(item.matrix);
        if (item.pose_a == -1)
            item.mesh->DrawGeometry();
        else
            item.mesh->DrawAnimated(item.pose_a, item.pose_b, item.pose_blend);
    }

    // 6: the glowing layers, beams and flares.
    d->SetRenderState(kRsSrcBlend, kBlendOne);
    d->SetRenderState(kRsDestBlend, kBlendZero);
    d->SetRenderState(kRsShadeMode, kShadeGouraud);
    d->SetRenderState(kRsCullMode, kCullCw);
    d->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    d->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    d->SetRenderState(kRsZFunc, kCmpLessEqual);
    for (const GlowQueueItem& item : glow_material_items) {
        if (!item.mesh) continue;
        g.SetMWM(item.matrix);
        item.mesh->DrawGlowLayer(item.material);
    }
    if (high_quality) {
        for (const GlowQueueItem& item : glow_callback_items) {
            g.SetMWM(item.matrix);
            if (item.callback) item.callback(item.callback_argument, item.mesh, item.matrix);
            if (item.mesh) item.mesh->DrawGlowMaterial(item.material);
        }
    }
    for (const GlowQueueItem& item : beam_node_items) {
        if (!item.node) continue;
        g.SetMWM(item.matrix);
        item.node->DrawTurretBeam();
    }
    if (glows && effects) effects->DrawBeams(true);
    if (high_quality) g.SetTextureStageState(1, kTssTexCoordIndex, 1);

    // 7: additive blurs of textures clamped at their edges.
    d->SetRenderState(kRsCullMode, kCullNone);
    d->SetRenderState(kRsFogEnable, 0);
    d->SetRenderState(kRsZFunc, kCmpLessEqual);
    d->SetRenderState(kRsAlphaTestEnable, 0);
    d->SetRenderState(kRsAlphaBlendEnable, 1);
    d->SetRenderState(kRsSrcBlend, kBlendOne);
    d->SetRenderState(kRsDestBlend, kBlendOne);
    d->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    d->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    d->SetTextureStageState(0, kTssAlphaOp, kTopDisable);
    d->SetTextureStageState(1, kTssColorOp, kTopDisable);
    d->SetSamplerState(0, kSampAddressU, kAddressClamp);
    d->SetSamplerState(0, kSampAddressV, kAddressClamp);

    // 8, 9: the first blur, from the glow target onto the black blur target. The older cards' blur
    // samples the glow target on four stages.
    const int glow_stages = shader_path == 2 ? 1 : 4;
    for (int stage = 0; stage < glow_stages; ++stage) {
        d->SetTexture(std::uint32_t(stage), glow_target);
        record.glow_target_stages.push_back(stage);
    }
    d->SetRenderState(kRsZEnable, 0);
    full_screen_glow->Activate();
    record.first_blur = full_screen_glow->file_name;
    if (!high_quality) {
        SetFloat(*full_screen_glow, ShaderTable::Pixel, "BlurIntensity", 2.5f);
        record.blur_intensity_set = true;
    }
    d->SetRenderTarget(0, blur_surface);
    draw_quad(*d, glows);

    // 10, 11: the second blur, from the blur target onto the frame, with no depth surface (the glow's
    // is smaller than the frame).
    if (frame_target) d->SetRenderTarget(0, frame_target);
    d->SetTexture(0, blur_target);
    ShaderProgram* second = full_screen_glow.get();
    if (!high_quality && shader_path != 2 && full_screen_glow2 && !full_screen_glow2->IsEmpty()) {
        second = full_screen_glow2.get();
        second->Activate();
    }
    record.second_blur = second->file_name;
    d->SetDepthStencilSurface(SurfaceHandle());
    d->SetSamplerState(0, kSampAddressU, kAddressClamp);
    d->SetSamplerState(0, kSampAddressV, kAddressClamp);
    draw_quad(*d, glows);

    // 12: back to the frame's states, surfaces and matrices.
    full_screen_glow->EndPixelShader();
    d->SetDepthStencilSurface(frame_depth);
    d->SetRenderState(kRsZEnable, 1);
    d->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    d->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
    d->SetSamplerState(0, kSampAddressU, kAddressWrap);
    d->SetSamplerState(0, kSampAddressV, kAddressWrap);
    g.PopMWM();
    g.PopWVM();
    for (SurfaceHandle s : {frame_target, frame_depth, glow_surface, blur_surface})
        if (s) d->Release(s);
    // The pass set render states on the render device past the device's cache: the cached states are
    // sent again on their next use, or the HUD after it would draw with the depth test this step leaves
    // on while the cache holds it off.
    for (CachedState& state : g.states) state.sent = -1;
}
