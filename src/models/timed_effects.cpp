// Timed effects over whole models: the state a tree keeps (mode, phase, start, duration), the root's step
// that writes the alpha ramp every frame, the height coordinates of the vertices and the stencil pass
// each node runs before its normal draw, with the hyperjump's flare.
#include "models/timed_effects.h"

#include "core/fatal_error.h"
#include "effects/model_effect_seams.h"
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "platform/image/pixel_format.h"
#include "models/effect_link.h"
#include "models/mesh.h"
#include "models/model_node.h"
#include "platform/clock.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device.h"

#include <new>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// One value serves all trees: a mode 1 draw reads what the last WriteAlphaRamp left here. A tree's
// step therefore has to come before its draws, with no other tree's step in between.
int alpha_ramp_level = 0;
std::uint8_t stencil_serial = 0;

namespace {

// Numbers the ramp textures so that each tree's gets a name of its own.
int alpha_ramp_counter = 0;

// Bits in draw_flags that tell along which axis the height coordinates now in the mesh were
// measured.
constexpr std::uint32_t kHeightFromY = 0x2000;
constexpr std::uint32_t kHeightFromZ = 0x1000;

// Needs a node, not null; one without a parent is its own root.
const ModelNode* tree_root(const ModelNode* n)
{
    while (n->parent) n = n->parent;
    return n;
}

// Seconds since the tree's effect started, by the root's clock (the children share it).
float tree_effect_time(const ModelNode* node, std::uint32_t now)
{
    // The unsigned difference stays right when the millisecond clock wraps. A start of -1, meaning
    // not started, gives no useful time, which is why the step sets both the start and t when it
    // finds one.
    return float(now - std::uint32_t(tree_root(node)->timed_start)) * 0.001f;
}

// The locked texels of a 256 x 1 ramp; the call gets the format and pointer, or nothing.
template <class Write> void with_ramp(int texture, Write write)
{
    // Without a device, a texture or a successful lock the writer is not called. When it is, the
    // unlock follows even if the writer leaves early over a format it does not handle. The pitch
    // can be ignored because the ramp has a single row.
    if (!gfx_device || texture < 0) return;
    int format = 0, pitch = 0;
    void* bits = gfx_device->LockTexture(texture, &format, &pitch);
    if (!bits) return;
    write(format, static_cast<std::uint8_t*>(bits));
    gfx_device->UnlockTexture(texture);
}

} // namespace

void WriteAlphaRamp(int texture, int level, bool inverted)
{
    // Recorded before the lock, so mode 1 drawing follows the level even if the texture could not
    // be written.
    alpha_ramp_level = level;
    with_ramp(texture, [&](int format, std::uint8_t* bits) {
        for (int i = 0; i < 256; ++i) {
            if (format == kFormatA1R5G5B5) {
                const bool on = inverted ? i > level : i <= level;
                // A texel has two bytes here and its single alpha bit is the top bit of the
                // second. With one bit there is no soft edge: the ramp switches right after level.
                bits[i * 2 + 1] = on ? 0xFF : 0;
                continue;
            }
            if (format != kFormatA8R8G8B8) return;
            int a;
            if (i > level) {
                a = inverted ? 255 : 0;
            } else if (i < level - 10) {
                a = inverted ? 0 : 255;
            } else {
                // The edge falls over ten texels below level. At level 100, texel 90 gets 255,
                // texel 95 gets 127 and texel 100 gets 0; the inverted ramp climbs from 0 to 255
                // over the same texels.
                const float slope = float(level - i) * 255.0f * 0.1f;
                a = inverted ? int(255.0f - slope) : int(slope);
                a = std::max(a, 0);
            }
            // Writes the alpha byte alone; the colour bytes of the texel stay as they were.
            bits[i * 4 + 3] = std::uint8_t(a);
        }
    });
}

void WriteUniformAlpha(int texture, float x)
{
    x = std::clamp(x, 0.0f, 1.0f);
    // Half gives 127. In the one-bit format anything that comes to at least 1 here turns fully
    // opaque, so a fade shows there as a switch.
    const int a = int(x * 255.0f);
    with_ramp(texture, [&](int format, std::uint8_t* bits) {
        for (int i = 0; i < 256; ++i) {
            if (format == kFormatA1R5G5B5)
                bits[i * 2 + 1] = a > 0 ? 0xFF : 0;
            else if (format == kFormatA8R8G8B8)
                bits[i * 4 + 3] = std::uint8_t(a);
        }
    });
}

