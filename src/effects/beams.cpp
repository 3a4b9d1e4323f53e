// Beams: camera-facing ribbons with a flare at each end, queued during the scene drawing and drawn into
// the scene and again into the glow targets, in batches through the manager's dynamic vertex buffer.
#include "effects/special_fx_manager.h"

#include "gfx/gfx_device.h"
#include "platform/render/render_codes.h"

#include <cstdint>

namespace {

// Vertex type 1 of the device: position, colour, one texture-coordinate pair.
struct BeamVertex {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(BeamVertex) == 24);

// In the glow passes, beams that start this far away are left out.
constexpr float kGlowDepthLimit = 10000.0f;

// A texture of the graphics sets by name, loaded on first use and found again afterwards; -1 when the
// file is missing.
int named_texture(GfxDevice& g, const char* name)
{
    const int id = g.FindTexture(name, true, 0, 0, -1);
    return id >= 0 ? id : g.LoadTexture(name, 0, 0, 0, 0);
}

// Writes quads into the vertex buffer and draws each full batch, locking the buffer again with discard.
class QuadBatch {
  public:
    QuadBatch(GfxDevice& g, int vb, int ib, int capacity) : g_(g), vb_(vb), ib_(ib), capacity_(capacity) {}
    ~QuadBatch() { Flush(false); }

    void Add(const Vector (&corners)[4], const float (&uv)[4][2])
    {
        if (!vertices_ && !Lock()) return;
        BeamVertex* v = vertices_ + count_ * 4;
        for (int i = 0; i < 4; ++i) v[i] = {corners[i].x, corners[i].y, corners[i].z, 0xffffffffu, uv[i][0], uv[i][1]};
        if (++count_ == capacity_) Flush(true);
    }
    // A square facing the screen with half side a around p.
    void AddSquare(const Vector& p, float a)
    {
        static const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        const Vector corners[4] = {{p.x - a, p.y - a, p.z}, {p.x + a, p.y - a, p.z}, {p.x + a, p.y + a, p.z},
                                   {p.x - a, p.y + a, p.z}};
        Add(corners, uv);
    }
    // Draws what is written; with `relock` the whole buffer is taken again (discarded) for more quads.
    void Flush(bool relock)
    {
        if (vertices_) {
            g_.UnlockVertexBuffer(vb_, count_ * 4);
            vertices_ = nullptr;
            if (count_ > 0) g_.DrawIndexedVBFixed(vb_, 0, count_ * 4, ib_, 0, count_ * 2, kPrimTriangleList);
            count_ = 0;
        }
        if (relock) Lock();
    }

  private:
    bool Lock()
    {
        vertices_ = static_cast<BeamVertex*>(g_.LockVertexBuffer(vb_, 0, capacity_ * 4, kLockDiscard));
        count_ = 0;
        return vertices_ != nullptr;
    }

    GfxDevice& g_;
    int vb_, ib_, capacity_;
    BeamVertex* vertices_ = nullptr;
    int count_ = 0;
};

// The unit vector across the beam at p, square to the beam and to the direction towards the eye.
Vector ribbon_side(const Vector& d, const Vector& eye, const Vector& p)
{
    Vector to_eye = eye.Minus(p);
    to_eye.Normalize();
    Vector side = d.Cross(to_eye);
    side.Normalize();
    return side;
}

} // namespace

void SpecialFxManager::AddBeam(const Vector& start, const Vector& end, const Vector& third, const Matrix& view)
{
    beams.push_back(Beam{start, end, third, view});
}

void SpecialFxManager::ClearBeams()
{
    beams.clear();
}

