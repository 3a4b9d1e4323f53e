#pragma once
#include "core/vector.h"

#include <cstdint>
#include <string>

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

// ---- The effect classes the models make ----
// Each is made with what it is to show (particle count where the kind takes one, position, settings,
// texture, kind code) and handed to the effect list, which owns it from then on. The fields keep what
// the creator asked for.

// Where an effect sits: an offset from its parent, which is a model node, a shared link to one, or
// nothing (the offset is then a world position).
class EffectTransform {
  public:
    EffectTransform() = default;
    EffectTransform(const EffectTransform&) = delete;
    EffectTransform& operator=(const EffectTransform&) = delete;
    // Lets the link go (one holder fewer).
    ~EffectTransform();
    // The effect follows the node's last_world_tm.
    void SetParentNode(ModelNode* node);
    // The effect follows the link's node while the link holds one; the link counts the effect as a
    // holder until the effect dies.
    void SetParentHandle(EffectLink* link);

    Vector offset{0.0f, 0.0f, 0.0f};
    ModelNode* parent_node = nullptr;
    EffectLink* parent_handle = nullptr;
};

// The base of every particle effect.
class ParticleEffect {
  public:
    // Blend mode 1 alpha blend, otherwise additive.
    ParticleEffect(int particles, const Vector& position, int blend, const char* texture, int kind);
    ParticleEffect(const ParticleEffect&) = delete;
    ParticleEffect& operator=(const ParticleEffect&) = delete;
    virtual ~ParticleEffect();
    // Takes the effect's keys from the section [owner.Kind.instance] of the effect definitions; a missing
    // section leaves the defaults.
    void ReadDefinition(const char* owner, const char* instance);

    EffectTransform transform;
    int particle_count = 0;
    int blend_mode = 0;
    std::string texture_name;
    int kind = 0;
    std::string definition; // "owner instance" of the last ReadDefinition
};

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
};
class SparksEffect : public ParticleEffect {
  public:
    // Kind 1; null settings: the defaults.
    SparksEffect(int particles, const Vector& position, const SparksSettings* settings, int blend,
                 const char* texture, int kind = 1);
    SparksSettings settings;
};

struct SmokeSettings {
    float scale_speed = 0.3f;
    float energy_speed = 2.0f;
    float wind_distortion = 0.1f;
    float init_size_min = 0.5f;
    float init_size_max = 3.0f;
    float init_energy_min = 0.5f;
    float init_energy_max = 10.0f;
    Vector wind_direction{0.0f, 0.5f, 0.0f};
    bool always_alive = false;
    float birth_rate = 0.0f;
};
class SmokeEffect : public ParticleEffect {
  public:
    // Kind 2.
    SmokeEffect(int particles, const Vector& position, const SmokeSettings* settings, int blend,
                const char* texture, int kind = 2);
    SmokeSettings settings;
};

// The flat ring (kind 7, with a second texture) and the ring in three dimensions (kind 11).
class ShockWaveEffect : public ParticleEffect {
  public:
    ShockWaveEffect(const Vector& position, const char* texture, const char* second_texture, int kind = 7);
    std::string second_texture;
};
class ShockWave3DEffect : public ParticleEffect {
  public:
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
// The transporter's spiral of particles (kind 20).
class SpiralEffect : public ParticleEffect {
  public:
    SpiralEffect(int particles, const Vector& position, const SpiralSettings* settings, int blend,
                 const char* texture, int kind = 20);
    SpiralSettings settings;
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
};
// A beam from the position to the settings' end point (kind 8).
class LaserEffect : public ParticleEffect {
  public:
    LaserEffect(const Vector& position, const LaserSettings* settings, int blend, const char* texture,
                int kind = 8);
    LaserSettings settings;
};
