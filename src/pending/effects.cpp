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

EffectList effect_list;
SkyCube* current_skybox = nullptr;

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

// Until the effects run, the list only keeps what it is given (it never ends an effect by itself), so
// that every effect has one owner.
ParticleEffect* EffectList::Add(ParticleEffect* effect)
{
    ORVAX_PENDING();
    pending_record("EffectList::Add", nullptr);
    if (effect && !Contains(effect)) live_.push_back(effect);
    return effect;
}

void EffectList::Remove(ParticleEffect* effect)
{
    ORVAX_PENDING();
    const auto it = std::find(live_.begin(), live_.end(), effect);
    if (it == live_.end()) return;
    live_.erase(it);
    delete effect;
}

bool EffectList::Contains(const ParticleEffect* effect) const
{
    return effect && std::find(live_.begin(), live_.end(), effect) != live_.end();
}

EffectList::~EffectList()
{
    for (ParticleEffect* e : live_) delete e;
    live_.clear();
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

// ---- The effect classes: they keep what they were made with ----

EffectTransform::~EffectTransform()
{
    ORVAX_PENDING();
    if (parent_handle) {
        if (parent_handle->count > 0) --parent_handle->count;
        parent_handle->Release();
        parent_handle = nullptr;
    }
}

void EffectTransform::SetParentNode(ModelNode* node)
{
    ORVAX_PENDING();
    parent_node = node;
}

void EffectTransform::SetParentHandle(EffectLink* link)
{
    ORVAX_PENDING();
    if (link == parent_handle) return;
    if (parent_handle) {
        if (parent_handle->count > 0) --parent_handle->count;
        parent_handle->Release();
    }
    parent_handle = link;
    if (link) ++link->count;
}

ParticleEffect::ParticleEffect(int particles, const Vector& position, int blend, const char* texture, int kind_code)
    : particle_count(particles), blend_mode(blend), texture_name(texture ? texture : ""), kind(kind_code)
{
    ORVAX_PENDING();
    transform.offset = position;
}

ParticleEffect::~ParticleEffect()
{
    ORVAX_PENDING();
}

void ParticleEffect::ReadDefinition(const char* owner, const char* instance)
{
    ORVAX_PENDING();
    definition = std::string(owner ? owner : "") + " " + (instance ? instance : "");
}

SparksEffect::SparksEffect(int particles, const Vector& position, const SparksSettings* s, int blend,
                           const char* texture, int kind_code)
    : ParticleEffect(particles, position, blend, texture, kind_code), settings(s ? *s : SparksSettings{})
{
    ORVAX_PENDING();
}

SmokeEffect::SmokeEffect(int particles, const Vector& position, const SmokeSettings* s, int blend,
                         const char* texture, int kind_code)
    : ParticleEffect(particles, position, blend, texture, kind_code), settings(s ? *s : SmokeSettings{})
{
    ORVAX_PENDING();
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

SpiralEffect::SpiralEffect(int particles, const Vector& position, const SpiralSettings* s, int blend,
                           const char* texture, int kind_code)
    : ParticleEffect(particles, position, blend, texture, kind_code), settings(s ? *s : SpiralSettings{})
{
    ORVAX_PENDING();
}

LaserEffect::LaserEffect(const Vector& position, const LaserSettings* s, int blend, const char* texture,
                         int kind_code)
    : ParticleEffect(0, position, blend, texture, kind_code), settings(s ? *s : LaserSettings{})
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
