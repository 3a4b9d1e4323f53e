// Placeholders of the particle effects and the effect definitions not built yet.
#include "effects/effect_definitions.h"
#include "effects/model_effect_seams.h"
#include "effects/effect_list.h"
#include "effects/scenery.h"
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










int SpecialFxManager::BoltTexture()
{
    ORVAX_PENDING();
    return gfx_device ? gfx_device->LoadTexture("bolt.png", 21, 0, 0, 0) : -1;
}

// ---- The kinds not built yet: they keep what they were made with and stay until removed ----

bool SmokeEffect::Update()
{
    ORVAX_PENDING();
    return true;
}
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
bool SpiralEffect::Update()
{
    ORVAX_PENDING();
    return true;
}
bool LaserEffect::Update()
{
    ORVAX_PENDING();
    return true;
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

// Until smoke runs, no smoke effect is made; the calls are recorded so tests and traces see how a
// burning object's smoke was asked for (values x 1000, rounded).
ParticleEffect* smoke_effect_create(const Vector& position, const char* texture)
{
    ORVAX_PENDING();
    const auto t = [](float v) { return std::to_string(std::llround(double(v) * 1000.0)); };
    pending_record("smoke_effect_create", nullptr, nullptr, 0,
                   (t(position.x) + " " + t(position.y) + " " + t(position.z) + " " + texture).c_str());
    return nullptr;
}
void smoke_effect_set_extra(ParticleEffect*, float value)
{
    ORVAX_PENDING();
    pending_record("smoke_effect_set_extra", nullptr, nullptr, std::llround(double(value) * 1000.0));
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
