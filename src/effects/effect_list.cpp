// The live effect list: the per-frame passes, the render batches and the shared ring of dynamic buffers.
#include "effects/effect_list.h"

#include "effects/particle_effects.h"
#include "effects/quad_chunks.h"
#include "gfx/gfx_device.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

EffectList effect_list;
// Add sets this and the destructor clears it. The drawing helpers of ParticleEffect and the device
// release hook reach the list through it, and do nothing while it is null.
EffectList* current_effect_list = nullptr;
EffectDrawObserver effect_draw_observer;
EffectCounts effect_counts;

namespace {

// 0x9000 bytes at 24 a vertex and 0x6000 at 16 both make 1536 vertices, so the one next_vertex
// position can serve either buffer. 0x240 bytes hold 288 16-bit indices, six to a quad, enough for
// 48 quads; a larger chunk needs a larger index buffer.
constexpr std::uint32_t kQuadVertexBytes = 0x9000;
constexpr std::uint32_t kQuadIndexBytes = 0x240;
constexpr std::uint32_t kPointVertexBytes = 0x6000;
constexpr std::uint32_t kQuadStride = 24;
constexpr std::uint32_t kPointStride = 16;
constexpr std::uint32_t kQuadFvf = kFvfXyz | kFvfDiffuse | kFvfTex1;
constexpr std::uint32_t kPointFvf = kFvfXyz | kFvfDiffuse;

struct PointVertex {
    float x, y, z;
    std::uint32_t colour;
};
// These sizes are also the strides used for lock offsets and stream sources, so a member added to
// either struct must be matched in the constants and the FVF codes.
static_assert(sizeof(EffectVertex) == kQuadStride);
static_assert(sizeof(PointVertex) == kPointStride);

RenderDevice* render_device()
{
    return gfx_device ? gfx_device->render() : nullptr;
}

// The states every effect draw pushes (depth writes off, no culling, depth test less-or-equal, alpha
// blending on, the two blend factors kept for apply_blend_mode), and their pop.
void effect_push_draw_states_impl()
{
    // The device is used without a null test, so callers must check gfx_device first. Every push
    // here needs its pop below, made in reverse order.
    GfxDevice& g = *gfx_device;
    g.PushState(kStateZWrite, 0);
    g.PushState(kStateCullMode, kCullNone);
    g.PushState(kStateZFunc, kCmpLessEqual);
    g.PushState(kStateAlphaBlend, 1);
    g.PushState(kStateSrcBlend, -1);
    g.PushState(kStateDestBlend, -1);
}

void effect_pop_draw_states_impl()
{
    GfxDevice& g = *gfx_device;
    g.PopState(kStateDestBlend);
    g.PopState(kStateSrcBlend);
    g.PopState(kStateAlphaBlend);
    g.PopState(kStateZFunc);
    g.PopState(kStateCullMode);
    g.PopState(kStateZWrite);
}

void device_closed()
{
    if (current_effect_list) current_effect_list->ReleaseBuffers();
}

} // namespace

void effect_push_draw_states()
{
    effect_push_draw_states_impl();
}

void effect_pop_draw_states()
{
    effect_pop_draw_states_impl();
}

void effect_list_register_device_client()
{
    GfxDeviceClientHooks hooks;
    hooks.release = device_closed;
    gfx_device_set_client(GfxDeviceClient::EffectList, hooks);
}

EffectList::~EffectList()
{
    // Clear runs while the global pointer may still name this list, so whatever the effects reach
    // through it during their deletion still exists.
    Clear();
    if (current_effect_list == this) current_effect_list = nullptr;
}

ParticleEffect* EffectList::Add(ParticleEffect* effect)
{
    // The list becomes the current one even when effect is null. It takes ownership of the effect,
    // which Remove, UpdateAll or Clear later deletes, so the same effect must not be added twice.
    current_effect_list = this;
    if (effect) effects.push_back(effect);
    return effect;
}