void ModelNode::SetTimedEffect(int mode, float a, int b, const char* texture, int reverse, int height_from_y,
                               int third)
{
    // The link is made before the children are visited: children that are not borrowed receive it
    // here and then find it in their own call, so they do not make one each.
    SetEffectController(true);
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->SetTimedEffect(mode, a, b, texture, reverse, height_from_y, third);
    timed_mode = mode;
    timed_texture = texture ? texture : "";
    timed_number_a = a;
    timed_number_b = b;
    // Bit 0 chooses heights along y, bit 1 reverses the ramp and bit 2 keeps the third switch;
    // reverse together with height_from_y gives 3.
    timed_flags = (reverse ? 2 : 0) | (height_from_y ? 1 : 0) | (third ? 4 : 0);
    const std::int32_t now = std::int32_t(platform_clock_ms());
    // A start of -1 leaves the clock to the first step, while modes 2 and 3 start it now. The low
    // four bits of the phase give the direction, 1 or 2, and the step adds 16 once the effect is
    // running. Mode 1 is driven without the phase, and phase 0 is idle.
    switch (mode) {
    case 0:
        timed_phase = 0;
        break;
    case 1:
        timed_start = -1;
        break;
    case 2:
        timed_start = now, timed_phase = 1;
        break;
    case 3:
        timed_start = now, timed_phase = 2;
        break;
    case 4:
        timed_start = -1, timed_phase = 2;
        break;
    case 5:
    case 6:
        timed_start = -1, timed_phase = 1;
        break;
    default:
        break;
    }
}

// Each node draws with its own copy of the duration, so the whole tree must get it; call this on
// the root.
void ModelNode::SetTimedEffectDuration(float seconds)
{
    effect_duration = seconds;
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->SetTimedEffectDuration(seconds);
}

float ModelNode::GetTimedEffectProgress() const
{
    if (timed_start < 0) return 0.0f;
    // An effect without a duration has nothing to run: it is over.
    if (effect_duration <= 0.0f) return 1.0f;
    return float(platform_clock_ms() - std::uint32_t(timed_start)) * 0.001f / effect_duration;
}

void ModelNode::SetEffectController(bool on)
{
    // The link belongs to the root when switching off: the root detaches and releases it, while a
    // child just forgets its pointer. The loop at the end then hands the new link, or null, to the
    // children that are not borrowed.
    if (on) {
        if (!effect_link) effect_link = ORVAX_CHECK_ALLOC(new (std::nothrow) EffectLink(this, 0));
    } else {
        if (!effect_link) return;
        if (!parent) {
            effect_link->Detach();
            effect_link->Release();
        }
        effect_link = nullptr;
    }
    for (int i = 0; i < child_count; ++i)
        if (children[i] && !child_borrowed[i]) children[i]->SetEffectLink(effect_link);
}

int ModelNode::GetAlphaRampTexture()
{
    // A tree has one ramp, kept by its root, so all its nodes are cut by the same texture. It is
    // made on first use; if that fails the handle stays negative, the ramp writers skip it and the
    // next call tries again.
    if (parent) return parent->GetAlphaRampTexture();
    if (alpha_ramp_texture < 0 && gfx_device) {
        char texture_name[40];
        std::snprintf(texture_name, sizeof texture_name, "Alpha Channel Effect %d", alpha_ramp_counter++);
        alpha_ramp_texture = gfx_device->CreateTexture(256, 1, texture_name, kFormatA8R8G8B8, 0);
    }
    return alpha_ramp_texture;
}

