#pragma once
#include "core/vector.h"

#include "core/matrix.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

struct Vector;
struct EffectLink;
class ModelNode;
class ParticleEffect;

// Particle effects of the kinds Sparks and Smoke. Each is made at a point with a default texture and
// then shaped from its section of the effect definitions; the caller adds it to the effect list
// (`effect_list`). Every operation on a null effect does nothing.

ParticleEffect* sparks_effect_create(const Vector& position, const char* texture);
ParticleEffect* smoke_effect_create(const Vector& position, const char* texture);
// Reads the section of the effect's kind named by the owner and instance words (defaults when the
// section is missing).
void particle_effect_read_definition(ParticleEffect* effect, const char* owner, const char* instance);
// Loads another particle texture; false when it cannot be loaded ("Cannot load particle texture").
bool particle_effect_set_texture(ParticleEffect* effect, const char* name);
// The particle count becomes count x factor, truncated (the particle array follows).
void particle_effect_scale_count(ParticleEffect* effect, float factor);
// A setting of the effect's kind, by its key (`Size`, `Speed`, `WindDirection` ...), multiplied by a
// factor; a vector setting has each part multiplied.
void particle_effect_scale_setting(ParticleEffect* effect, const char* key, float factor);
// The direction of a sparks effect and its two settings without keys.
void sparks_effect_set_direction(ParticleEffect* effect, const Vector& direction);
void sparks_effect_set_extras(ParticleEffect* effect, float first, float second);
// The one setting without a key of a smoke effect.
void smoke_effect_set_extra(ParticleEffect* effect, float value);
// Attaches the effect so that it follows a model: through the model's shared handle, or to the node.
void effect_set_parent_handle(ParticleEffect* effect, EffectLink* handle);
void effect_set_parent_node(ParticleEffect* effect, ModelNode* node);

// ---- The particle effects ----
// An effect is made with what it is to show (particle count where the kind takes one, position,
// settings, texture, kind code), optionally shaped from its definition section, attached to a parent
// and handed to the effect list, which runs it every frame and owns it from then on: the list deletes it
// when its Update reports that it has finished, or when its creator removes it.

// The middle names of the definition sections, by kind code (0 "Manual" .. 20 "Spiral").
extern const char* const effect_kind_names[21];
constexpr int kEffectKindCount = 21;

// A particle's point or speed: x, y and z alone, without the w and the table pointer a Vector carries,
// so that particles and their quads stream through memory at a third of the size. The operations do
// the same float arithmetic as Vector's, in the same order, so results do not depend on the type.
struct ParticlePoint {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    ParticlePoint() = default;
    constexpr ParticlePoint(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    ParticlePoint(const Vector& v) : x(v.x), y(v.y), z(v.z) {}
    operator Vector() const { return Vector(x, y, z); }

    ParticlePoint Plus(const ParticlePoint& b) const { return {x + b.x, y + b.y, z + b.z}; }
    ParticlePoint Minus(const ParticlePoint& b) const { return {x - b.x, y - b.y, z - b.z}; }
    ParticlePoint Times(float s) const { return {x * s, y * s, z * s}; }
    float Dot(const ParticlePoint& b) const { return Vector(x, y, z).Dot(Vector(b.x, b.y, b.z)); }
    void Add(const ParticlePoint& v) { x += v.x, y += v.y, z += v.z; }
    void Subtract(const ParticlePoint& v) { x -= v.x, y -= v.y, z -= v.z; }
    void Scale(float s) { x *= s, y *= s, z *= s; }
    void Copy(const ParticlePoint& v) { *this = v; }
    void Reset() { x = y = z = 0.0f; }
    float Length() const { return Vector(x, y, z).Length(); }
    float LengthSquared() const { return Dot(*this); }
    float Normalize()
    {
        Vector v(x, y, z);
        const float length = v.Normalize();
        x = v.x, y = v.y, z = v.z;
        return length;
    }
};

// One particle, 64 bytes. Flag bit 0 is `alive` (live and drawn); bits 1 and 2 belong to the kinds.
struct Particle {
    std::uint32_t flags = 0;
    ParticlePoint start{0.0f, 0.0f, 0.0f};
    ParticlePoint position{0.0f, 0.0f, 0.0f};
    ParticlePoint velocity{0.0f, 0.0f, 0.0f};
    std::uint32_t colour = 0; // ARGB; the alpha byte comes from `alpha` when drawn
    float alpha = 0.0f;       // 0..255
    float energy = 0.0f;
    float size = 0.0f;
    float initial_size = 0.0f;
    float birth_time = 0.0f; // seconds

