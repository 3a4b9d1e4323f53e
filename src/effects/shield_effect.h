#pragma once

struct Vector;
class ModelNode;
class ParticleEffect;

// The shell of light around a hit object's model and the impact damage of an unshielded hull.

// Settings of a shield-hit effect, in the order the hit code gives them.
struct ShieldSettings {
    float alpha_range = 10.0f;
    float alpha_speed = 50.0f;
    float alpha_start = 30.0f;
    int pulse = 0;
    float texture_move_speed = 0.2f;
    float texture_turn_speed = 0.3f;
};

// A shield-hit effect of the radius around the model, its shape scaled per model axis, attached to the
// model; the caller adds it to the live effect list.
ParticleEffect* shield_effect_create(ModelNode* model, float radius, const Vector& scale,
                                     const ShieldSettings& settings, const char* texture);
// Changes the effect's texture; 0 when the name is already the one it has. A null effect takes nothing.
int shield_effect_set_texture(ParticleEffect* effect, const char* name);
// Lights the shell around the hit point (model axes) with the strength and the hit mode.
void shield_effect_add_hit(ParticleEffect* effect, const Vector& point, float strength, int mode);
// Impact damage at a hit point with the hit direction (both model axes), added to the model and to
// the impact effect list.
void impact_effect_create(ModelNode* model, const Vector& point, const Vector& direction);
