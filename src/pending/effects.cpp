// Placeholders of the particle effects, the emitters and the effect definitions.
#include "effects/effect_definitions.h"
#include "effects/model_effect_seams.h"
#include "effects/effect_list.h"
#include "effects/special_fx_manager.h"
#include "effects/trail_effects.h"
#include "dynamics/moving_object.h"
#include "pending/pending.h"
#include "effects/particle_effects.h"

#include "gfx/gfx_device.h"
#include "models/effect_link.h"
#include "models/model_node.h"

#include <algorithm>
#include <cmath>
#include <string>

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

void SpecialFxManager::SetCloakConstants(Mesh* mesh, float amount)
{
    ORVAX_PENDING();
    // The number field is an integer, so the amount is stored in thousandths with the rest cut
    // off: 0.25 becomes 250 and 0.0005 becomes 0.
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
    // The reply does not depend on AddBeam or ClearBeamQueue; only a non-zero answer set under
    // this key makes it true.
    return pending_answer("SpecialFxManager::HasBeams", 0) != 0;
}

void SpecialFxManager::ClearBeamQueue()
{
    ORVAX_PENDING();
    pending_record("SpecialFxManager::ClearBeamQueue", this);
}

void SpecialFxManager::AddBeam(const Vector&, const Vector&, const Vector&, const Matrix&)
{
    ORVAX_PENDING();
    // The vectors and the matrix are dropped, so the entry shows only that this manager was given
    // a beam.
    pending_record("SpecialFxManager::AddBeam", this);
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
    // The sign survives the scaling: -0.5 is stored as -500, apart from 500 for the same progress
    // the other way.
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
    // The same id that BoltTexture gives when there is no graphics device.
    return -1;
}