void ModelNode::StepTimedEffect(std::uint32_t now, float& t)
{
    const bool no_duration = effect_duration <= 0.0f;
    // Change of level per second, falling from 255 to 0 over the duration. With 5 seconds it is
    // -51, so after 2 seconds the level is 153.
    const float k = no_duration ? 0.0f : -255.0f / effect_duration;
    if (timed_mode == 1) {
        // The caller's t was worked out from a start that was not set, so it is put to 0 together
        // with the new start.
        if (timed_start == -1) timed_start = std::int32_t(now), t = 0.0f;
        // Mode 1 does not end by itself: once the duration has passed the level stays at 0 until
        // another mode is set.
        const int level = no_duration ? 0 : int(std::clamp(k * t + 255.0f, 0.0f, 255.0f));
        WriteAlphaRamp(GetAlphaRampTexture(), level, (timed_flags & 2) != 0);
        return;
    }
    if (timed_phase == 0 && timed_mode != 2 && timed_mode != 4) return;
    if (timed_start == -1) timed_start = std::int32_t(now), t = 0.0f;

    if (timed_phase != 0 && t < effect_duration) {
        if (timed_phase == 1 || timed_phase == 2) {
            // First step of a waiting effect. The clock is set again so that time spent waiting is
            // not counted, and adding 16 (1 becomes 17, 2 becomes 18) makes the switch-on below
            // happen once.
            timed_start = std::int32_t(now);
            timed_phase += 16;
            if (timed_mode == 4 || timed_mode == 5)
                SpawnSpiral(true);
            else if (timed_mode == 6)
                dissolve_on = 1;
            else
                SetBoltArc(true);
        }
        if (timed_mode == 2 || timed_mode == 3) {
            const int level = int(std::clamp(k * t + 255.0f, 0.0f, 255.0f));
            // Direction 1 uses the plain ramp and direction 2 the inverted one, so with the same
            // falling level one takes the model away and the other brings it in.
            if ((timed_phase & 15) == 1) WriteAlphaRamp(GetAlphaRampTexture(), level, false);
            if ((timed_phase & 15) == 2) WriteAlphaRamp(GetAlphaRampTexture(), level, true);
        } else {
            // The duration is above 0 here, since the branch needs t below it. Mode 5 runs the
            // alpha from 1 down to 0; modes 4 and 6 run it up.
            float f = t / effect_duration;
            if (timed_mode == 5) f = 1.0f - f;
            WriteUniformAlpha(GetAlphaRampTexture(), f);
        }
        return;
    }

    // An effect without a duration ends as soon as it is looked at; one with a duration only once its
    // time is strictly past.
    const bool over = no_duration || t > effect_duration;
    // At exactly t == effect_duration neither branch acts and the end waits for a later step. An
    // effect with a duration must also have been started (phase above 16), which keeps a finished
    // one from ending again at every step.
    if (!over || timed_phase == 0 || (timed_phase <= 16 && !no_duration)) return;
    if (timed_phase > 16) {
        if (timed_mode == 4 || timed_mode == 5)
            SpawnSpiral(false);
        else if (timed_mode == 6)
            dissolve_on = 0;
        else
            SetBoltArc(false);
    }
    // Back to 1 or 2, the value of a waiting effect. It does not start again as long as t stays
    // past the duration.
    timed_phase &= 15;
    // Without a duration no ramp was written on the way, so the final state is written here: level
    // 0 for modes 2 and 3, alpha 0 for mode 5 and 1 for mode 6.
    if (no_duration && (timed_mode == 2 || timed_mode == 3)) WriteAlphaRamp(GetAlphaRampTexture(), 0, false);
    if (no_duration && (timed_mode == 5 || timed_mode == 6)) WriteUniformAlpha(GetAlphaRampTexture(), timed_mode == 6);
    // Modes 3 and 4 hand the whole tree over to mode 0, whose phase 0 ends the stepping. This
    // comes last because it changes timed_mode, which the lines above still test.
    if (timed_mode == 3 || timed_mode == 4) SetTimedEffect(0, 100.0f, 100, "particle_silver.tga", 1, 0, 0);
}

void ModelNode::BuildTimedEffectCoordinates()
{
    if (timed_mode == 0 || !mesh) return;
    const std::uint32_t bit = (timed_mode == 1 && (timed_flags & 1)) ? kHeightFromY : kHeightFromZ;
    // The coordinates are built once per axis. They keep the pose world_tm had at that moment, so
    // it must be up to date on the first call.
    if (draw_flags & bit) return;
    const ModelNode* top = tree_root(this);
    // Heights are measured against the root's box, not the node's own, so one ramp level cuts all
    // parts of the model at the same height.
    const Vector lo = top->box_min;
    Vector extent = top->box_max;
    extent.Subtract(lo);
    // Clears the bit of the other axis, so that at most one of the two stands and a change of axis
    // builds the coordinates again. The bits below both are cleared as well.
    draw_flags &= bit == kHeightFromY ? ~0x1FFFu : ~0x3FFFu;
    draw_flags |= bit;
    for (MeshVertex& v : mesh->vertices) {
        const Vector p = world_tm.TransformVector(Vector(v.position[0], v.position[1], v.position[2]));
        const float along = bit == kHeightFromY ? p.y - lo.y : p.z - lo.z;
        const float span = bit == kHeightFromY ? extent.y : extent.z;
        // A model flat along the axis has one height: the middle of the ramp.
        float u = span != 0.0f ? along / span : 0.5f;
        // Maps 0..1 to 0.01..0.99, which keeps the lowest and highest vertices off the two ends of
        // the ramp; the middle stays at 0.5.
        u = u * 0.98f + 0.01f;
        v.detail_uv[0] = u;
        v.detail_uv[1] = 0.5f;
    }
    mesh->UploadVertices();
}