    bool alive() const { return (flags & 1u) != 0; }
    void set_alive(bool on) { flags = on ? (flags | 1u) : (flags & ~1u); }
};
static_assert(sizeof(Particle) == 64, "a particle fills one cache line");

// A corner of a particle's quad.
using QuadCorner = ParticlePoint;

// The drawable quad of one particle: corners in the order (-,-), (+,-), (+,+), (-,+) of the unit
// square; colour 0 is not drawn.
struct ParticleQuad {
    QuadCorner corners[4];
    std::uint32_t colour = 0;
};

// Spreads a live particle's quad over the camera-facing corner offsets (scaled by its size) and
// answers true; a dead particle's quad gets colour 0 and the answer is false. Inline: every kind's
// vertex build runs it once a particle.
inline bool place_particle_quad(ParticleQuad& q, const Particle& p, const Vector offsets[4])
{
    if (!p.alive()) {
        q.colour = 0;
        return false;
    }
    for (int k = 0; k < 4; ++k) {
        q.corners[k].x = p.position.x + offsets[k].x * p.size;
        q.corners[k].y = p.position.y + offsets[k].y * p.size;
        q.corners[k].z = p.position.z + offsets[k].z * p.size;
    }
    return true;
}

// Where an effect sits: an offset from its parent (a model node, a shared link to one, or a matrix the
// caller owns) or, without a parent, a world position.
class EffectTransform {
  public:
    EffectTransform() = default;
    EffectTransform(const EffectTransform&) = delete;
    EffectTransform& operator=(const EffectTransform&) = delete;
    // Lets the link go (one holder fewer).
    ~EffectTransform();
    // Each stores its parent and places the effect at once. Setting one does not clear the others:
    // the node comes first, then the link, then the matrix.
    void SetParentNode(ModelNode* node);
    // The link counts the effect as a holder until the effect dies.
    void SetParentHandle(EffectLink* link);
    void SetParentMatrix(const Matrix* matrix);
    // world_matrix from the parent (a link whose node has gone keeps the last one), world_position from
    // the offset.
    void Update();

    Vector world_position{0.0f, 0.0f, 0.0f};
    Vector offset{0.0f, 0.0f, 0.0f};
    ModelNode* parent_node = nullptr;
    EffectLink* parent_handle = nullptr;
    const Matrix* parent_matrix = nullptr;
    Matrix world_matrix;
};

// The base of every particle effect: kind 0 ("Manual") when made as it is.
class ParticleEffect {
  public:
    // Blend mode 1 alpha blend, otherwise additive. Does not load the texture. A kind that places each
    // quad as it draws it passes `keeps_quads` false: its effects size no quad array.
    ParticleEffect(int particles, const Vector& position, int blend, const char* texture, int kind,
                   bool keeps_quads = true);
    ParticleEffect(const ParticleEffect&) = delete;
    ParticleEffect& operator=(const ParticleEffect&) = delete;

    // Restarts the effect: places it, forgets its texture id, starts every particle and loads the
    // texture by name; 0.
    virtual int LoadTexture();
    virtual void ClearParticles();
    // Clears the holder slot that names it (SetHolder).
    virtual ~ParticleEffect();
    virtual void InitParticle(Particle& particle);
    virtual void Animate() {}
    virtual void FollowParent();
    // Counts the live particles; false when none is left, and the list then deletes the effect.
    virtual bool Update();
    virtual void AddToBatch();
    virtual void BuildVertices();
    virtual void RespawnAll();
    virtual void Render() {}
    virtual void ReleaseDeviceObjects() {}
    // Takes the effect's keys from [owner.Kind.instance]; -1 and nothing changed when it is missing.
    virtual int ReadDefinition(const char* owner, const char* instance);
    // Writes the keys into that section, made when missing; 0.
    virtual int WriteDefinition(const char* owner, const char* instance);

    // The particle and quad arrays become `count` long (0 changes nothing); new particles are zeroed.
    void SetParticleCount(unsigned count);
    // Loads another texture; false (keeping the old one) when it cannot be loaded.
    bool SetTexture(const char* name);
    void SetPosition(const Vector& position) { transform.offset = position; }
    // Draws the quads whose colour is not 0 in world space, through the shared buffers.
    void DrawQuads();
    // Draws the live particles as point sprites.
    void DrawPointSprites();
    // The quad particle i is drawn with, as the last build placed it (colour 0: not drawn); i below the
    // particle count. A kind that makes its quads as it draws them works this one out from its particle.
    virtual ParticleQuad QuadOf(std::size_t i) const { return quads[i]; }

