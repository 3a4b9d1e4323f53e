#pragma once
#include "core/matrix.h"
#include "platform/render/render_types.h"

#include <cstdint>
#include <vector>

class GfxDevice;
class ModelNode;
class RenderDevice;
struct DynamicObject;
struct ModelNodeTag;

// One particle of an emitter, in the frame of the emitter's model node.
struct EmitterParticle {
    Vector position;
    Vector velocity; // units per second
    float size = 0.0f; // from the quad's centre to each corner
    float life = 0.0f; // seconds left; 0 is dead
    std::uint32_t colour = 0;
};

// The emitter's vertex: view-space position, ARGB colour and a 3-component texture coordinate whose w is
// the particle's age ratio (the slice of a volume texture).
struct EmitterVertex {
    float x, y, z;
    std::uint32_t colour;
    float u, v, w;
};
static_assert(sizeof(EmitterVertex) == 28);

// A small particle system of fire or sparks in a model node's frame, drawn as camera-facing quads. The
// kinds below differ in how a particle starts, how it is coloured and a few settings. Live emitters are
// run by the special-effects manager, which deletes them once they retire.
class ExplosionEmitter {
  public:
    // The defaults, the device buffers and `capacity` zeroed particles (a capacity below 0 counts as 0).
    explicit ExplosionEmitter(int capacity);
    ExplosionEmitter(const ExplosionEmitter&) = delete;
    ExplosionEmitter& operator=(const ExplosionEmitter&) = delete;
    // Releases the buffers, leaves the parent, detaches from the node, lets the owner tag go (its emitter
    // cleared, its effect ended), deletes the children and gives the texture reference back.
    virtual ~ExplosionEmitter();

    // Gives particle `index` a new start; the base does nothing.
    virtual void RespawnParticle(int index);
    // Moves the particles by a step of `seconds`, restarts the dead ones while `respawn` holds, runs the
    // timers and the children, and retires the emitter when nothing is left.
    virtual void Update(float seconds);
    // The quads of the live particles in view space (into `vertices` and the device buffer).
    virtual void BuildVertices();
    // The colour of particle `index` (the fire ramp), also stored in the particle.
    virtual std::uint32_t ColourParticle(int index);

    // Draws the children and then the emitter in the current viewport.
    void Draw();
    // Keeps the device's model-world x world-view matrix and the current viewport for the next draw.
    void CaptureWorldMatrix();
    void AddChild(ExplosionEmitter* child);
    void RemoveChild(ExplosionEmitter* child);
    // The two device buffers of this emitter and of every child (around a device reset).
    void CreateDeviceBuffers();
    void ReleaseDeviceBuffers();

    // Particles are left alive (the model drawing retires a tag's emitter once this is false).
    bool IsAlive() const { return live_count >= 1; }
    // life / particle_lifetime, and its age ratio (1 minus it, within 0..1).
    float LifeRatio(int index) const;
    float AgeRatio(int index) const;
    // The node-relative extent: the node's box divided per axis by a fighter's box; (1, 1, 1) without a
    // node. With `enlarge` a small object's extent is multiplied by 50 (z below 0.025) or 25 (below 0.05).
    static Vector NodeExtent(const ModelNode* node, bool enlarge);
    // Loads the texture (a volume texture with flags 1025, a plain one with 1) as the emitter's.
    void LoadTexture(const char* name, bool volume);
    // The kind's name ("fireball", "burst", "node", "destruction", "shockwave", "tag"; "emitter" for the base).
    virtual const char* KindName() const { return "emitter"; }

    VertexBufferHandle vertex_buffer;
    IndexBufferHandle index_buffer;
    Matrix captured_matrix;
    ExplosionEmitter* parent = nullptr;
    std::vector<ExplosionEmitter*> children; // owned
    bool use_captured_matrix = false;
    bool follow_node_matrix = false;
    bool white_alpha = false;
    std::int32_t captured_viewport = -1;
    bool retire_when_unseen = false;
    std::int32_t live_count = 0;
    float unseen_timer = 10.0f;
    bool alpha_blend = false;
    std::int32_t capacity = 0;
    std::vector<EmitterParticle> particles;
    float particle_lifetime = 1.0f;
    Vector extent{1.0f, 1.0f, 1.0f};
    std::int32_t quad_count = 0;
    std::int32_t texture = -1;
    ModelNode* source_node = nullptr;
    float spin_angle = 0.0f;
    ModelNodeTag* owner_tag = nullptr;
    bool captured_ever = false;
    bool captured_this_frame = false;
    // Set by the model drawing after it drew the emitter itself: the manager's next draw is skipped.
    bool skip_next_draw = false;
    bool respawn = true;
    float fade_timer = -1.0f;
    // Set by the model drawing when the node the emitter belongs to was culled this frame.
    bool hidden_this_frame = false;

