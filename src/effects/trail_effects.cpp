// The trail effects of model emitter tags and blast fragments, and a grenade's smoke.
#include "effects/trail_effects.h"

#include "core/fatal_error.h"
#include "core/vector3d.h"
#include "effects/particle_effects.h"
#include "hud/g2d.h"
#include "models/model_node.h"

#include <cstring>
#include <new>

// Makes particle effects on the heap and hands them back; nothing here registers, updates or
// deletes them. The two trail makers return an effect that trail_effect_attach can then parent to
// a node and shape from a definition, while the fragment and grenade makers read their definitions
// themselves.
ParticleEffect* create_trail_smoke(const Vector& position, const Vector&, bool dust)
{
    return ORVAX_CHECK_ALLOC(
        new (std::nothrow) SmokeEffect(10, position, nullptr, dust ? 1 : 0, "particle_smoke1.tga", 2));
}

ParticleEffect* create_trail_beam(const Vector& position, const Vector& direction)
{
    LaserSettings s;
    // The direction is not normalised here, so its length scales the beam: a unit vector gives 10
    // units, a length of 2 gives 20.
    s.end_point = position.Plus(direction.Times(10.0f));
    s.start_alpha = 255.0f;
    s.end_alpha = 0.0f;
    s.start_alpha_speed = 0.0f;
    s.end_alpha_speed = 0.0f;
    return ORVAX_CHECK_ALLOC(new (std::nothrow) LaserEffect(position, &s, 0, "beam7.tga", 8));
}

void trail_effect_attach(ParticleEffect* effect, ModelNode* node, const char* owner, const char* tag_name)
{
    if (!effect) return;
    effect->transform.SetParentNode(node);
    effect->ReadDefinition(owner, tag_name);
}

ParticleEffect* create_fragment_trail(const Vector3d& position, const char* texture)
{
    if (!texture) return nullptr;
    // World positions are drawn relative to the render origin.
    const Vector3d d = position.Minus(render_origin);
    // Narrowing to float comes after the subtraction: near 100,000,000 a float moves in steps of
    // 8, while the small difference keeps its fraction.
    const Vector at(float(d.x), float(d.y), float(d.z));
    ParticleEffect* effect = nullptr;
    // Only the 14 characters of the prefix are compared, so any numbered smoke texture matches;
    // case matters.
    if (std::strncmp(texture, "particle_smoke", 14) == 0)
        effect = ORVAX_CHECK_ALLOC(new (std::nothrow) SmokeEffect(1, at, nullptr, 0, texture, 2));
    else
        effect = ORVAX_CHECK_ALLOC(new (std::nothrow) SparksEffect(1, at, nullptr, 0, texture, 1));
    effect->ReadDefinition("grenade", "trail");
    return effect;
}

ParticleEffect* create_grenade_smoke(ModelNode* node)
{
    if (!node) return nullptr;
    auto* smoke = ORVAX_CHECK_ALLOC(
        new (std::nothrow) SmokeEffect(1, Vector(0.0f, 0.0f, 0.0f), nullptr, 0, "particle_smoke1.tga", 2));
    smoke->ReadDefinition("grenade", "explosion");
    smoke->transform.SetParentNode(node);
    return smoke;
}
