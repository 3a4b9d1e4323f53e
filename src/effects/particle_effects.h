#pragma once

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
