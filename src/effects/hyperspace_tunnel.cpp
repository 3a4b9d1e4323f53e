// The hyperspace tunnel: three nested, scrolling tubes around the camera, drawn from memory in every
// frame in which the flight code asks for it.
#include "effects/special_fx_manager.h"

#include "gfx/gfx_device.h"
#include "hud/scene_draw.h"
#include "platform/render/render_codes.h"

#include <cmath>
#include <cstdint>

namespace {

// Vertex type 2 of the device: position, colour and two texture-coordinate pairs.
struct TunnelVertex {
    float x, y, z;
    std::uint32_t colour;
    float u, v, u2, v2;
};
// The array goes to the device as raw memory, so the layout must match: 12 bytes of position, 4 of
// colour and 16 of texture coordinates.
static_assert(sizeof(TunnelVertex) == 32);

constexpr int kRings = 11;
constexpr int kRingPoints = 31; // the last one closes the ring
constexpr int kLayerVertices = kRings * kRingPoints;
// 10 gaps of 30 cells with two triangles each make 600 triangles, or 1800 indices.
constexpr int kLayerTriangles = (kRings - 1) * (kRingPoints - 1) * 2;
// Alpha reaches 0 at both ends, so the open ends of a tube are not seen as hard edges.
constexpr float kRingAlpha[kRings] = {0.0f, 0.125f, 0.33f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.33f, 0.125f, 0.0f};

// Two triangles for each cell between ring r and r + 1, point p and p + 1.
struct TunnelIndices {
    std::uint16_t values[kLayerTriangles * 3];
    TunnelIndices()
    {
        int n = 0;
        for (int r = 0; r < kRings - 1; ++r)
            for (int p = 0; p < kRingPoints - 1; ++p) {
                const int i = r * kRingPoints + p;
                // The literals 31 and 32 are kRingPoints and kRingPoints + 1 and must change with
                // it. Ring 1, point 0 gives 31, 32, 63, 63, 62, 31; the largest index is 308 + 32
                // = 340, the last vertex.
                for (int k : {i, i + 1, i + 32, i + 32, i + 31, i}) values[n++] = std::uint16_t(k);
            }
    }
};

// Works on a copy, so the caller's matrix keeps its translation, which is held in row 3.
Matrix without_translation(Matrix m)
{
    m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
    return m;
}

} // namespace

void SpecialFxManager::RequestHyperspaceTunnel(const Matrix& orientation)
{
    // Only records the request and the orientation; DrawTunnel reads the orientation later.
    tunnel_requested = true;
    tunnel_orientation = orientation;
}

void SpecialFxManager::ResetTunnelClock()
{
    // With -1 and 0 the unsigned difference in DrawTunnel is 1 ms, so a fresh clock starts with a
    // tiny step.
    tunnel_previous_ms = -1;
    tunnel_now_ms = 0;
    tunnel_scroll_ms = 0.0;
    tunnel_requested = tunnel_was_requested = false;
    flash_counter = 0;
}

void SpecialFxManager::DrawTunnel()
{
    if (!gfx_device) return;
    GfxDevice& g = *gfx_device;
    RenderDevice* r = g.render();
    static const TunnelIndices indices;
    // Unsigned, so that a frame across the wrap of the millisecond clock stays one frame.
    const std::uint32_t step = std::uint32_t(tunnel_now_ms) - std::uint32_t(tunnel_previous_ms);

    Matrix view;
    g.GetWVM(view);
    g.PushMWM();
    g.LoadIdentityMWM();
    g.PushWVM();
    // Both translations are dropped, so the tubes turn with the view but stay centred on the
    // camera however far it moves.
    g.SetWVM(gfx_matrix_multiply(without_translation(tunnel_orientation), without_translation(view)));
    g.PushPM();
    g.SetPM(projection_matrix);

    g.PushState(kStateCullMode, kCullNone);
    // Depth is neither tested nor written, so the layers add up whatever their distance and leave
    // the depth buffer alone for later drawing.
    g.PushState(kStateZEnable, 0);
    g.PushState(kStateZWrite, 0);
    g.PushState(kStateAlphaBlend, 1);
    g.PushState(kStateSrcBlend, kBlendSrcAlpha);
    g.PushState(kStateDestBlend, kBlendOne);
    if (r) r->SetRenderState(kRsAlphaTestEnable, 0);
    g.SetPixelShader(-1);
    g.SetTexture(tunnel_texture, 0);
    g.SetTexture(tunnel_texture, 1);
    // Colour comes from the texture alone and alpha from the vertex, which is how the ring alphas
    // reach the blend.
    g.SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    g.SetTextureStageState(0, kTssColorArg1, kTaTexture);
    g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    g.SetTextureStageState(0, kTssAlphaArg1, kTaDiffuse);
    g.SetTextureStageState(1, kTssColorOp, kTopDisable);
    g.SetTextureStageState(1, kTssAlphaOp, kTopDisable);
    if (r)
        for (std::uint32_t stage : {0u, 1u}) {
            // Coordinates pass 1 even before scrolling (u reaches 1.5 on the outer layer), so the
            // texture has to repeat.
            r->SetSamplerState(stage, kSampAddressU, kAddressWrap);
            r->SetSamplerState(stage, kSampAddressV, kAddressWrap);
        }

    // The outer layers first, so that the innermost one lies over them.
    TunnelVertex vertices[kLayerVertices];
    for (int s = 2; s >= 0; --s) {
        // Radii are 7, 6 and 5 from the outer layer in, and k falls from 0.75 to 0.25 with them.
        const float radius = float(s + 5);
        const double k = (s + 1) * 0.25;
        int n = 0;
        for (int ring = 0; ring < kRings; ++ring)
            for (int p = 0; p < kRingPoints; ++p) {
                // The closing point takes angle 0 instead of a rounded full turn, so it meets
                // point 0 exactly. It is still a separate vertex because its u is 1 higher.
                const double a = p == kRingPoints - 1 ? 0.0 : p * 0.20943951023931953;
                tunnel_scroll_ms += double(step);
                const double seconds = tunnel_scroll_ms / 1000.0;
                TunnelVertex& v = vertices[n++];
                v.x = float(std::cos(a)) * radius;
                v.y = float(std::sin(a)) * radius;
                // Rings stand 15 apart from -75 to 75, with ring 5 level with the camera.
                v.z = float(ring * 15 - 75);
                v.u = float(p) / 30.0f + float(s) * 0.25f;
                v.v = float(ring) / 11.0f + float(s) * 0.25f;
                v.u2 = v.u + float(seconds * 0.000125 * k);
                v.v2 = v.v + float(seconds * 0.000125 * k);
                // Must follow the v2 line, which builds on v before this faster scroll is added.
                v.v += float(seconds * 0.0025 * k);
                v.colour = std::uint32_t(kRingAlpha[ring] * 255.0f) << 24 | 0x00ffffffu;
            }
        g.DrawIndexedPrimitiveUP(vertices, 2, kLayerVertices, indices.values, kLayerTriangles, kPrimTriangleList);
    }

    // States and matrices are popped in the reverse order of their pushes.
    g.PopState(kStateDestBlend);
    g.PopState(kStateSrcBlend);
    g.PopState(kStateAlphaBlend);
    g.PopState(kStateZWrite);
    g.PopState(kStateZEnable);
    g.PopState(kStateCullMode);
    g.PopPM();
    g.PopWVM();
    g.PopMWM();
}