void EffectList::Remove(ParticleEffect* effect)
{
    if (!effect) return;
    const auto it = std::find(effects.begin(), effects.end(), effect);
    // An effect that is not in this list is left alone, not deleted. A listed one is erased before
    // its deletion, so the list holds no dangling pointer while the destructor runs.
    if (it == effects.end()) return;
    effects.erase(it);
    delete effect;
}

bool EffectList::Contains(const ParticleEffect* effect) const
{
    // Only addresses are compared, so the pointer may be one whose effect has already been
    // deleted.
    return effect && std::find(effects.begin(), effects.end(), effect) != effects.end();
}

void EffectList::Clear()
{
    // Buffers go first, because ReleaseBuffers also calls ReleaseDeviceObjects on the effects
    // still listed.
    ReleaseBuffers();
    while (!effects.empty()) {
        ParticleEffect* last = effects.back();
        effects.pop_back();
        delete last;
    }
    // The batches hold pointers to quads, so they must not keep them once the effects are gone.
    // The batches themselves stay for reuse.
    for (RenderBatch& b : batches) b.quads.clear();
}

bool EffectList::BuffersCurrent()
{
    RenderDevice* render = render_device();
    // This is more than a test: on a mismatch it drops the handles and adopts the present device,
    // so buffer_device is up to date after either result. The serial catches a new device that has
    // the same address as the old one.
    if (render && render == buffer_device && gfx_device->serial == buffer_serial) return true;
    // Buffers of a device that has gone went with it.
    point_vertex_buffer = VertexBufferHandle();
    quad_vertex_buffer = VertexBufferHandle();
    quad_index_buffer = IndexBufferHandle();
    buffer_device = render;
    buffer_serial = gfx_device ? gfx_device->serial : 0;
    return false;
}

void EffectList::ReleaseBuffers()
{
    // If the device has changed, BuffersCurrent has already emptied the handles, and there is
    // nothing left to release on the new device. The effects are told to release their objects in
    // both cases.
    if (BuffersCurrent()) {
        RenderDevice* render = buffer_device;
        if (point_vertex_buffer) render->Release(point_vertex_buffer);
        if (quad_vertex_buffer) render->Release(quad_vertex_buffer);
        if (quad_index_buffer) render->Release(quad_index_buffer);
        point_vertex_buffer = VertexBufferHandle();
        quad_vertex_buffer = VertexBufferHandle();
        quad_index_buffer = IndexBufferHandle();
    }
    for (ParticleEffect* e : effects) e->ReleaseDeviceObjects();
}

VertexBufferHandle EffectList::CreateBuffers()
{
    // Called for its refresh of buffer_device; the result is not needed. An existing vertex buffer
    // then ends the work early, so calling this before every draw is cheap.
    BuffersCurrent();
    RenderDevice* render = buffer_device;
    if (!render || quad_vertex_buffer) return quad_vertex_buffer;
    if (render_failed(render->CreateVertexBuffer(kQuadVertexBytes, kUsageWriteOnly | kUsageDynamic, kQuadFvf,
                                                 kPoolDefault, &quad_vertex_buffer)))
        quad_vertex_buffer = VertexBufferHandle();
    if (render_failed(render->CreateIndexBuffer(kQuadIndexBytes, kUsageWriteOnly, kFormatIndex16, kPoolDefault,
                                                &quad_index_buffer)))
        quad_index_buffer = IndexBufferHandle();
    void* p = nullptr;
    if (quad_index_buffer && !render_failed(render->LockIndexBuffer(quad_index_buffer, 0, kQuadIndexBytes, &p, 0)) &&
        p) {
        auto* index = static_cast<std::uint16_t*>(p);
        // Quad i uses vertices 4i to 4i+3 as two triangles sharing a diagonal: quad 1 gets 4, 5, 6
        // and 4, 6, 7. The pattern is the same for every chunk, so it is written once and the
        // buffer is not dynamic.
        for (std::uint16_t i = 0; i < kEffectChunkQuads; ++i) {
            const std::uint16_t b = std::uint16_t(i * 4);
            const std::uint16_t six[6] = {b, std::uint16_t(b + 1), std::uint16_t(b + 2),
                                          b, std::uint16_t(b + 2), std::uint16_t(b + 3)};
            std::memcpy(index + i * 6, six, sizeof six);
        }
        render->UnlockIndexBuffer(quad_index_buffer);
    }
    // The observer is told after each attempt, even when a buffer could not be made.
    if (effect_draw_observer.buffers_made) effect_draw_observer.buffers_made();
    return quad_vertex_buffer;
}