namespace {

struct FlareVertex {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};
// The quad is handed to the device as raw memory with this size as its stride, so the fields must
// stay in this order and without padding.
static_assert(sizeof(FlareVertex) == 24);

void draw_hyperjump_flare(const ModelNode& node, int b)
{
    GfxDevice& g = *gfx_device;
    RenderDevice* r = g.render();
    const double pi = 3.14159265358979323846;
    // b is 1 to 31 here and grows as the level falls. The size follows half a sine wave: about 0.2
    // at b = 1, full at b = 15, where the edge is 800 units, and back to nothing at 31.
    const float s = float(std::sin(double(b + 1) / 32.0 * pi));
    Matrix mwm, wvm;
    g.GetMWM(mwm);
    g.GetWVM(wvm);
    (void)node;
    // The node's origin is taken to view space by hand and the quad is built around it there. With
    // both matrices set to identity below, it faces the viewer however the model is turned.
    const Vector origin = wvm.TransformVector(mwm.TransformVector(Vector(0.0f, 0.0f, 0.0f)));
    const std::uint32_t alpha = std::uint32_t(std::nearbyint(1.0 - double(b + 1) / 32.0));
    const std::uint32_t colour = 0x00FFFFFFu | (alpha << 24);
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    FlareVertex quad[4];
    for (int i = 0; i < 4; ++i)
        quad[i] = {corners[i][0] * 800.0f * s + origin.x, corners[i][1] * 800.0f * s + origin.y, origin.z, colour,
                   uvs[i][0], uvs[i][1]};
    g.PushMWM();
    g.LoadIdentityMWM();
    g.PushWVM();
    g.LoadIdentityWVM();
    if (r) {
        r->SetSamplerState(0, kSampAddressU, kAddressClamp);
        r->SetSamplerState(0, kSampAddressV, kAddressClamp);
    }
    // The flare ignores depth and is added to the picture, so it also shines through the model it
    // belongs to.
    g.PushState(kStateZFunc, kCmpAlways);
    g.PushState(kStateAlphaBlend, 1);
    g.PushState(kStateSrcBlend, kBlendOne);
    g.PushState(kStateDestBlend, kBlendOne);
    // The draw below goes straight to the render device, so the pushed states are flushed first.
    g.FlushStates();
    g.SetTexture(hyperjump_flare_texture(), 0);
    g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg2);
    if (r) {
        static const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        r->SetVertexProgram(VertexProgramHandle());
        r->SetFVF(0x142);
        r->DrawIndexedPrimitiveUP(kPrimTriangleList, 0, 4, 2, indices, kFormatIndex16, quad, sizeof(FlareVertex));
    }
    g.PopState(kStateDestBlend);
    g.PopState(kStateSrcBlend);
    g.PopState(kStateAlphaBlend);
    g.PopState(kStateZFunc);
    if (r) {
        r->SetSamplerState(0, kSampAddressU, kAddressWrap);
        r->SetSamplerState(0, kSampAddressV, kAddressWrap);
    }
    g.PopMWM();
    g.PopWVM();
}

} // namespace