    // A creator that keeps a pointer to the effect names the slot here: when the effect is deleted (by
    // the list or by a Remove) the slot is cleared if it still names it.
    template <class T>
    void SetHolder(T*& slot)
    {
        static_assert(std::is_base_of_v<ParticleEffect, T>);
        holder_slot_ = &slot;
        holder_clear_ = [](void* s, ParticleEffect* self) {
            T*& p = *static_cast<T**>(s);
            if (p && static_cast<ParticleEffect*>(p) == self) p = nullptr;
        };
    }

    EffectTransform transform;
    int texture_id = -1;
    std::string texture_name;
    int blend_mode = 0;
    int kind = 0;
    std::vector<Particle> particles;
    std::vector<ParticleQuad> quads; // one a particle, unless the kind keeps none (stores_quads)
    int live_count = 0;
    // False for a kind that places each quad as it draws it: SetParticleCount then sizes no quads.
    const bool stores_quads;

  protected:
    // The quads drawn through the list's shared buffers with the effect's texture and blend mode; the
    // caller has pushed the matrix and the states.
    void DrawQuadsHere(class EffectList& list);
    // What DrawQuadsHere does before the quads: the shared buffers, the states, the texture and the
    // stream; false when there is no quad buffer to draw through.
    bool BeginQuadDraw(class EffectList& list);
    // The unit corner offsets of a quad facing the camera for the matrix (the centre's image subtracted);
    // the centre's image goes to `centre`.
    static void CameraCorners(const Matrix& to_view, Vector corners[4], Vector* centre);

  private:
    void* holder_slot_ = nullptr;
    void (*holder_clear_)(void*, ParticleEffect*) = nullptr;
};

// A direction uniformly on the unit sphere (two draws of the game generator); the float is unused.
void random_direction(Vector& out, float unused = 0.0f);
// To the nearest integer, halves to the even neighbour. Below 2^22 in magnitude, adding and taking
// away 1.5 x 2^23 rounds in the float unit exactly as nearbyint does (the default rounding mode); larger
// values, infinities and NaN take the library's nearbyint.
inline int round_to_int(float value)
{
    if (std::fabs(value) < 0x1p22f) {
        const float rounded = (value + 0x1.8p23f) - 0x1.8p23f;
        return int(rounded);
    }
    return int(std::nearbyint(value));
}
// The quads of n particles placed as place_particle_quad does, each live one coloured with the particle's
// colour under its alpha rounded into the top byte (the dead ones get colour 0).
inline void place_particle_quads(ParticleQuad* quads, const Particle* particles, std::size_t n,
                                 const Vector offsets[4])
{
    for (std::size_t i = 0; i < n; ++i) {
        const Particle& p = particles[i];
        if (place_particle_quad(quads[i], p, offsets))
            quads[i].colour = (std::uint32_t(round_to_int(p.alpha)) << 24) | (p.colour & 0x00FFFFFFu);
    }
}
// The texture-stage and blend states of a blend mode (0 additive, 1 alpha blend).
void apply_blend_mode(int blend_mode);

struct SparksSettings {
    bool stretch = false;
    float size = 1.0f;
    float speed = 1.0f;
    bool use_direction = false;
    Vector direction{0.0f, 1.0f, 0.0f};
    bool always_alive = false;
    float variation = 1.0f;
    float gravity = -1.0f;
    float birth_rate = 0.0f;
    float decay_speed = 100.0f;
    bool colorify = false;
    float turbulence = 0.0f;
    float alpha_flicker = 0.0f;
    std::string flare_texture;
    bool fade_flare = false;
    float flare_size = 0.0f;

    // Every field to its default except `direction`.
    void SetDefaults();
};

// Vertex type 1 of the device: position, ARGB colour, one texture pair (24 bytes).
struct EffectVertex {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};

// Sparks thrown from an emitter, fading with age (kind 1).
class SparksEffect : public ParticleEffect {
  public:
    // Null settings: the defaults.
    SparksEffect(int particles, const Vector& position, const SparksSettings* settings, int blend,
                 const char* texture, int kind = 1);
    ~SparksEffect() override = default;
    int LoadTexture() override;
    bool Update() override;
    void AddToBatch() override {}
    void BuildVertices() override;
    void Render() override;
    int ReadDefinition(const char* owner, const char* instance) override;
    int WriteDefinition(const char* owner, const char* instance) override;
    // Starts a spark born t seconds after the previous update.
    void StartSpark(Particle& spark, double t);
    // The lifetime of a spark in seconds (256 / decay_speed; a decay speed of 0 or below counts as the
    // default).
    float Lifetime() const;