VertexBufferHandle EffectList::PointBuffer()
{
    BuffersCurrent();
    // The point buffer is made on first need. After a failure the handle is empty, so the next
    // call tries again.
    RenderDevice* render = buffer_device;
    if (render && !point_vertex_buffer &&
        render_failed(render->CreateVertexBuffer(kPointVertexBytes, kUsageWriteOnly | kUsageDynamic | kUsagePoints,
                                                 kPointFvf, kPoolDefault, &point_vertex_buffer)))
        point_vertex_buffer = VertexBufferHandle();
    return point_vertex_buffer;
}

RenderBatch& EffectList::Batch(int blend_mode, int texture_id)
{
    // There is one batch for each pair of blend mode and texture, and DrawAll draws them in the
    // order in which they were first asked for.
    for (RenderBatch& b : batches)
        if (b.blend_mode == blend_mode && b.texture_id == texture_id) return b;
    batches.emplace_back();
    batches.back().blend_mode = blend_mode;
    batches.back().texture_id = texture_id;
    return batches.back();
}

void EffectList::AnimateAll()
{
    for (ParticleEffect* e : effects) e->Animate();
}

void EffectList::FollowParents()
{
    for (ParticleEffect* e : effects) e->FollowParent();
}

void EffectList::UpdateAll()
{
    // Effects that have finished are deleted; an effect's Update never adds or removes others.
    std::size_t kept = 0;
    // Survivors are moved down in place, keeping their order: with A, B and C where B has
    // finished, A stays in slot 0, B is deleted and C moves to slot 1. kept never passes i, so no
    // unread entry is overwritten. Until the resize the vector can still hold deleted pointers.
    for (std::size_t i = 0; i < effects.size(); ++i) {
        ParticleEffect* e = effects[i];
        if (e->Update())
            effects[kept++] = e;
        else
            delete e;
    }
    effects.resize(kept);
}

void EffectList::BuildAll()
{
    // The batches are emptied before the effects add to them again; otherwise quads of the
    // previous frame would be drawn a second time or through stale pointers.
    for (RenderBatch& b : batches) b.quads.clear();
    for (ParticleEffect* e : effects) {
        if (gfx_device) {
            // Each effect builds its vertices under an identity model matrix, whatever the caller
            // had set or the effect before it left; the pop restores the caller's. Without a
            // device the vertices are still built.
            gfx_device->PushMWM();
            gfx_device->LoadIdentityMWM();
        }
        e->BuildVertices();
        if (gfx_device) gfx_device->PopMWM();
        e->AddToBatch();
    }
}

void* EffectList::LockChunk(VertexBufferHandle buffer, int stride)
{
    RenderDevice* render = buffer_device;
    if (!render || !buffer) return nullptr;
    void* p = nullptr;
    // At the start of the ring a discard lock lets the driver hand out fresh memory while the GPU
    // still reads the old. Later chunks use a no-overwrite lock, a promise to leave vertices
    // already handed to the GPU untouched, so neither has to wait.
    const std::uint32_t flags = next_vertex == 0 ? kLockDiscard : kLockNoOverwrite;
    if (render_failed(render->LockVertexBuffer(buffer, std::uint32_t(next_vertex * stride),
                                               std::uint32_t(kEffectChunkVertices * stride), &p, flags)))
        return nullptr;
    return p;
}

