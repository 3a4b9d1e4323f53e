#pragma once
// The particle kinds that only definitions and tools make: the spark ring, blood with its splats, the
// decal and rising particles.
#include "effects/particle_effects.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TextureSequence;

struct SparkRingSettings {
    float size = 2.0f;
    float variation = 4.0f;
    float gravity = -0.2f;
    float birth_rate = 0.0f;
    float decay_speed = 100.0f;
    bool colorify = false;
    std::int32_t num_systems = 10; // emitters on the ring
    float radius = 40.0f;
    float rotate_speed = 0.1f;     // turns per second
    Vector axis0{1.0f, 0.0f, 0.0f};
    Vector axis1{0.0f, 1.0f, 0.0f};
    Vector move_axis{0.0f, 0.0f, 1.0f};
    float move_speed = 0.0f;
    float life_time = 10.0f;

    // Every field to its default except the three axes.
    void SetDefaults();
};

// The most emitters a ring makes; a definition asking for more gets this many.
constexpr std::int32_t kMaxRingSystems = 4096;

// Spark emitters spread evenly on a turning circle, each aimed along the circle (kind 13). The ring
// draws nothing: its emitters are ordinary members of the effect list. When the ring ends, or makes a
// new set, its emitters stop being kept alive and fade out on their own.
class SparkRingEffect : public ParticleEffect {
  public:
    // `count` is the number of sparks of the whole ring.
    SparkRingEffect(int count, const Vector& position, const SparkRingSettings* settings, int blend,
                    const char* texture, int kind = 13);
    ~SparkRingEffect() override;
    // Lets a previous set fade and makes the emitters afresh; the ring's clock starts again.
    int LoadTexture() override;
    // Lets the emitters fade out and forgets them.
    void ClearParticles() override;
    void Animate() override;
    bool Update() override;
    void AddToBatch() override {}
    void BuildVertices() override {}
    int ReadDefinition(const char* owner, const char* instance) override;
    int WriteDefinition(const char* owner, const char* instance) override;
    // The speed the ring gives its emitters: the speed along the circle divided by 15.
    float EmitterSpeed() const;

    SparkRingSettings settings;
    std::vector<SparksEffect*> spark_systems; // owned by the effect list
    std::uint32_t ring_start_ms = 0;
    std::uint32_t per_system_count = 0;
    int particle_total = 0; // the count given at creation

  private:
    void ReleaseSystems();
};

struct BloodSplatSettings {
    float splat_life_time = 10.0f;
    float splat_fade_speed = 0.0f; // alpha lost per second
    float splat_size = 1.0f;       // half-size of the square
};

struct BloodSettings {
    float size = 1.0f;
    float speed = 1.0f;
    bool use_direction = false;
    Vector direction{0.0f, 1.0f, 0.0f};
    float variation = 1.0f;
    float gravity = -1.0f;
    float birth_rate = 50.0f;
    std::string splat_texture = "particle_blood1.bmp";
    BloodSplatSettings splat_settings;

    // Every field to its default except `direction`.
    void SetDefaults();
};

// The splats of one blood effect on the ground plane (kind 15): flat squares that fade with age and
// expire. An expired record is used again for the next splat.
class BloodSplatEffect : public ParticleEffect {
  public:
    BloodSplatEffect(int count, const BloodSplatSettings* settings, const char* texture, int kind = 15);
    ~BloodSplatEffect() override = default;
    void InitParticle(Particle& particle) override;
    bool Update() override;
    void BuildVertices() override;
    // A started splat, in an expired record or a new one at the end; the caller places it.
    Particle& AddSplat(float now);

    BloodSplatSettings settings;
    bool finish_when_empty = false;
};

// Drops sprayed on a schedule, bent by gravity and drawn as point sprites (kind 14); a drop that
// reaches the ground (y <= 0) leaves a splat and starts again. The effect ends when an update finds no
// drop in the air; its splats stay until they expire.
class BloodEffect : public ParticleEffect {
  public:
    BloodEffect(int count, const Vector& position, const BloodSettings* settings, int blend, const char* texture,
                int kind = 14);
    ~BloodEffect() override;
    // Makes a new splat effect (a previous one finishes when its splats have expired).
    int LoadTexture() override;
    void ClearParticles() override;
    void InitParticle(Particle& particle) override;
    bool Update() override;
    void AddToBatch() override {}
    void BuildVertices() override {}
    void Render() override;
    int ReadDefinition(const char* owner, const char* instance) override;
    int WriteDefinition(const char* owner, const char* instance) override;

    BloodSettings settings;
    float emit_interval = 0.0f;
    float last_time = -1.0f;
    BloodSplatEffect* splat_effect = nullptr; // owned by the effect list
    std::uint32_t drop_count = 0;

  private:
    void ReleaseSplats();
};

struct DecalSettings {
    float hold_time = 10.0f;
    float fade_time = 10.0f;
    float half_size = 10.0f;
    Vector axis_point{0.0f, 0.0f, 1.0f};  // the first edge points from the centre toward it
    Vector plane_point{1.0f, 0.0f, 0.0f}; // with the centre and axis_point it fixes the plane
    Vector centre{0.0f, 0.0f, 0.0f};
    float frames_per_second = 15.0f;
    bool loop_frames = true;
    bool managed = false; // not drawn by itself; listed in manager_list
    std::vector<ParticleEffect*>* manager_list = nullptr;

    void SetDefaults() { *this = DecalSettings{}; }
};

// The most pictures a decal's sequence loads.
constexpr int kDecalFrames = 32;

// A square laid in a plane, opaque for a hold time and then fading out (kind 17). A texture name is
// the base name of a numbered picture sequence played at a fixed rate; without one the square is
// white.
class DecalEffect : public ParticleEffect {
  public:
    DecalEffect(const DecalSettings* settings, int blend, const char* texture);
    ~DecalEffect() override;
    int LoadTexture() override;
    void ClearParticles() override;
    void InitParticle(Particle& particle) override;
    bool Update() override;
    void AddToBatch() override { BuildQuad(); }
    void Render() override;
    void BuildQuad();

    DecalSettings settings;
    Vector axis_u{0.0f, 0.0f, 0.0f};
    Vector axis_v{0.0f, 0.0f, 0.0f};
    std::unique_ptr<TextureSequence> frame_sequence; // null when the decal has none
    EffectVertex quad_vertices[4] = {};
};

struct RisingParticleSettings {
    float growth_rate = 1.5f; // size added per second
    Vector velocity{0.0f, 1.0f, 0.0f};
    float min_start_size = 0.1f;
    float max_start_size = 1.0f;

    void SetDefaults() { *this = RisingParticleSettings{}; }
};

// Particles that rise at a constant velocity from where the effect is and grow steadily, drawn as
// camera-facing quads. Its kind code is the creator's.
class RisingParticleEffect : public ParticleEffect {
  public:
    RisingParticleEffect(int count, const Vector& position, const RisingParticleSettings* settings, int blend,
                         const char* texture, int kind);
    ~RisingParticleEffect() override = default;
    int LoadTexture() override;
    void InitParticle(Particle& particle) override;
    bool Update() override;
    void AddToBatch() override {}
    void Render() override { DrawQuads(); }

    RisingParticleSettings settings;
    std::uint32_t last_update_ms = 0;
};
