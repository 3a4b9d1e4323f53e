// Rising particles: each moves at a constant velocity from where the effect is and grows steadily; one
// whose alpha or size is no longer positive starts again.
#include "effects/extra_particle_kinds.h"

#include "core/game_random.h"
#include "platform/clock.h"

RisingParticleEffect::RisingParticleEffect(int count, const Vector& position, const RisingParticleSettings* s,
                                           int blend, const char* texture, int kind_code)
    : ParticleEffect(count, position, blend, texture, kind_code), settings(s ? *s : RisingParticleSettings{})
{
    RisingParticleEffect::LoadTexture();
}

int RisingParticleEffect::LoadTexture()
{
    last_update_ms = 0;
    return ParticleEffect::LoadTexture();
}

void RisingParticleEffect::InitParticle(Particle& p)
{
    p.set_alive(true);
    p.start = transform.world_position;
    p.alpha = 1.0f;
    p.colour = (std::uint32_t(round_to_int(p.alpha)) << 24) | 0x00FFFFFFu;
    p.initial_size = random_float(settings.max_start_size - settings.min_start_size) + settings.min_start_size;
    p.velocity = settings.velocity;
    // A started particle rises from the effect with its start size.
    p.position = p.start;
    p.size = p.initial_size;
}

bool RisingParticleEffect::Update()
{
    const std::uint32_t now = platform_clock_ms();
    if (last_update_ms == 0) last_update_ms = now;
    const float dt = float(now - last_update_ms) * 0.001f;
    last_update_ms = now;
    live_count = 0;
    for (Particle& p : particles) {
        if (!p.alive()) continue;
        p.position = p.position.Plus(p.velocity.Times(dt));
        p.size += dt * settings.growth_rate;
        if (!(p.alpha > 0.0f && p.size > 0.0f)) InitParticle(p);
        ++live_count;
    }
    return live_count > 0;
}