    SparksSettings settings;
    float emit_interval = 0.0f;
    float last_time = -1.0f;
    Vector previous_offset{0.0f, 0.0f, 0.0f};
    Vector emitter_velocity{0.0f, 0.0f, 0.0f};
    float flare_alpha = 0.0f;
    int flare_texture_id = -1;
    EffectVertex flare_vertices[4] = {};
    // The camera-facing corner offsets of the last build. Sparks keep no quads: the draw places each
    // spark's quad from its particle and these as it writes the vertices (nothing is drawn before the
    // first build after a restart).
    Vector quad_offsets[4];
    bool quads_placed = false;

    ParticleQuad QuadOf(std::size_t i) const override;
};

struct SmokeSettings {
    float scale_speed = 0.3f;
    float energy_speed = 2.0f;
    float wind_distortion = 0.1f; // kept and written; it does not change the motion
    float init_size_min = 0.5f;
    float init_size_max = 3.0f;
    float init_energy_min = 0.5f;
    float init_energy_max = 10.0f;
    Vector wind_direction{0.0f, 0.5f, 0.0f};
    bool always_alive = false;
    float birth_rate = 0.0f;
    // When positive, each puff's alpha moves by a random amount within +-half of it every update.
    float alpha_jitter = 0.0f;

    void SetDefaults() { *this = SmokeSettings{}; }
};
// Puffs that drift with their own wind, grow and fade (kind 2). Without `always_alive` the effect ends
// once every scheduled puff has been born and has faded.
class SmokeEffect : public ParticleEffect {
  public:
    // Null settings: the defaults.
    SmokeEffect(int particles, const Vector& position, const SmokeSettings* settings, int blend,
                const char* texture, int kind = 2);
    ~SmokeEffect() override = default;
    int LoadTexture() override;
    bool Update() override;
    void AddToBatch() override {}
    void BuildVertices() override;
    void Render() override;
    int ReadDefinition(const char* owner, const char* instance) override;
    int WriteDefinition(const char* owner, const char* instance) override;
    // Starts a puff born t seconds after the previous update.
    void StartPuff(Particle& puff, double t);

    SmokeSettings settings;
    float emit_interval = 0.0f;
    double last_time = -1.0;
    std::uint32_t creation_count = 0;
    Vector previous_offset{0.0f, 0.0f, 0.0f};
    Vector emitter_velocity{0.0f, 0.0f, 0.0f};
};

// Vertex type 2 of the device: position, ARGB colour, two texture pairs (32 bytes).
struct WaveVertex {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
    float su, sv;
};

struct ShockWaveSettings {
    float inner_scale_speed = 5.0f;
    float outer_scale_speed = 10.0f;
    float inner_alpha_speed = 100.0f;
    float outer_alpha_speed = 100.0f;
    float inner_radius = 0.01f;
    float outer_radius = 0.01f;
    float inner_alpha = 200.0f;
    float outer_alpha = 255.0f;
    float texture_tiling = 10.0f;
    float u_speed = 1.0f;
    float v_speed = 0.0f;
    float second_tiling = 10.0f;
    float second_u_speed = 1.0f;
    float second_v_speed = 0.0f;
    std::int32_t segments = 32;
    std::string second_texture;
    bool use_transform = false; // kept and written; the ring always turns with its parent

    void SetDefaults() { *this = ShockWaveSettings{}; }
};

// The most segments a ring may have: its 2N + 2 vertices must be reachable by 16-bit indices.
constexpr std::int32_t kMaxRingSegments = 32767;
// The most vertices a sphere may have, (U + 1)(V + 1).
constexpr std::int32_t kMaxSphereVertices = 65536;

// A flat ring between two growing radii in its parent's x-z plane, fading at both edges (kind 7).
class ShockWaveEffect : public ParticleEffect {
  public:
    // Null settings: the defaults.
    ShockWaveEffect(const Vector& position, const ShockWaveSettings* settings, int blend, const char* texture,
                    int kind = 7);
    ~ShockWaveEffect() override;
    int LoadTexture() override;
    bool Update() override;
    void AddToBatch() override { BuildRing(); }
    void BuildVertices() override {}
    void Render() override;
    int ReadDefinition(const char* owner, const char* instance) override;
    int WriteDefinition(const char* owner, const char* instance) override;
    // The ring's vertices for this frame (sized, with its strip indices, when empty).
    void BuildRing();