void ModelNode::DrawTimedEffect(std::uint8_t opaque)
{
    if (!mesh || !gfx_device) return;
    GfxDevice& g = *gfx_device;
    RenderDevice* r = g.render();
    // The ramp supplies the alpha of this pass. Source one and destination zero replace the
    // picture instead of mixing, and the alpha test drops the pixels where the ramp is 0, so the
    // ramp cuts the model rather than fading it.
    g.SetTexture(GetAlphaRampTexture(), 0);
    g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    g.SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    g.SetTextureStageState(0, kTssTexCoordIndex, 1);
    g.PushState(kStateAlphaBlend, 1);
    g.PushState(kStateSrcBlend, kBlendOne);
    g.PushState(kStateDestBlend, kBlendZero);
    if (r) {
        r->SetRenderState(kRsAlphaTestEnable, 1);
        r->SetRenderState(kRsAlphaRef, 0);
        r->SetRenderState(kRsAlphaFunc, kCmpGreater);
    }
    // Runs from 1 to 255 and back to 1, so 0 is not used as a mark and successive nodes get
    // different values.
    stencil_serial = stencil_serial == 255 ? 1 : std::uint8_t(stencil_serial + 1);
    if ((timed_mode == 0 || timed_mode == 4 || timed_mode == 5) && r) {
        r->SetRenderState(kRsStencilEnable, 1);
        r->SetRenderState(kRsStencilFunc, kCmpAlways);
        // Modes 0, 4 and 5 mark the pixels that pass both the alpha and the depth test with the
        // serial; hidden pixels keep their old value.
        r->SetRenderState(kRsStencilPass, kStencilOpReplace);
        r->SetRenderState(kRsStencilZFail, kStencilOpKeep);
        r->SetRenderState(kRsStencilRef, stencil_serial);
    }

    // Every node runs on its root's clock.
    const float t = tree_effect_time(this, platform_clock_ms());
    const bool no_duration = effect_duration <= 0.0f;
    Matrix mwm, wvm;
    g.GetMWM(mwm);
    g.GetWVM(wvm);
    const Matrix to_view = gfx_matrix_multiply(mwm, wvm);
    switch (timed_mode) {
    case 6:
        mesh->DrawSkinnedDissolve(no_duration ? 1.0f : t / effect_duration);
        break;
    case 2:
    case 3: {
        // Mode 2 runs f from 1 down to 0 and mode 3 from 0 up to 1. The same f goes to the glow
        // draws queued below, so glow and body match.
        float f = no_duration ? 1.0f : t / effect_duration;
        if (timed_mode == 2) f = 1.0f - f;
        mesh->DrawCloaked(f);
        for (std::size_t m = 0; m < mesh->materials.size(); ++m)
            if (mesh->materials[m].textures[4] >= 0)
                ShaderManager::Instance()->QueueGlowMaterial(mesh, int(m), to_view, draw_cloaked_mesh, f);
        break;
    }
    case 1: {
        const bool reverse = (timed_flags & 2) != 0;
        // The jump shows in the last part of the ramp: a starts below level 63 and b, the flare,
        // below 31. At level 40 a is 23 and b is 0; at level 10 they are 53 and 21.
        const int a = std::max(0, 63 - alpha_ramp_level);
        const int b = std::max(0, 31 - alpha_ramp_level);
        hyperjump_set_direction(reverse);
        // Before the jump begins the mesh has its normal look; in reverse the hyperjump draw is
        // used from the start, even with a at 0.
        if (a == 0 && !reverse)
            mesh->Draw(opaque);
        else
            mesh->DrawHyperjump(float(a) / 64.0f);
        if (a != 0)
            for (std::size_t m = 0; m < mesh->materials.size(); ++m)
                if (mesh->materials[m].textures[4] >= 0)
                    ShaderManager::Instance()->QueueGlowMaterial(mesh, int(m), to_view, draw_hyperjump_mesh,
                                                                 float(a) / 64.0f * (reverse ? -1.0f : 1.0f));
        if (b != 0) draw_hyperjump_flare(*this, b);
        break;
    }
    default:
        // Modes 0, 4 and 5 need the shape for the stencil mark, not the lighting.
        mesh->DrawGeometryUnlit();
        break;
    }

    if (r) r->SetRenderState(kRsAlphaTestEnable, 0);
    g.PopState(kStateDestBlend);
    g.PopState(kStateSrcBlend);
    g.PopState(kStateAlphaBlend);
    g.SetTextureStageState(0, kTssTexCoordIndex, 0);
    if (r) {
        // From here on the test passes where this node left its serial, which confines its normal
        // draw to the marked pixels. The stencil test is left on for that draw.
        r->SetRenderState(kRsStencilFunc, kCmpEqual);
        r->SetRenderState(kRsStencilFail, kStencilOpKeep);
    }
}
