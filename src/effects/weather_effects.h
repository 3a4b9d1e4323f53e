#pragma once
// Rain or snow falling around the camera, and a branching lightning bolt: the weather of planet
// surfaces, run by the effect list like every particle effect.
#include "effects/particle_effects.h"

#include <cstdint>
#include <vector>

struct WeatherSettings {
    float radius = 100.0f;    // particles further than this from the centre are respawned
    float height = 100.0f;    // fall height; with the direction's y it gives the fall time
    Vector direction{1.0f, -2.0f, 0.5f};
    float size_min = 0.5f, size_max = 3.0f;
    float alpha_min = 200.0f, alpha_max = 255.0f;
    float jitter = 0.1f;      // kept; the random part of a velocity always has length 1
    float stretch = 1.0f;     // quads narrower and taller by this factor, turned along the fall
    float extra_life = 1.0f;  // seconds a particle lives beyond its fall time

    // Every field to its default except `direction`.
    void SetDefaults();
};

// A cloud of drops or flakes that travels with the camera (kind 18). Its parent matrix is the camera's
// view matrix: the centre of the cloud is where that matrix's inverse puts the origin. It never ends by
// itself; its creator removes it.
class WeatherEffect : public ParticleEffect {
  public:
    WeatherEffect(int particles, const Vector& position, const WeatherSettings* settings, int blend,
                  const char* texture, int kind = 18);
    ~WeatherEffect() override = default;
    int LoadTexture() override;
    void InitParticle(Particle& particle) override;
    bool Update() override;
    void AddToBatch() override {}
    void BuildVertices() override;
    void Render() override;
    // While suspended the particles stay where they are and nothing is drawn.
    void Suspend() { suspended = true; }
    void Resume() { suspended = false; }
    // Seconds from birth to the bottom of the fall.
    float FallTime() const;

    WeatherSettings settings;
    float spawn_interval = 0.0f;
    float last_time = -1.0f;
    int particle_total = 0;
    bool suspended = false;

  private:
    // The centre of the cloud: the camera's position for a view matrix parent.
    Vector Centre() const;
};

struct LightningSettings {
    float floor = 0.0f;   // the bolt grows downward until a node is at or below this y
    float width = 1.0f;   // half-width of each ribbon
    float lifetime = 1.0f;
    float v_scale = 1.0f; // texture v at the upper end of each ribbon
    float length_min = 10.0f, length_max = 30.0f;
    float branch_min = 10.0f, branch_max = 30.0f; // branching chance in percent

    void SetDefaults() { *this = LightningSettings{}; }
};

struct LightningBoltNode {
    Vector position{0.0f, 0.0f, 0.0f};
    std::vector<LightningBoltNode*> children; // owned
};

// One branching bolt from the effect's place down to the floor, drawn additively as one ribbon per
// segment for `lifetime` seconds after its first update (kind 19). The tree is grown on the first
// build; it stops at kMaxBoltNodes nodes so that 16-bit indices reach every vertex.
class LightningEffect : public ParticleEffect {
  public:
    LightningEffect(const Vector& position, const LightningSettings* settings, int blend, const char* texture,
                    int kind = 19);
    ~LightningEffect() override;
    int LoadTexture() override;
    // Frees the tree and both buffers.
    void ClearParticles() override;
    bool Update() override;
    // Builds the tree when there is none and fills the buffers (device buffers only on the
    // Direct3D-like device); a bolt without a segment has no buffers.
    void AddToBatch() override;
    void BuildVertices() override {}
    void Render() override;
    // Gives back the vertex buffer only; the next build makes and fills it again.
    void ReleaseDeviceObjects() override;
    // Grows the trunk from the node down to the floor, with branches that reach it too.
    void Grow(LightningBoltNode* node);

    LightningSettings settings;
    LightningBoltNode* root = nullptr;
    int node_count = 0;
    std::uint32_t start_time = 0; // millisecond clock of the first update (0: not started)
    int vertex_count = 0;
    int index_count = 0;
    int vertex_buffer = -1; // device buffer ids
    int index_buffer = -1;

  private:
    void FreeTree();
    void ReleaseBuffers();
    void FillIndices(std::uint16_t* out);
    void FillVertices(EffectVertex* out);
};