void EffectList::AdvanceChunk()
{
    // The position moves by a whole chunk however few vertices were written, so locks start at
    // chunk boundaries. Advance only after the draw, which uses next_vertex as its start. Wrapping
    // to 0 makes the next lock discard.
    next_vertex += kEffectChunkVertices;
    if (next_vertex > kEffectRingVertices - 1) next_vertex = 0;
}

namespace {

// The vector path below loads 16 bytes at offsets 0, 12, 24 and 36. The last load ends at byte 52,
// exactly the size of the quad, so padding or a reordered colour would break it.
static_assert(sizeof(ParticleQuad) == 52 && offsetof(ParticleQuad, colour) == 48);
static_assert(offsetof(EffectVertex, colour) == 12 && offsetof(EffectVertex, u) == 16);

// The four vertices of a quad: each corner's xyz, the colour and the corner's texture pair.
inline void write_quad_vertices(EffectVertex* v, const ParticleQuad& q)
{
#if defined(__SSE2__)
    // The corners and the colour lie in the quad as 13 words in a row: the 16 bytes from a corner on are
    // its xyz and one word more, which becomes the colour (after the last corner it already is).
    const char* words = reinterpret_cast<const char*>(&q);
    // _mm_set_epi32 takes the highest lane first, so the colour lands in the fourth word, at byte
    // 12 of the vertex.
    const __m128i colour = _mm_set_epi32(int(q.colour), 0, 0, 0);
    for (int k = 0; k < 4; ++k)
        store_quad_vertex(v[k], _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 12 * k)), colour, k);
#else
    for (int k = 0; k < 4; ++k)
        v[k] = {q.corners[k].x, q.corners[k].y, q.corners[k].z, q.colour, kQuadCornerUv[k][0], kQuadCornerUv[k][1]};
#endif
}

// Stored quads as a source of the chunked draw: quad(i) is quad i.
template <typename QuadAt>
struct StoredQuads {
    QuadAt quad;
    std::uint32_t colour(std::size_t i) const { return quad(i).colour; }
    // The colour argument is ignored; write_quad_vertices takes the colour from the quad itself.
    void write(std::size_t i, std::uint32_t, EffectVertex* v) const { write_quad_vertices(v, quad(i)); }
};
template <typename QuadAt>
StoredQuads(QuadAt) -> StoredQuads<QuadAt>;

} // namespace

WholeViewLayers::WholeViewLayers(RenderDevice* render)
{
    // On anything but a software rasterizer the object stays inactive and HoldBack lets every quad
    // through.
    if (!render || !gfx_device || !render_is_software_rasterizer(*render)) return;
    Matrix model, view, projection;
    gfx_device->GetMWM(model);
    gfx_device->GetWVM(view);
    gfx_device->GetPM(projection);
    // The matrices are read once here, so the object holds good only while the transforms stay as
    // they are. The order model, view, projection suits the row vectors that HoldBack multiplies
    // from the left.
    const Matrix to_clip = gfx_matrix_multiply(gfx_matrix_multiply(model, view), projection);
    std::memcpy(m_, to_clip.m, sizeof m_);
    active_ = true;
}

