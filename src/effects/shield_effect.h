#pragma once
#include "effects/particle_effects.h"

#include <cstdint>
#include <vector>

struct Vector;
class ModelNode;
class ParticleEffect;

// The shell of light around a hit object's model and the impact damage of an unshielded hull.

// Settings of a shield effect. The hit code gives its own alpha range, speed and start, pulse and
// texture speeds; the creator adds the radius and the scale.
struct ShieldSettings {
    float radius = 1000.0f;
    int pulse = 1; // the shield alpha swings about alpha_start instead of fading
    float alpha_start = 55.0f;
    float alpha_speed = 55.0f;
    float alpha_range = 20.0f;
    float hit_alpha_speed = 300.0f;
    float hit_alpha_start = 255.0f;
    int segments_around = 64;
    int segments_down = 64;
    int cull = 0; // front faces only
    float tex_rot_speed = 1.0f;  // radians per second
    float tex_move_speed = 1.0f; // texture units per second
    Vector scale{1.0f, 1.0f, 1.0f};
    SparksSettings sparks = default_sparks(); // kept with the shield; the shield does not read them

    void SetDefaults() { *this = ShieldSettings{}; }
    static SparksSettings default_sparks();
};

// A textured sphere (or ellipsoid) around a ship, lit around its latest hit point (kind 12).
class ShieldEffect : public ParticleEffect {
  public:
    // Null settings: the defaults.
    ShieldEffect(const Vector& position, const ShieldSettings* settings, int blend, const char* texture,
                 int kind = 12);
    ~ShieldEffect() override = default;
    int LoadTexture() override;
    // Always true: the shield stays until its owner removes it.
    bool Update() override;
    void AddToBatch() override {}
    void Render() override;
    // Whether the eye lies inside the shield's ellipsoid: the shield of the craft the camera sits in,
    // which the cockpit views do not draw (as they do not draw the craft), for its shell so near the
    // eye is cut by the near plane along a straight line across the view.
    bool HoldsEye() const;
    int ReadDefinition(const char* owner, const char* instance) override;
    int WriteDefinition(const char*, const char*) override { return 0; }
    // Lights the sphere around the direction of the point: mode 0 moves the point onto the surface
    // first, mode 1 takes it as it is, any other mode changes nothing.
    void AddHit(const Vector& point, float spread, int mode);
    // 0 and nothing changed when the name is the current one (any letter case); otherwise the new
    // texture's id (-1 when it cannot be loaded).
    int SetTexture(const char* name);

    ShieldSettings settings;
    std::vector<EffectVertex> vertices;
    std::vector<std::uint16_t> indices;
    float shield_alpha = 0.0f;
    float hit_alpha = 0.0f;
    std::int64_t last_time = -1;
    int falling = 0;
    float tex_angle = 0.0f;
    float tex_offset = 0.0f;
};

// The sphere of a shield around the centre, scaled per axis: (a + 1)(b + 1) white vertices ring by ring
// from the top pole and one triangle strip of 2ab indices.
void build_shield_sphere(std::vector<EffectVertex>& vertices, std::vector<std::uint16_t>& indices, const Vector& centre,
                         const Vector& scale, int around, int down, float radius);

// A shield-hit effect of the radius around the model, its shape scaled per model axis, attached to the
// model's shared link; the caller adds it to the live effect list.
ParticleEffect* shield_effect_create(ModelNode* model, float radius, const Vector& scale,
                                     const ShieldSettings& settings, const char* texture);
// Changes the effect's texture; 0 when the name is already the one it has. A null effect takes nothing.
int shield_effect_set_texture(ParticleEffect* effect, const char* name);
// Lights the shell around the hit point (model axes) with the strength as its spread and the hit mode.
void shield_effect_add_hit(ParticleEffect* effect, const Vector& point, float strength, int mode);
// Impact damage at a hit point with the hit direction (both model axes), added to the model and to
// the impact effect list.
void impact_effect_create(ModelNode* model, const Vector& point, const Vector& direction);
