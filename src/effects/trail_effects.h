#pragma once

// The effects that the emitter tags of a model become (trails, exhausts). The dynamic-object code
// chooses which one and from which definition; these make them.

struct Vector;
class ModelNode;
struct ModelNodeTag;
class ParticleEffect;
class ExplosionEmitter;

// A sparks tag emitter with the texture and spark size of its definition, starting at the tag's
// position in the node frame, linked to the tag (which then holds it) and with the fade timer -1. The
// caller registers it with the special-effects manager.
ExplosionEmitter* create_tag_emitter(ModelNode* node, ModelNodeTag* tag, const char* texture, float size);
// A smoke trail of 10 puffs with "particle_smoke1.tga" at the position, added (alpha blended for dust);
// the direction is not used.
ParticleEffect* create_trail_smoke(const Vector& position, const Vector& direction, bool dust);
// A beam with "beam7.tga" from the position 10 along the direction, its start alpha 255 and its end 0,
// neither fading (until a definition is read).
ParticleEffect* create_trail_beam(const Vector& position, const Vector& direction);
// Attaches an effect to a node and shapes it from [owner.Kind.tag_name]; a missing section still resets
// its settings to the kind's defaults.
void trail_effect_attach(ParticleEffect* effect, ModelNode* node, const char* owner, const char* tag_name);

struct Vector3d;
// A blast fragment's trail where it starts (a world position): smoke for a smoke texture, sparks
// otherwise, shaped from [grenade.Kind.trail].
ParticleEffect* create_fragment_trail(const Vector3d& position, const char* texture);
// The smoke of a grenade ("particle_smoke1.tga", "grenade" "explosion") on the model's node.
ParticleEffect* create_grenade_smoke(ModelNode* node);
// A fire emitter attached to a wreck's model.
ExplosionEmitter* create_wreck_fire(ModelNode* model);