    ShockWaveSettings settings;
    std::vector<WaveVertex> wave_vertices;
    std::vector<std::uint16_t> wave_indices;
    int second_texture_id = -1;
    float u_offset = 0.0f, v_offset = 0.0f, second_u_offset = 0.0f, second_v_offset = 0.0f;
    std::uint32_t last_ms = 0;
};

struct ShockWave3DSettings {
    float radius = 1.0f;
    float radius_speed = 10.0f;
    float start_alpha = 255.0f;
    float alpha_speed = 100.0f;
    std::int32_t u_segments = 32;
    std::int32_t v_segments = 32;
    bool backface_cull = true;
    bool use_transform = false; // kept and written only
    float u_scroll_speed = 1.0f;
    float v_scroll_speed = 1.0f;
    float second_u_scroll_speed = 1.0f;
    float second_v_scroll_speed = 1.0f;
    bool scroll_fx = true;        // offsets added to the texture coordinates (else multiplied)
    bool second_scroll_fx = true; // the same for the second texture
    std::string second_texture;

    void SetDefaults() { *this = ShockWave3DSettings{}; }
};

// A growing, fading sphere squashed to half its height along its parent's y axis (kind 11).
class ShockWave3DEffect : public ParticleEffect {
  public:
    ShockWave3DEffect(const Vector& position, const ShockWave3DSettings* settings, int blend, const char* texture,
                      int kind = 11);
    ~ShockWave3DEffect() override;
    int LoadTexture() override;
    bool Update() override;
    void AddToBatch() override { BuildSphere(); }
    void BuildVertices() override {}
    void Render() override;
    int ReadDefinition(const char* owner, const char* instance) override;
    int WriteDefinition(const char* owner, const char* instance) override;
    void BuildSphere();

    ShockWave3DSettings settings;
    std::vector<WaveVertex> wave_vertices;
    std::vector<std::uint16_t> wave_indices;
    int second_texture_id = -1;
    float u_offset = 0.0f, v_offset = 0.0f, second_u_offset = 0.0f, second_v_offset = 0.0f;
    std::uint32_t last_ms = 0;
    // The segment counts the arrays were sized for (the settings' counts held to the index range).
    std::int32_t built_u = 0, built_v = 0;
};

struct LightSettings {
    Vector light_direction{0.0f, 0.0f, 1.0f};
    float light_range = 1.0f;
    float cone_angle = 1.0471976f;
    std::uint32_t light_colour = 0x00FFFFFFu;
    bool make_light = true;

    void SetDefaults() { *this = LightSettings{}; }
};
// A device spot light at the effect with the sprite of its cone (kind 9). It never ends by itself.
class LightEffect : public ParticleEffect {
  public:
    LightEffect(const Vector& position, const LightSettings* settings, int blend, const char* texture, int kind = 9);
    // Deletes its device light.
    ~LightEffect() override;
    // Restarts the effect; a device light made before is deleted and, with make_light, a new one set up.
    int LoadTexture() override;
    bool Update() override { return true; }
    void AddToBatch() override { BuildCone(); }
    void BuildVertices() override {}
    void Render() override;
    // Moves the device light with the parent and places the cone in view space.
    void BuildCone();

    LightSettings settings;
    EffectVertex cone_vertices[5] = {};
    int light_id = -1;

  private:
    void DeleteLight();
};

struct ElectricitySettings {
    Vector end_point{0.0f, 0.0f, 0.0f};
    float thickness = 1.0f;
    float start_alpha = 255.0f;
    float alpha_speed = 150.0f;
    float tiling = 2.0f;
    float scroll_speed = 1.0f;
    std::int32_t max_tree_depth = 10;
    std::int32_t main_subdivs = 8;
    bool animate = true;
    float anim_strength = 0.5f;
    float spread = 2.0f;
    bool animate_start = true;
    bool animate_end = true;

