#pragma once
#include "core/vector.h"

#include "core/matrix.h"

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

// One particle. Flag bit 0 is `alive` (live and drawn); bits 1 and 2 belong to the kinds.
struct Particle {
    std::uint32_t flags = 0;
    Vector start{0.0f, 0.0f, 0.0f};
    Vector position{0.0f, 0.0f, 0.0f};
    Vector velocity{0.0f, 0.0f, 0.0f};
    std::uint32_t colour = 0; // ARGB; the alpha byte comes from `alpha` when drawn
    float alpha = 0.0f;       // 0..255
    float energy = 0.0f;
    float size = 0.0f;
    float initial_size = 0.0f;
    float birth_time = 0.0f; // seconds

    bool alive() const { return (flags & 1u) != 0; }
    void set_alive(bool on) { flags = on ? (flags | 1u) : (flags & ~1u); }
};

// The drawable quad of one particle: corners in the order (-,-), (+,-), (+,+), (-,+) of the unit
// square; colour 0 is not drawn.
struct ParticleQuad {
    Vector corners[4];
    std::uint32_t colour = 0;
};

// Spreads a live particle's quad over the camera-facing corner offsets (scaled by its size) and
// answers true; a dead particle's quad gets colour 0 and the answer is false.
bool place_particle_quad(ParticleQuad& q, const Particle& p, const Vector offsets[4]);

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
    // Blend mode 1 alpha blend, otherwise additive. Does not load the texture.
    ParticleEffect(int particles, const Vector& position, int blend, const char* texture, int kind);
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
    std::vector<ParticleQuad> quads;
    int live_count = 0;

  protected:
    // The quads drawn through the list's shared buffers with the effect's texture and blend mode; the
    // caller has pushed the matrix and the states.
    void DrawQuadsHere(class EffectList& list);
    // The unit corner offsets of a quad facing the camera for the matrix (the centre's image subtracted);
    // the centre's image goes to `centre`.
    static void CameraCorners(const Matrix& to_view, Vector corners[4], Vector* centre);

  private:
    void* holder_slot_ = nullptr;
    void (*holder_clear_)(void*, ParticleEffect*) = nullptr;
};

// A direction uniformly on the unit sphere (two draws of the game generator); the float is unused.
void random_direction(Vector& out, float unused = 0.0f);
// To the nearest integer, halves to the even neighbour.
int round_to_int(float value);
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

// The flat ring (kind 7, with a second texture) and the ring in three dimensions (kind 11).
class ShockWaveEffect : public ParticleEffect {
  public:
    // Until the kind runs, it keeps its place until its creator removes it.
    bool Update() override;
    ShockWaveEffect(const Vector& position, const char* texture, const char* second_texture, int kind = 7);
    std::string second_texture;
};
class ShockWave3DEffect : public ParticleEffect {
  public:
    // Until the kind runs, it keeps its place until its creator removes it.
    bool Update() override;
    ShockWave3DEffect(const Vector& position, const char* texture, int kind = 11);
};

struct LightSettings {
    Vector light_direction{0.0f, 0.0f, 1.0f};
    float light_range = 1.0f;
    float cone_angle = 1.0471976f;
    std::uint32_t light_colour = 0x00FFFFFFu;
    bool make_light = true;
};
// A spot light's cone sprite (kind 9), with a device light when asked.
class LightEffect : public ParticleEffect {
  public:
    // Until the kind runs, it keeps its place until its creator removes it.
    bool Update() override;
    LightEffect(const Vector& position, const LightSettings* settings, const char* texture, int kind = 9);
    LightSettings settings;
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
};
// A branching bolt from the position to the settings' end point (kind 10).
class ElectricityEffect : public ParticleEffect {
  public:
    // Until the kind runs, it keeps its place until its creator removes it.
    bool Update() override;
    ElectricityEffect(const Vector& position, const ElectricitySettings* settings, int blend, const char* texture,
                      int kind = 10);
    ElectricitySettings settings;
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
