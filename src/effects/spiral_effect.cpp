// The spiral: particles turning outward and rising around the vertical axis of the effect's frame
// while they fade, as a swirl over a model part.
#include "core/game_random.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "gfx/gfx_device.h"
#include "platform/clock.h"
#include "platform/render/render_codes.h"

#include <cmath>

// Computes a particle's place afresh from its age on the wall clock, not from its place in the
// previous frame, so the frame rate does not bend the path. LoadTexture sets the gap between
// births and marks the schedule as unstarted; the next Update hands out the birth times, then
// moves, fades and counts the particles. BuildVertices turns the positions Update left into quads
// in the effect's frame, and Render draws them under the same world matrix.
SpiralEffect::SpiralEffect(int particles, const Vector& position, const SpiralSettings* s, int blend,
                           const char* texture, int kind_code)
    : ParticleEffect(particles, position, blend, texture, kind_code), settings(s ? *s : SpiralSettings{})
{
    SpiralEffect::LoadTexture();
}

int SpiralEffect::LoadTexture()
{
    // A set rate wins over the lifetime: 20 births a second give a gap of 0.05 s. A rate of 0
    // spreads the particles over one lifetime, so 40 over 2 s also come 0.05 s apart.
    if (settings.birth_rate != 0.0f)
        spawn_interval = 1.0f / settings.birth_rate;
    else
        spawn_interval = particles.empty() ? 0.0f : Lifetime() / float(particles.size());
    last_time = -1.0f;
    return ParticleEffect::LoadTexture();
}

void SpiralEffect::InitParticle(Particle& p)
{
    p.set_alive(false);
    p.start = transform.offset;
    p.position = transform.offset;
    p.alpha = random_float(55.0f) + 200.0f;
    p.colour = (std::uint32_t(round_to_int(p.alpha)) << 24) | 0x00FFFFFFu;
    Vector d;
    random_direction(d);
    p.velocity = d.Times(settings.speed);
    // A tenth of a second's flight off the centre gives the particle the radius and angle that
    // Update reads back from its start.
    p.start = p.start.Plus(p.velocity.Times(0.1f));
    p.position = p.start;
    p.size = settings.size;
}

bool SpiralEffect::Update()
{
    const float now = float(platform_clock_ms()) * 0.001f;
    live_count = 0;
    if (last_time == -1.0f) {
        const std::size_t n = particles.size();
        for (std::size_t i = 0; i < n; ++i) {
            InitParticle(particles[i]);
            particles[i].birth_time = float(i) * spawn_interval + now;
            particles[i].set_alive(false);
        }
    }
    last_time = now;
    const float life = Lifetime();
    const float cutoff = now - life;
    // Only the low byte decides, so 0x100 counts as off.
    const bool continuous = (settings.continuous & 0xffu) != 0;
    for (Particle& p : particles) {
        if (now < p.birth_time) continue;
        if (p.birth_time > cutoff) {
            if (!p.alive()) InitParticle(p);
        } else if (!continuous) {
            p.set_alive(false);
            continue;
        } else {
            // Reborn in whole lifetimes, so the particles keep their spacing however long the frame was.
            InitParticle(p);
            // With a life of 2 s, a birth at 1.0 and now at 7.5, the cutoff is 5.5 and the birth
            // steps through 3.0 and 5.0 to 7.0, leaving an age of 0.5. A life of 0 would loop
            // forever, hence the guard.
            if (life > 0.0f)
                while (!(p.birth_time > cutoff)) p.birth_time += life;
        }
        const float age = now - p.birth_time;
        Vector d = transform.offset.Minus(p.start);
        d.y = 0.0f;
        const float r = std::sqrt(d.x * d.x + d.z * d.z);
        const float a = std::atan2(d.x, d.z);
        const float rho = age * settings.radial_speed + r;
        const float phi = age * settings.angular_speed + a;
        // The angle came from atan2(x, z), measured from the z axis, so x takes the sine and z the
        // cosine.
        p.position = Vector(rho * std::sin(phi), p.start.y + p.velocity.y * age, rho * std::cos(phi));
        p.alpha = 255.0f - age * settings.decay;
        if (p.alpha > 0.0f && p.size > 0.0f) {
            p.set_alive(true);
            ++live_count;
        } else {
            p.set_alive(false);
        }
    }
    return continuous || live_count >= 1;
}

void SpiralEffect::BuildVertices()
{
    Matrix view;
    if (gfx_device) gfx_device->GetWVM(view);
    Vector offsets[4];
    CameraCorners(gfx_matrix_multiply(transform.world_matrix, view), offsets, nullptr);
    place_particle_quads(quads.data(), particles.data(), quads.size(), offsets);
}

void SpiralEffect::Render()
{
    EffectList* list = current_effect_list;
    if (!list || !gfx_device || !gfx_device->IsDirect3D() || !gfx_device->render()) return;
    GfxDevice& g = *gfx_device;
    g.PushMWM();
    g.SetMWM(transform.world_matrix);
    effect_push_draw_states();
    DrawQuadsHere(*list);
    g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    g.PopMWM();
    effect_pop_draw_states();
}