    // Every field to its default except `end_point`.
    void SetDefaults();
};

// One node of an arc's tree: where it is drawn, where it was placed, and its branches.
struct BoltNode {
    Vector position{0.0f, 0.0f, 0.0f};
    Vector base{0.0f, 0.0f, 0.0f};
    std::vector<BoltNode*> children;
};

// The most nodes an arc's tree may hold: its 4 vertices per edge must be reachable by 16-bit indices.
constexpr int kMaxBoltNodes = 16385;

// A branching arc from the position to the settings' end point, one ribbon per edge, fading by a fixed
// amount per update (kind 10).
class ElectricityEffect : public ParticleEffect {
  public:
    ElectricityEffect(const Vector& position, const ElectricitySettings* settings, int blend, const char* texture,
                      int kind = 10);
    ~ElectricityEffect() override;
    int LoadTexture() override;
    // Frees the tree and both buffers.
    void ClearParticles() override;
    bool Update() override;
    void AddToBatch() override { BuildBolt(); }
    void BuildVertices() override {}
    void Render() override;
    // Gives back the vertex buffer (the index buffer stays): the next build makes and fills it again.
    void ReleaseDeviceObjects() override;
    int ReadDefinition(const char* owner, const char* instance) override;
    int WriteDefinition(const char* owner, const char* instance) override;
    // Builds the tree once, then jitters it; fills the buffers.
    void BuildBolt();

    ElectricitySettings settings;
    float scroll = 0.0f;
    BoltNode* bolt_root = nullptr;
    BoltNode* bolt_end = nullptr;
    int node_count = 0;
    int vertex_counter = 0;
    int index_counter = 0;
    int bolt_vertex_buffer = -1; // device vertex buffer id
    int bolt_index_buffer = -1;  // device index buffer id

  private:
    BoltNode* NewNode(BoltNode* parent, const Vector& at);
    void GrowBranch(BoltNode* parent, int depth);
    void FreeTree(BoltNode* node);
    void Jitter(BoltNode* node);
    void FillIndices(const BoltNode* node, std::uint16_t* out);
    void FillVertices(const BoltNode* node, EffectVertex* out);
    void ReleaseBuffers();
};

struct SpiralSettings {
    float size = 0.1f;
    float radial_speed = 1.0f;
    float angular_speed = 5.0f;
    float speed = 5.0f;
    std::uint32_t continuous = 0; // particles are born again while set (low byte)
    float birth_rate = 0.0f;
    float decay = 800.0f;
};
// The transporter's spiral of particles (kind 20): they turn outward and rise around the frame's
// vertical axis while they fade.
class SpiralEffect : public ParticleEffect {
  public:
    SpiralEffect(int particles, const Vector& position, const SpiralSettings* settings, int blend,
                 const char* texture, int kind = 20);
    ~SpiralEffect() override = default;
    int LoadTexture() override;
    void InitParticle(Particle& particle) override;
    bool Update() override;
    void AddToBatch() override {}
    void BuildVertices() override;
    void Render() override;
    // A particle's life in seconds (256 / decay).
    float Lifetime() const { return 256.0f / settings.decay; }

    SpiralSettings settings;
    float spawn_interval = 0.0f;
    float last_time = -1.0f;
};

struct LaserSettings {
    Vector end_point{0.0f, 0.0f, 0.0f};
    float thickness = 2.0f;
    float start_alpha = 255.0f;
    float end_alpha = 255.0f;
    float start_alpha_speed = 250.0f;
    float end_alpha_speed = 250.0f;
    float tiling = 10.0f;
    float scroll_speed = 0.0f;
    std::string flare_texture;
    bool fade_flare = true;
    float flare_size = 1.0f;

    // Every field to its default except `end_point`.
    void SetDefaults();
};
// A camera-facing beam from the position to the settings' end point with a scrolling texture and an
// optional flare at its start (kind 8). It has no particles; it ends when both end alphas reach 0.
class LaserEffect : public ParticleEffect {
  public:
    // Null settings: the defaults, with the end point at the parent's origin.
    LaserEffect(const Vector& position, const LaserSettings* settings, int blend, const char* texture,
                int kind = 8);
    ~LaserEffect() override = default;
    int LoadTexture() override;
    bool Update() override;
    // Builds the beam (BuildBeam).
    void AddToBatch() override { BuildBeam(); }
    void BuildVertices() override {}
    void Render() override;
    int ReadDefinition(const char* owner, const char* instance) override;
    int WriteDefinition(const char* owner, const char* instance) override;
    // The beam's and the flare's vertices in view space for the current world-view matrix; no beam is
    // built while its two ends coincide.
    void BuildBeam();

    LaserSettings settings;
    int flare_texture_id = -1;
    EffectVertex flare_vertices[4] = {};
    EffectVertex beam_vertices[4] = {};
    float scroll = 0.0f;
    float flare_alpha = 0.0f;
    bool beam_built = false;
};
