#pragma once
#include "platform/render/render_device.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Vector;
struct ParticleQuad;
class ParticleEffect;

// A plain particle effect (the base kind, without particles) at a position, with a name as its texture
// and a value as its kind; the caller owns it until it adds it to a list.
ParticleEffect* create_plain_effect(const Vector& position, const char* name, int value);

// The quads of one texture and blend mode, gathered each frame from the effects that share them.
struct RenderBatch {
    int blend_mode = 0;
    int texture_id = -1;
    std::vector<const ParticleQuad*> quads;
};

// The shared dynamic buffers are a ring of eight chunks of 192 vertices (48 quads).
constexpr int kEffectChunkVertices = 192;
constexpr int kEffectChunkQuads = 48;
constexpr int kEffectRingVertices = 1536;

// The live particle effects. The list owns what it is given: Remove deletes the effect, and so does
// UpdateAll when an effect reports that it has finished.
class EffectList {
  public:
    EffectList() = default;
    EffectList(const EffectList&) = delete;
    EffectList& operator=(const EffectList&) = delete;
    // Deletes the effects still live (Clear).
    ~EffectList();
    // Appends the effect, makes this list the current one and returns the effect.
    ParticleEffect* Add(ParticleEffect* effect);
    // Deletes the effect when it is in the list and erases it; nothing happens otherwise.
    void Remove(ParticleEffect* effect);
    // Releases the buffers, deletes every effect and empties the batches.
    void Clear();
    // Releases the shared buffers (made again on their next use) and the effects' own device objects.
    void ReleaseBuffers();
    // The shared quad buffer (with its index buffer), made when missing; null when it cannot be made.
    VertexBufferHandle CreateBuffers();
    // The shared point buffer, made when missing.
    VertexBufferHandle PointBuffer();

    // The per-frame passes over the live effects, run in this order.
    void AnimateAll();
    void FollowParents();
    void UpdateAll();
    void BuildAll();
    void DrawAll();

    // Draws quads in chunks through the ring: the quads whose colour is 0 are skipped. The caller has
    // set the states, the texture and the stream.
    void DrawQuadChunks(const ParticleQuad* const* quads, std::size_t count);
    void DrawQuadChunks(const std::vector<ParticleQuad>& quads);
    // Locks the next chunk of a ring buffer (discarding at slot 0); null when the lock fails.
    void* LockChunk(VertexBufferHandle buffer, int stride);
    // Moves the ring on by one chunk.
    void AdvanceChunk();

    bool Contains(const ParticleEffect* effect) const;
    std::size_t Count() const { return effects.size(); }
    const std::vector<ParticleEffect*>& Effects() const { return effects; }
    // The render batch of a texture and blend mode, made when missing.
    RenderBatch& Batch(int blend_mode, int texture_id);

    std::vector<ParticleEffect*> effects;
    VertexBufferHandle point_vertex_buffer;
    VertexBufferHandle quad_vertex_buffer;
    IndexBufferHandle quad_index_buffer;
    std::vector<RenderBatch> batches;
    int next_vertex = 0;
    // The device the buffers were made on: on another one they are forgotten and made again.
    RenderDevice* buffer_device = nullptr;
    std::uint32_t buffer_serial = 0;
    // The texture and blend mode of the quads being drawn (for the draw observer).
    int drawing_texture = -1;
    int drawing_blend = 0;

  private:
    // True when the buffers held belong to the current device (else they are forgotten).
    bool BuffersCurrent();
};

extern EffectList effect_list;
// The list that last received an effect; the kinds reach the shared buffers and batches through it.
extern EffectList* current_effect_list;

// The effect states of a draw (depth writes off, no culling, depth test less-or-equal, blending on,
// the blend factors kept) pushed on the device, and popped.
void effect_push_draw_states();
void effect_pop_draw_states();

// Registers the list's release hook with the graphics device (the start-up does it once).
void effect_list_register_device_client();

// What a draw of the effects did, for tools and tests: one call per chunk drawn (texture, blend mode,
// first vertex, vertices, whether the lock discarded) and one when the quad buffers are made.
struct EffectDrawObserver {
    void (*chunk)(int texture_id, int blend_mode, int first_vertex, int vertices, bool discard) = nullptr;
    void (*buffers_made)() = nullptr;
};
extern EffectDrawObserver effect_draw_observer;

// Counts of the effects made since the start (or the last reset), by kind code, and of the definition
// sections the effects read, by "owner.Kind.instance" (so that the burning of a craft can be told from its
// engine sparks).
struct EffectCounts {
    long long made[21] = {};
    std::map<std::string, long long> sections_read;
};
extern EffectCounts effect_counts;
