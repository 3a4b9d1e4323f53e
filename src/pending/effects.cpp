// Placeholders of the particle effects, the emitters and the effect definitions.
#include "effects/effect_definitions.h"
#include "effects/model_effect_seams.h"
#include "effects/effect_list.h"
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

// The impact effect records its calls (without its model, which is no world object).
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
