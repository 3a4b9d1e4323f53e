// Placeholders of the particle effects, the emitters and the effect definitions.
#include "effects/effect_definitions.h"
#include "effects/model_effect_seams.h"
#include "effects/effect_list.h"
#include "effects/scenery.h"
#include "effects/explosion_emitter.h"
#include "effects/special_fx_manager.h"
#include "effects/trail_effects.h"
#include "dynamics/moving_object.h"
#include "pending/pending.h"
#include "effects/shield_effect.h"
#include "effects/particle_effects.h"

#include "gfx/gfx_device.h"
#include "models/effect_link.h"
#include "models/model_node.h"

#include <algorithm>
#include <cmath>
#include <string>

SkyCube* current_skybox = nullptr;

// No fragment is made until the asteroid fields exist.
DynamicObject* spawn_object_fragment(MovingObject* particle)
{
    ORVAX_PENDING();
    pending_record("spawn_object_fragment", static_cast<WorldObject*>(particle));
    return nullptr;
}

void draw_skybox(const Transform&, Region* region)
{
    ORVAX_PENDING();
    pending_record("draw_skybox", region);
}

void spawn_debris_cluster(Region* region, const Vector3d&, const Transform&)
{
    ORVAX_PENDING();
    pending_record("spawn_debris_cluster", region);
}

void draw_lens_flares(Region* region)
{
    ORVAX_PENDING();
    pending_record("draw_lens_flares", region);
}

void pulse_target_palette()
{
    ORVAX_PENDING();
    pending_record("pulse_target_palette", nullptr);
}

ExplosionEmitter::~ExplosionEmitter()
{
    ORVAX_PENDING();
    if (tag) {
        if (tag->emitter == this) tag->emitter = nullptr;
        tag->finished = 1;
        tag = nullptr;
    }
}

void ExplosionEmitter::Draw()
{
    ORVAX_PENDING();
    pending_record("ExplosionEmitter::Draw", this, nullptr, use_captured_matrix ? 1 : 0);
}

void ExplosionEmitter::BuildVertices()
{
    ORVAX_PENDING();
    pending_record("ExplosionEmitter::BuildVertices", this);
}

NodeEmitter::NodeEmitter(ModelNode* owner, int particle_count, int emitter_mode)
    : node(owner), particles(particle_count), mode(emitter_mode)
{
    ORVAX_PENDING();
    pending_record("NodeEmitter", this, owner, particle_count, std::to_string(emitter_mode).c_str());
}

FireballEmitter::FireballEmitter(ModelNode* owner, ModelNodeTag* for_tag, int emitter_mode)
    : node(owner), mode(emitter_mode), life_ms(owner && owner->large_explosion ? 1250 : 100)
{
    ORVAX_PENDING();
    tag = for_tag;
    pending_record("FireballEmitter", this, owner, emitter_mode);
}

FireballEmitter::FireballEmitter(ModelNode* owner) : node(owner)
{
    ORVAX_PENDING();
    pending_record("FireballEmitter", this, owner, 0);
}

void SpecialFxManager::AddEmitter(ExplosionEmitter* emitter)
{
    ORVAX_PENDING();
    pending_record("SpecialFxManager::AddEmitter", emitter);
}

void SpecialFxManager::RemoveEmitter(ExplosionEmitter* emitter)
{
    ORVAX_PENDING();
    pending_record("SpecialFxManager::RemoveEmitter", emitter);
}

// Nothing is deleted until the manager runs its emitters: the holder (a tag) still deletes it.
void SpecialFxManager::RetireEmitter(ExplosionEmitter* emitter)
{
    ORVAX_PENDING();
    pending_record("SpecialFxManager::RetireEmitter", emitter);
}

int SpecialFxManager::BoltTexture()
{
    ORVAX_PENDING();
    return gfx_device ? gfx_device->LoadTexture("bolt.png", 21, 0, 0, 0) : -1;
}

// ---- The kinds not built yet: they keep what they were made with and stay until removed ----

bool ShockWaveEffect::Update()
{
    ORVAX_PENDING();
    return true;
}
bool ShockWave3DEffect::Update()
{
    ORVAX_PENDING();
    return true;
}
bool LightEffect::Update()
{
    ORVAX_PENDING();
    return true;
}
bool ElectricityEffect::Update()
{
    ORVAX_PENDING();
    return true;
}
ShockWaveEffect::ShockWaveEffect(const Vector& position, const char* texture, const char* second, int kind_code)
    : ParticleEffect(0, position, 0, texture, kind_code), second_texture(second ? second : "")
{
    ORVAX_PENDING();
}

ShockWave3DEffect::ShockWave3DEffect(const Vector& position, const char* texture, int kind_code)
    : ParticleEffect(0, position, 0, texture, kind_code)
{
    ORVAX_PENDING();
}

LightEffect::LightEffect(const Vector& position, const LightSettings* s, const char* texture, int kind_code)
    : ParticleEffect(0, position, 0, texture, kind_code), settings(s ? *s : LightSettings{})
{
    ORVAX_PENDING();
}

