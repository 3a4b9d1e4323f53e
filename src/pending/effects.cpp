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

#include <cmath>

EffectList effect_list;
SkyCube* current_skybox = nullptr;
std::uint8_t backdrop_debris_ready = 0;

// No fragment is made until the asteroid fields exist.
DynamicObject* spawn_object_fragment(MovingObject* particle)
{
    ORVAX_PENDING();
    pending_record("spawn_object_fragment", static_cast<WorldObject*>(particle));
    return nullptr;
}

ParticleEffect* create_plain_effect(const Vector&, const char*, int)
{
    ORVAX_PENDING();
    return nullptr;
}

ParticleEffect* EffectList::Add(ParticleEffect* effect)
{
    ORVAX_PENDING();
    pending_record("EffectList::Add", nullptr);
    return effect;
}

void EffectList::Remove(ParticleEffect*)
{
    ORVAX_PENDING();
}

void EffectList::AnimateAll()
{
    ORVAX_PENDING();
    pending_record("EffectList::AnimateAll", this);
}

void EffectList::FollowParents()
{
    ORVAX_PENDING();
    pending_record("EffectList::FollowParents", this);
}

void EffectList::UpdateAll()
{
    ORVAX_PENDING();
    pending_record("EffectList::UpdateAll", this);
}

void EffectList::BuildAll()
{
    ORVAX_PENDING();
    pending_record("EffectList::BuildAll", this);
}

void EffectList::DrawAll()
{
    ORVAX_PENDING();
    pending_record("EffectList::DrawAll", this);
}

void draw_skybox(const Transform&, Region* region)
{
    ORVAX_PENDING();
    pending_record("draw_skybox", region);
}

void draw_space_backdrop(Region* region, const Transform&, int flag)
{
    ORVAX_PENDING();
    pending_record("draw_space_backdrop", region, nullptr, flag);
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
}

void ExplosionEmitter::Draw()
{
    ORVAX_PENDING();
    pending_record("ExplosionEmitter::Draw", this);
}

void SpecialFxManager::AddEmitter(ExplosionEmitter*)
{
    ORVAX_PENDING();
}

void SpecialFxManager::RemoveEmitter(ExplosionEmitter*)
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

int EffectDefinitionStore::Load(std::istream&)
{
    ORVAX_PENDING();
    return 0;
}

bool EffectDefinitionStore::HasSection(const char*, const char*, const char*)
{
    ORVAX_PENDING();
    return false;
}

EffectSection* EffectDefinitionStore::FindSection(const char*, const char*, const char*)
{
    ORVAX_PENDING();
    return nullptr;
}

const char* EffectDefinitionStore::GetString(EffectSection*, const char*)
{
    ORVAX_PENDING();
    return nullptr;
}

ExplosionEmitter* create_tag_emitter(ModelNode*, ModelNodeTag*, const char*, float)
{
    ORVAX_PENDING();
    return nullptr;
}

ParticleEffect* create_trail_smoke(const Vector&, const Vector&, bool)
{
    ORVAX_PENDING();
    return nullptr;
}

ParticleEffect* create_trail_beam(const Vector&, const Vector&)
{
    ORVAX_PENDING();
    return nullptr;
}

void trail_effect_attach(ParticleEffect*, ModelNode*, const char*, const char*)
{
    ORVAX_PENDING();
}

ParticleEffect* create_fragment_trail(const Vector3d&, const char*)
{
    ORVAX_PENDING();
    return nullptr;
}
ParticleEffect* create_grenade_smoke(ModelNode*)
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

// The sparks and smoke effects record what they are given, so tests and traces see how a burning
// object's fire was shaped (factors x 1000, rounded). Until the effects exist no effect is made.
namespace {
std::int64_t thousandths(float v)
{
    return std::llround(static_cast<double>(v) * 1000.0);
}
std::string vector_words(const Vector& v)
{
    return std::to_string(thousandths(v.x)) + " " + std::to_string(thousandths(v.y)) + " " +
           std::to_string(thousandths(v.z));
}
} // namespace
ParticleEffect* sparks_effect_create(const Vector& position, const char* texture)
{
    ORVAX_PENDING();
    pending_record("sparks_effect_create", nullptr, nullptr, 0, (vector_words(position) + " " + texture).c_str());
    return nullptr;
}
ParticleEffect* smoke_effect_create(const Vector& position, const char* texture)
{
    ORVAX_PENDING();
    pending_record("smoke_effect_create", nullptr, nullptr, 0, (vector_words(position) + " " + texture).c_str());
    return nullptr;
}
void particle_effect_read_definition(ParticleEffect*, const char* owner, const char* instance)
{
    ORVAX_PENDING();
    pending_record("particle_effect_read_definition", nullptr, nullptr, 0,
                   (std::string(owner) + " " + instance).c_str());
}
bool particle_effect_set_texture(ParticleEffect*, const char* name)
{
    ORVAX_PENDING();
    pending_record("particle_effect_set_texture", nullptr, nullptr, 0, name);
    return false;
}
void particle_effect_scale_count(ParticleEffect*, float factor)
{
    ORVAX_PENDING();
    pending_record("particle_effect_scale_count", nullptr, nullptr, thousandths(factor));
}
void particle_effect_scale_setting(ParticleEffect*, const char* key, float factor)
{
    ORVAX_PENDING();
    pending_record("particle_effect_scale_setting", nullptr, nullptr, thousandths(factor), key);
}
void sparks_effect_set_direction(ParticleEffect*, const Vector& direction)
{
    ORVAX_PENDING();
    pending_record("sparks_effect_set_direction", nullptr, nullptr, 0, vector_words(direction).c_str());
}
void sparks_effect_set_extras(ParticleEffect*, float first, float second)
{
    ORVAX_PENDING();
    pending_record("sparks_effect_set_extras", nullptr, nullptr, thousandths(first),
                   std::to_string(thousandths(second)).c_str());
}
void smoke_effect_set_extra(ParticleEffect*, float value)
{
    ORVAX_PENDING();
    pending_record("smoke_effect_set_extra", nullptr, nullptr, thousandths(value));
}
void effect_set_parent_handle(ParticleEffect*, EffectLink* handle)
{
    ORVAX_PENDING();
    pending_record("effect_set_parent_handle", nullptr, handle);
}
void effect_set_parent_node(ParticleEffect*, ModelNode* node)
{
    ORVAX_PENDING();
    pending_record("effect_set_parent_node", nullptr, node);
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