bool WholeViewLayers::HoldBack(const EffectVertex* v)
{
    if (!active_) return false;
    // The corners in normalised device coordinates; a corner at or behind the eye leaves the quad drawn.
    float x[4], y[4];
    for (int k = 0; k < 4; ++k) {
        const float p[4] = {v[k].x, v[k].y, v[k].z, 1.0f};
        float c[4] = {};
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) c[col] += p[row] * m_[row][col];
        // Written as a negated comparison so that a NaN is also rejected, before the divisions.
        if (!(c[3] > 0.0f)) return false;
        x[k] = c[0] / c[3];
        y[k] = c[1] / c[3];
    }
    // The convex quad covers the view when each corner of the view lies on the inner side of all four edges.
    float turn = 0.0f;
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        for (const float cx : {-1.0f, 1.0f})
            for (const float cy : {-1.0f, 1.0f}) {
                // The cross product tells on which side of edge k the view corner lies. The first
                // result fixes the sign, so either winding works. For a quad from -2 to 2 the
                // corner (-1, -1) gives 4 at the first edge and 12 at the second, both on the
                // inner side. A zero means the corner lies on the edge, which does not count as
                // covered.
                const float side = (x[n] - x[k]) * (cy - y[k]) - (y[n] - y[k]) * (cx - x[k]);
                if (turn == 0.0f) turn = side;
                if (side == 0.0f || (side > 0.0f) != (turn > 0.0f)) return false;
            }
    }
    // Only quads that cover the whole view reach the count, and the first kSoftwareWholeViewLayers
    // of them are still drawn; true tells the caller to skip this one.
    return ++drawn_ > kSoftwareWholeViewLayers;
}

void EffectList::DrawQuadChunks(const ParticleQuad* const* quads, std::size_t count)
{
    draw_quad_chunks(*this, count, StoredQuads{[quads](std::size_t i) -> const ParticleQuad& { return *quads[i]; }});
}

void EffectList::DrawQuadChunks(const std::vector<ParticleQuad>& quads)
{
    // The batches pass arrays of pointers to the other overload; an effect passes its own quads
    // here, stored in a row.
    const ParticleQuad* row = quads.data();
    draw_quad_chunks(*this, quads.size(), StoredQuads{[row](std::size_t i) -> const ParticleQuad& { return row[i]; }});
}

void EffectList::DrawAll()
{
    // Effects that draw themselves come before the batches, and are called even when there is
    // nothing batched.
    for (ParticleEffect* e : effects) e->Render();
    if (batches.empty() || !gfx_device || !render_device()) return;
    GfxDevice& g = *gfx_device;
    g.PushWVM();
    g.PushMWM();
    effect_push_draw_states();
    // render_device() was found non-null above, so buffer_device is valid after this call even if
    // making the buffers fails. In that case the loop sets states but draws no quads.
    CreateBuffers();
    RenderDevice* render = buffer_device;
    render->SetRenderState(kRsAlphaTestEnable, 0);
    render->SetRenderState(kRsPointSpriteEnable, 0);
    render->SetVertexProgram(VertexProgramHandle());
    render->SetFVF(kQuadFvf);
    for (const RenderBatch& b : batches) {
        if (b.quads.empty()) continue;
        g.SetTexture(b.texture_id, 0);
        apply_blend_mode(b.blend_mode);
        g.FlushStates();
        render->SetStreamSource(0, quad_vertex_buffer, 0, kQuadStride);
        drawing_texture = b.texture_id;
        drawing_blend = b.blend_mode;
        if (quad_vertex_buffer) DrawQuadChunks(b.quads.data(), b.quads.size());
    }
    render->SetRenderState(kRsPointSpriteEnable, 0);
    render->SetRenderState(kRsPointScaleEnable, 0);
    g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    g.PopWVM();
    g.PopMWM();
    effect_pop_draw_states();
}

// ---- The drawing helpers of the kinds that draw themselves ----

void ParticleEffect::DrawQuads()
{
    EffectList* list = current_effect_list;
    if (!list || !gfx_device || !render_device()) return;
    GfxDevice& g = *gfx_device;
    g.PushMWM();
    // BuildAll has the vertices built under an identity model matrix, so they are drawn under one
    // too.
    g.LoadIdentityMWM();
    effect_push_draw_states();
    DrawQuadsHere(*list);
    g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    g.PopMWM();
    effect_pop_draw_states();
}

void ParticleEffect::DrawQuadsHere(EffectList& list)
{
    if (BeginQuadDraw(list)) list.DrawQuadChunks(quads);
}