ElectricityEffect::ElectricityEffect(const Vector& position, const ElectricitySettings* s, int blend,
                                     const char* texture, int kind_code)
    : ParticleEffect(0, position, blend, texture, kind_code), settings(s ? *s : ElectricitySettings{})
{
    ORVAX_PENDING();
}

void SpecialFxManager::CreateShaders()
{
    ORVAX_PENDING();
    pending_record("SpecialFxManager::CreateShaders", this);
}

void SpecialFxManager::ReleaseShaders()
{
    ORVAX_PENDING();
    pending_record("SpecialFxManager::ReleaseShaders", this);
}

void SpecialFxManager::ReleaseEmitterBuffers()
{
    ORVAX_PENDING();
    pending_record("SpecialFxManager::ReleaseEmitterBuffers", this);
}

void SpecialFxManager::RestoreEmitterBuffers()
{
    ORVAX_PENDING();
    pending_record("SpecialFxManager::RestoreEmitterBuffers", this);
}

void SpecialFxManager::SetCloakConstants(Mesh* mesh, float amount)
{
    ORVAX_PENDING();
    pending_record("SpecialFxManager::SetCloakConstants", mesh, nullptr, std::int64_t(amount * 1000.0f));
}

void SpecialFxManager::SetHyperjumpConstants(Mesh* mesh, float value)
{
    ORVAX_PENDING();
    pending_record("SpecialFxManager::SetHyperjumpConstants", mesh, nullptr, std::int64_t(value * 1000.0f));
}

void SpecialFxManager::SetGlowTextureStages()
{
    ORVAX_PENDING();
    pending_record("SpecialFxManager::SetGlowTextureStages", this);
}

void SpecialFxManager::DrawBeams(int mode)
{
    ORVAX_PENDING();
    pending_record("SpecialFxManager::DrawBeams", this, nullptr, mode);
}

bool SpecialFxManager::HasBeams()
{
    ORVAX_PENDING();
    return pending_answer("SpecialFxManager::HasBeams", 0) != 0;
}

void SpecialFxManager::ClearBeamQueue()
{
    ORVAX_PENDING();
    pending_record("SpecialFxManager::ClearBeamQueue", this);
}

void SpecialFxManager::DrawHyperspaceTunnel()
{
    ORVAX_PENDING();
    pending_record("SpecialFxManager::DrawHyperspaceTunnel", this);
}

ExplosionEmitter* create_tag_emitter(ModelNode*, ModelNodeTag*, const char*, float)
{
    ORVAX_PENDING();
    return nullptr;
}

ExplosionEmitter* create_wreck_fire(ModelNode*)
{
    ORVAX_PENDING();
    return nullptr;
}

// The shield-hit and impact effects record their calls (without their effect or model, which are no
// world objects) so tests can see which texture and mode a hit chose.
ParticleEffect* shield_effect_create(ModelNode*, float radius, const Vector&, const ShieldSettings&,
                                     const char* texture)
{
    ORVAX_PENDING();
    pending_record("shield_effect_create", nullptr, nullptr, static_cast<std::int64_t>(radius), texture);
    return nullptr;
}
int shield_effect_set_texture(ParticleEffect*, const char* name)
{
    ORVAX_PENDING();
    pending_record("shield_effect_set_texture", nullptr, nullptr, 0, name);
    return 0;
}
void shield_effect_add_hit(ParticleEffect*, const Vector&, float strength, int mode)
{
    ORVAX_PENDING();
    pending_record("shield_effect_add_hit", nullptr, nullptr, mode, strength > 1.0f ? "strong" : "weak");
}
void impact_effect_create(ModelNode*, const Vector&, const Vector&)
{
    ORVAX_PENDING();
    pending_record("impact_effect_create", nullptr);
}

// The whole-model effect seams of the model drawing.
void draw_cloaked_mesh(float progress, Mesh* mesh, Matrix)
{
    ORVAX_PENDING();
    pending_record("draw_cloaked_mesh", mesh, nullptr, std::int64_t(progress * 1000.0f));
}
void draw_hyperjump_mesh(float signed_progress, Mesh* mesh, Matrix)
{
    ORVAX_PENDING();
    pending_record("draw_hyperjump_mesh", mesh, nullptr, std::int64_t(signed_progress * 1000.0f));
}
void hyperjump_set_direction(bool reverse)
{
    ORVAX_PENDING();
    pending_record("hyperjump_set_direction", nullptr, nullptr, reverse ? 1 : 0);
}
int hyperjump_flare_texture()
{
    ORVAX_PENDING();
    return -1;
}
// Recorded, so a break-up shows which parts would burn and smoke.
ExplosionEmitter* make_breakup_fireball(ModelNode* node)
{
    ORVAX_PENDING();
    pending_record("make_breakup_fireball", node);
    return nullptr;
}
ExplosionEmitter* make_node_emitter(ModelNode* node, int rate, int kind)
{
    ORVAX_PENDING();
    pending_record("make_node_emitter", node, nullptr, rate * 10 + kind);
    return nullptr;
}