    // The quads written by the last build (4 x quad_count vertices), kept for the device upload.
    std::vector<EmitterVertex> vertices;
    // The buffers were filled by the last build and can be drawn.
    bool buffers_filled = false;

  private:
    // The render device and its serial the buffers belong to (buffers of a device that has gone went
    // with it).
    RenderDevice* buffer_device = nullptr;
    std::uint32_t buffer_serial = 0;
    bool indices_written = false;
    // The device the texture reference was taken from.
    GfxDevice* texture_device = nullptr;
    // Per particle: it has left the live count since it last started.
    std::vector<std::uint8_t> counted;
    bool BuffersCurrent();
    void UploadVertices();
};

// The fireball of an explosion point (node, tag, unused number: the tag's emitter) or of a part that
// separates from a breaking model (node): additive fire quads thrown out from the node's centre, turning
// half a revolution a second, with a burst child unless the shader manager has an environment map. It
// never retires by itself.
class FireballEmitter : public ExplosionEmitter {
  public:
    FireballEmitter(ModelNode* node, ModelNodeTag* tag, int unused);
    explicit FireballEmitter(ModelNode* node);
    void RespawnParticle(int index) override;
    void Update(float seconds) override;
    const char* KindName() const override { return "fireball"; }

    // rnd(7) truncated picks the texture: the tag fireball's and the break-up fireball's choice.
    static const char* TagTexture(int r);
    static const char* BreakupTexture(int r);

  private:
    void Start();
};

// Grey alpha-blended particles: kind 0 bursts in all directions and keeps respawning, kind 1 rises and
// fades out after 7.5 seconds. Made as the child of a fireball or a destruction emitter.
class ParticleBurstEmitter : public ExplosionEmitter {
  public:
    ParticleBurstEmitter(ModelNode* node, int kind);
    void RespawnParticle(int index) override;
    std::uint32_t ColourParticle(int index) override;
    const char* KindName() const override { return "burst"; }
    std::int32_t burst_kind = 0;
};

// Fire drifting back from a node (a cockpit's, or a separating part's); with `timed` it emits 2 seconds.
class NodeEmitter : public ExplosionEmitter {
  public:
    NodeEmitter(ModelNode* node, int capacity, int timed);
    void RespawnParticle(int index) override;
    void Update(float seconds) override;
    const char* KindName() const override { return "node"; }
    float emit_timer = -1.0f;

  private:
    bool first_start = false;
};

// The fire of a wreck with a rising burst: 7.5 seconds of fire, then both burn out and retire.
class DestructionEmitter : public ExplosionEmitter {
  public:
    explicit DestructionEmitter(ModelNode* node);
    void RespawnParticle(int index) override;
    const char* KindName() const override { return "destruction"; }
};

// White sparks of a hull hit thrown from the impact point along its direction; all die after a second.
class ShockwaveEmitter : public ExplosionEmitter {
  public:
    ShockwaveEmitter(ModelNode* node, const Vector& point, const Vector& direction);
    void RespawnParticle(int index) override;
    std::uint32_t ColourParticle(int index) override;
    const char* KindName() const override { return "shockwave"; }
    Vector impact_point;
    Vector impact_direction;
};

// Sparks of a model's effect tag, drifting back from the tag with the definition's texture and size.
class TagEmitter : public ExplosionEmitter {
  public:
    TagEmitter(ModelNode* node, const char* texture_name, const Vector& offset, float size);
    void RespawnParticle(int index) override;
    std::uint32_t ColourParticle(int index) override;
    const char* KindName() const override { return "tag"; }
    Vector tag_offset;
    float spark_size = 0.0f;
};

// The node emitter of the object's cockpit node, attached or removed (the view sequences keep them to
// once each).
void attach_cockpit_emitter(DynamicObject* object);
void remove_cockpit_emitter(DynamicObject* object);
