#pragma once
// The chunked quad draw through the effect list's shared ring, for any source of quads: the list's own
// (stored ParticleQuads) and the kinds that make their quads as they are drawn.
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "platform/render/render_codes.h"

#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Texture coordinates of a quad's corners (-,-), (+,-), (+,+), (-,+).
inline constexpr float kQuadCornerUv[4][2] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};

#if defined(__SSE2__)
// Writes vertex k of a quad with one 16-byte and one 8-byte move: the first three words of `corner` (its
// fourth is dropped), the colour (in the top word of `colour`, the others 0) and the corner's texture pair.
inline void store_quad_vertex(EffectVertex& v, __m128i corner, __m128i colour, int k)
{
    const __m128i xyz = _mm_set_epi32(0, -1, -1, -1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&v), _mm_or_si128(_mm_and_si128(corner, xyz), colour));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&v.u),
                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kQuadCornerUv[k])));
}
#endif

// On a software rasterizer, which pays for every pixel of every layer, the quads of one chunked draw that
// cover the whole view beyond the first kSoftwareWholeViewLayers are left out: with the eye inside a cloud
// of particles (the missile camera at the missile's hit) each one is a layer over the whole frame, and the
// cloud's three dozen of them cost 150-200 ms a draw on one core, up to 1.8 s a frame. The view there
// shows a bright haze where a graphics card, which draws them all, shows the frame washed out white.
inline constexpr int kSoftwareWholeViewLayers = 12;

class WholeViewLayers {
  public:
    // Reads the device's matrices when `render` is a software rasterizer; otherwise holds nothing back.
    explicit WholeViewLayers(RenderDevice* render);
    // Whether the quad at v (four vertices in drawing order) is to be left out: it covers the whole view
    // and that many such quads were drawn already.
    bool HoldBack(const EffectVertex* v);

  private:
    bool active_ = false;
    int drawn_ = 0;
    float m_[4][4] = {}; // model to clip space, for row vectors
};

// Writes the quads of a source (i below count) whose colour is not 0 in chunks of up to 48 through the
// list's ring and draws each chunk. source.colour(i) is quad i's colour (0: not drawn) and
// source.write(i, colour, v) writes its four vertices at v. The caller has set the states, the texture
// and the stream.
template <typename Source>
void draw_quad_chunks(EffectList& list, std::size_t count, const Source& source)
{
    constexpr std::uint32_t stride = sizeof(EffectVertex);
    RenderDevice* render = list.buffer_device;
    WholeViewLayers layers(render);
    std::size_t at = 0;
    while (at < count) {
        // Skip the undrawn quads before the chunk, so that no chunk is empty.
        while (at < count && source.colour(at) == 0) ++at;
        if (at == count) break;
        auto* out = static_cast<EffectVertex*>(list.LockChunk(list.quad_vertex_buffer, int(stride)));
        if (!out) {
            // A buffer that cannot be locked skips the chunk.
            for (int skipped = 0; at < count && skipped < kEffectChunkQuads; ++at)
                if (source.colour(at) != 0) ++skipped;
            continue;
        }
        EffectVertex* v = out;
        for (const EffectVertex* full = out + kEffectChunkVertices; at < count && v != full; ++at) {
            const std::uint32_t colour = source.colour(at);
            if (colour == 0) continue;
            source.write(at, colour, v);
            if (!layers.HoldBack(v)) v += 4;
        }
        const int written = int(v - out);
        render->UnlockVertexBuffer(list.quad_vertex_buffer, std::uint32_t(written) * stride);
        if (written == 0) continue; // every quad of the chunk was held back
        render->SetIndices(list.quad_index_buffer);
        render->DrawIndexedPrimitive(kPrimTriangleList, list.next_vertex, 0, std::uint32_t(written), 0,
                                     std::uint32_t(written / 2));
        if (effect_draw_observer.chunk)
            effect_draw_observer.chunk(list.drawing_texture, list.drawing_blend, list.next_vertex, written,
                                       list.next_vertex == 0);
        list.AdvanceChunk();
    }
}
