// The numbered render modes every terrain pass selects its texture stages and blending with.
#include "gfx/gfx_device.h"
#include "platform/render/render_codes.h"
#include "terrain/terrain_engine.h"

#include <cstdint>

namespace {

constexpr int keep = -1; // the state is left as the caller set it

// One stage's colour or alpha: operation and two arguments (keep: not set).
struct StageOp {
    int op = keep, arg1 = keep, arg2 = keep;
};

// One render mode: the two stages' colour and alpha, the destination blend and the further states.
struct TerrainRenderMode {
    // Everything but dest_blend defaults to keep; a row that left dest_blend out would send 0 to
    // the device instead of skipping the state.
    StageOp colour0, alpha0, colour1, alpha1;
    int dest_blend;
    int alpha_blend = keep, cull = keep, depth_write = keep;
};

constexpr StageOp tex_x_diffuse{kTopModulate, kTaTexture, kTaDiffuse};
constexpr StageOp current_x_tex{kTopModulate, kTaCurrent, kTaTexture};
constexpr StageOp off{kTopDisable, keep, keep};
constexpr StageOp off_diffuse{kTopDisable, kTaDiffuse, keep};
// Sets the argument but not the operation, so mode 9 runs its first alpha stage with whatever
// operation was set before.
constexpr StageOp only_diffuse{keep, kTaDiffuse, keep};
constexpr StageOp select_current{kTopSelectArg1, kTaCurrent, keep};
// The texture factor itself is not set here; mode 11 uses the value the device already holds.
constexpr StageOp tex_x_factor{kTopModulate, kTaTexture, kTaTFactor};
constexpr StageOp select_tex{kTopSelectArg1, kTaTexture, keep};

// Modes 1..11.
constexpr TerrainRenderMode terrain_render_modes[11] = {
    {tex_x_diffuse, tex_x_diffuse, off, off, kBlendOne, 1, kCullNone, keep},
    {tex_x_diffuse, tex_x_diffuse, off, off, kBlendOne},
    {tex_x_diffuse, off_diffuse, off, off, kBlendInvSrcAlpha},
    {tex_x_diffuse, tex_x_diffuse, current_x_tex, off, kBlendInvSrcAlpha},
    {tex_x_diffuse, tex_x_diffuse, tex_x_diffuse, off, kBlendInvSrcAlpha},
    {tex_x_diffuse, off, off, off, kBlendOne},
    {tex_x_diffuse, tex_x_diffuse, tex_x_diffuse, select_current, kBlendOne},
    {tex_x_diffuse, tex_x_diffuse, tex_x_diffuse, off, kBlendOne, 1, keep, 0},
    {tex_x_diffuse, only_diffuse, current_x_tex, off, kBlendInvSrcAlpha},
    {tex_x_diffuse, tex_x_diffuse, off, off, kBlendInvSrcAlpha},
    {tex_x_factor, select_tex, off, off, kBlendInvSrcAlpha},
};

void set_stage(GfxDevice& d, int stage, const StageOp& s, int op, int arg1, int arg2)
{
    // Each part is tested by itself, since a description may set an operation without arguments or
    // an argument without an operation.
    if (s.op != keep) d.SetTextureStageState(stage, op, static_cast<std::uint32_t>(s.op));
    if (s.arg1 != keep) d.SetTextureStageState(stage, arg1, static_cast<std::uint32_t>(s.arg1));
    if (s.arg2 != keep) d.SetTextureStageState(stage, arg2, static_cast<std::uint32_t>(s.arg2));
}

} // namespace

// Applies one row of the table on top of the current device state. What a row keeps carries over
// from earlier drawing: only mode 8 touches depth writing, turning it off, and no mode turns it on
// again, so that is left to the caller. The same goes for the culling that mode 1 switches off.
void TerrainEngine::SetCommonStates(int mode)
{
    if (!gfx_device) return;
    GfxDevice& d = *gfx_device;
    // Set before the range check, so a mode outside 1..11 still gets these two states and nothing
    // else.
    d.SetTextureStageState(0, kTssTexCoordIndex, 0);
    d.SetTextureStageState(1, kTssTexCoordIndex, 1);
    if (mode < 1 || mode > 11) return;
    const TerrainRenderMode& m = terrain_render_modes[mode - 1];
    set_stage(d, 0, m.colour0, kTssColorOp, kTssColorArg1, kTssColorArg2);
    set_stage(d, 0, m.alpha0, kTssAlphaOp, kTssAlphaArg1, kTssAlphaArg2);
    set_stage(d, 1, m.colour1, kTssColorOp, kTssColorArg1, kTssColorArg2);
    set_stage(d, 1, m.alpha1, kTssAlphaOp, kTssAlphaArg1, kTssAlphaArg2);
    // The source is weighted by its alpha in every mode. At alpha 0.25, kBlendOne adds a quarter
    // of the source to the full destination, while kBlendInvSrcAlpha mixes it with three quarters
    // of the destination.
    d.SetState(kStateSrcBlend, kBlendSrcAlpha);
    d.SetState(kStateDestBlend, m.dest_blend);
    if (m.alpha_blend != keep) d.SetState(kStateAlphaBlend, m.alpha_blend);
    if (m.cull != keep) d.SetState(kStateCullMode, m.cull);
    if (m.depth_write != keep) d.SetState(kStateZWrite, m.depth_write);
}