void SpecialFxManager::DrawBeams(bool glow_pass)
{
    if (beams.empty() || !gfx_device) return;
    GfxDevice& g = *gfx_device;
    // Without the buffers (a device without them, or a failed creation) there is nothing to draw with.
    if (device_serial != g.serial || beam_capacity <= 0 || g.GetVertexBufferCount(beam_vertex_buffer) <= 0 ||
        g.GetIndexBufferCount(beam_index_buffer) <= 0)
        return;

    g.PushMWM();
    g.LoadIdentityMWM();
    g.PushWVM();
    g.LoadIdentityWVM();
    g.PushState(kStateZWrite, 0);
    g.PushState(kStateAlphaBlend, 1);
    g.PushState(kStateSrcBlend, kBlendOne);
    g.PushState(kStateDestBlend, kBlendOne);
    g.PushState(kStateCullMode, kCullNone);
    g.SetState(kStateSpecular, 0);
    g.SetState(kStateLighting, 0);
    if (RenderDevice* r = g.render()) r->SetVertexProgram(VertexProgramHandle());
    g.SetPixelShader(-1);
    g.SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    g.SetTextureStageState(0, kTssColorArg1, kTaTexture);
    g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    g.SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    g.SetTextureStageState(1, kTssColorOp, kTopDisable);
    g.SetTextureStageState(1, kTssAlphaOp, kTopDisable);

    if (std::uint16_t* idx = g.LockIndexBuffer(beam_index_buffer, 0, beam_capacity * 6)) {
        for (int q = 0; q < beam_capacity; ++q) {
            const int b = q * 4;
            const int quad[6] = {b, b + 1, b + 2, b + 2, b + 3, b};
            for (int k = 0; k < 6; ++k) idx[q * 6 + k] = std::uint16_t(quad[k]);
        }
        g.UnlockIndexBuffer(beam_index_buffer);
    }

    const float width = glow_pass ? 25.0f : 45.0f;
    const auto skipped = [&](const Beam& b) { return glow_pass && b.start.z > kGlowDepthLimit; };

    // Ribbons.
    const int ribbon_texture = named_texture(g, "beam18.tga");
    if (ribbon_texture >= 0) {
        g.SetTexture(ribbon_texture, 0);
        QuadBatch batch(g, beam_vertex_buffer, beam_index_buffer, beam_capacity);
        static const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        for (const Beam& b : beams) {
            if (skipped(b)) continue;
            Matrix inverse;
            inverse.Inverse(b.view);
            const Vector eye = inverse.GetTranslation();
            const Vector d = b.end.Minus(b.start);
            const Vector s0 = ribbon_side(d, eye, b.start).Times(width * 0.5f);
            const Vector s1 = ribbon_side(d, eye, b.end).Times(width * 0.5f);
            const Vector corners[4] = {b.start.Plus(s0), b.start.Minus(s0), b.end.Minus(s1), b.end.Plus(s1)};
            batch.Add(corners, uv);
        }
    }

    // Flares: where a beam coming from behind the camera crosses depth 1, at its start and at its end.
    const int flare_texture_id = named_texture(g, "flare7.bmp");
    if (flare_texture_id >= 0) {
        g.SetTexture(flare_texture_id, 0);
        QuadBatch batch(g, beam_vertex_buffer, beam_index_buffer, beam_capacity);
        const float h = width * 0.5f;
        for (const Beam& b : beams) {
            if (skipped(b)) continue;
            if (b.start.z < 0.0f || b.end.z < 0.0f) {
                Vector n = b.end.Minus(b.start);
                n.Normalize();
                // A beam parallel to the screen never crosses depth 1.
                if (n.z != 0.0f) batch.AddSquare(b.start.Plus(n.Times((1.0f - b.start.z) / n.z)), 4.0f * h);
            }
            batch.AddSquare(b.start, h);
            batch.AddSquare(b.end, 2.0f * h);
        }
    }

    g.PopState(kStateCullMode);
    g.PopWVM();
    g.PopMWM();
    g.SetState(kStateCullMode, kCullCcw);
    g.PopState(kStateDestBlend);
    g.PopState(kStateSrcBlend);
    g.PopState(kStateAlphaBlend);
    g.PopState(kStateZWrite);
}