bool ParticleEffect::BeginQuadDraw(EffectList& list)
{
    // The caller must have checked the device and pushed the matrix and draw states, as DrawQuads
    // does. The states are set even when false is returned for want of a vertex buffer.
    GfxDevice& g = *gfx_device;
    list.CreateBuffers();
    RenderDevice* render = list.buffer_device;
    render->SetRenderState(kRsAlphaTestEnable, 0);
    render->SetRenderState(kRsPointSpriteEnable, 0);
    render->SetRenderState(kRsPointScaleEnable, 0);
    render->SetVertexProgram(VertexProgramHandle());
    render->SetFVF(kQuadFvf);
    g.SetTexture(texture_id, 0);
    apply_blend_mode(blend_mode);
    g.FlushStates();
    render->SetStreamSource(0, list.quad_vertex_buffer, 0, kQuadStride);
    list.drawing_texture = texture_id;
    list.drawing_blend = blend_mode;
    return bool(list.quad_vertex_buffer);
}

void ParticleEffect::DrawPointSprites()
{
    EffectList* list = current_effect_list;
    if (!list || !gfx_device || !render_device()) return;
    GfxDevice& g = *gfx_device;
    g.PushMWM();
    g.LoadIdentityMWM();
    effect_push_draw_states();
    const VertexBufferHandle buffer = list->PointBuffer();
    RenderDevice* render = list->buffer_device;
    // Render states take 32-bit words, so a float is passed as its bit pattern: 1.0f goes in as
    // 0x3F800000.
    const auto as_bits = [](float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    render->SetRenderState(kRsAlphaTestEnable, 0);
    render->SetRenderState(kRsPointSpriteEnable, 1);
    render->SetRenderState(kRsPointScaleEnable, 1);
    render->SetRenderState(kRsPointSizeMin, as_bits(0.0f));
    // With A and B at 0 and C at 1 the point size falls with the distance: at distance 2 a point
    // is half as large as at distance 1.
    render->SetRenderState(kRsPointScaleA, as_bits(0.0f));
    render->SetRenderState(kRsPointScaleB, as_bits(0.0f));
    render->SetRenderState(kRsPointScaleC, as_bits(1.0f));
    render->SetVertexProgram(VertexProgramHandle());
    render->SetFVF(kPointFvf);
    g.SetTexture(texture_id, 0);
    apply_blend_mode(blend_mode);
    g.FlushStates();
    std::size_t at = 0;
    const std::size_t n = particles.size();
    while (buffer && at < n) {
        while (at < n && !particles[at].alive()) ++at;
        // Dead particles are skipped before locking, so no chunk is taken when no live one is
        // left.
        if (at == n) break;
        auto* out = static_cast<PointVertex*>(list->LockChunk(buffer, kPointStride));
        int written = 0;
        for (; at < n && written < kEffectChunkVertices; ++at) {
            const Particle& p = particles[at];
            if (!p.alive()) continue;
            // After a failed lock the loop still counts and moves on, so these particles are
            // dropped for this frame and the outer loop is sure to end. The alpha replaces the top
            // byte of the colour: alpha 128 with 0xFF102030 gives 0x80102030. An alpha above 255
            // would lose its upper bits in the shift.
            if (out)
                out[written] = {p.position.x, p.position.y, p.position.z,
                                (std::uint32_t(round_to_int(p.alpha)) << 24) | (p.colour & 0x00FFFFFFu)};
            ++written;
        }
        if (!out) continue;
        // The buffer must be unlocked before it is drawn from.
        render->UnlockVertexBuffer(buffer, std::uint32_t(written) * kPointStride);
        render->SetStreamSource(0, buffer, 0, kPointStride);
        render->DrawPrimitive(kPrimPointList, std::uint32_t(list->next_vertex), std::uint32_t(written));
        list->AdvanceChunk();
    }
    render->SetRenderState(kRsPointSpriteEnable, 0);
    render->SetRenderState(kRsPointScaleEnable, 0);
    g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    g.PopMWM();
    effect_pop_draw_states();
}
