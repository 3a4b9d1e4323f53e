// Rain and snow: a cloud of falling quads that travels with the camera. Each particle is born near the
// centre, falls for its fall time plus a little, and is born again there; one that leaves the radius
// (the camera moved away) is born again at once.
#include "effects/weather_effects.h"

#include "core/game_random.h"
#include "effects/effect_list.h"
#include "gfx/gfx_device.h"
#include "platform/clock.h"
#include "platform/render/render_codes.h"

#include <cmath>

void WeatherSettings::SetDefaults()
{
    const Vector keep = direction;
    *this = WeatherSettings{};
    direction = keep;
}

WeatherEffect::WeatherEffect(int count, const Vector& position, const WeatherSettings* s, int blend,
                             const char* texture, int kind_code)
    : ParticleEffect(count, position, blend, texture, kind_code), settings(s ? *s : WeatherSettings{}),
      particle_total(count > 0 ? count : 0)
{
    WeatherEffect::LoadTexture();
}

float WeatherEffect::FallTime() const
{
    return std::fabs(settings.height / settings.direction.y);
}

int WeatherEffect::LoadTexture()
{
    // No particles: no schedule to spread.
    spawn_interval = particle_total > 0 ? FallTime() / float(particle_total) : 0.0f;
    last_time = -1.0f;
    return ParticleEffect::LoadTexture();
}

void WeatherEffect::InitParticle(Particle& p)
{
    p.flags = (p.flags | 1u | 4u) & ~2u;
    const WeatherSettings& s = settings;
    p.alpha = random_float(s.alpha_max - s.alpha_min) + s.alpha_min;
    p.colour = (std::uint32_t(round_to_int(p.alpha)) << 24) | 0x00FFFFFFu;
    p.size = random_float(s.size_max - s.size_min) + s.size_min;
    Vector d;
    random_direction(d, s.jitter);
    p.velocity = s.direction.Plus(d);
}

Vector WeatherEffect::Centre() const
{
    Matrix inverse;
    inverse.Inverse(transform.world_matrix);
    return inverse.GetTranslation();
}

bool WeatherEffect::Update()
{
    if (suspended) return true;
    const float now = float(platform_clock_ms()) * 0.001f;
    live_count = 0;
    const Vector c = Centre();
    // A birth anywhere within the radius around the centre: the unit direction (random_direction
    // ignores a length) scaled by a random distance.
    const auto offset = [&] {
        Vector d;
        random_direction(d);
        return d.Times(random_float(settings.radius));
    };
    const auto place = [&](Particle& p) { p.start = c.Plus(offset()); };
    if (last_time == -1.0f) {
        const std::size_t n = particles.size();
        for (std::size_t i = 0; i < n; ++i) {
            Particle& p = particles[i];
            InitParticle(p);
            p.birth_time = float(i) * spawn_interval + now;
            p.set_alive(false);
            place(p);
        }
    }
    last_time = now;
    const float cutoff = now - FallTime() - settings.extra_life;
    const float radius2 = settings.radius * settings.radius;
    for (Particle& p : particles) {
        if (p.birth_time > now) continue;
        if (p.birth_time <= cutoff || p.position.Minus(c).LengthSquared() > radius2) {
            InitParticle(p);
            p.birth_time = now;
            p.start = c.Plus(offset());
        } else if (!p.alive()) {
            InitParticle(p);
        }
        p.position = p.start.Plus(p.velocity.Times(now - p.birth_time));
        if (p.position.y < p.start.y - settings.height) p.flags |= 2u;
        p.set_alive(true);
        ++live_count;
    }
    return true;
}

void WeatherEffect::BuildVertices()
{
    if (suspended) return;
    const Matrix& world = transform.world_matrix;
    Matrix to_particles;
    to_particles.Inverse(world);
    Vector corners[4] = {Vector(-0.5f, -0.5f, 0.0f), Vector(0.5f, -0.5f, 0.0f), Vector(0.5f, 0.5f, 0.0f),
                         Vector(-0.5f, 0.5f, 0.0f)};
    if (settings.stretch != 1.0f) {
        for (Vector& k : corners) {
            k.x /= settings.stretch;
            k.y *= settings.stretch;
        }
        // The fall direction as the camera sees it: the long side is turned to follow it on screen.
        const Vector fall = settings.direction.TransformedBy(world).Minus(Vector(0.0f, 0.0f, 0.0f).TransformedBy(world));
        const float angle = std::atan2(fall.x, fall.y) * (180.0f / 3.14159265358979f);
        Matrix turn;
        turn.RotateLocalZ(-angle);
        for (Vector& k : corners) k = k.TransformedBy(turn);
    }
    const Vector origin = Vector(0.0f, 0.0f, 0.0f).TransformedBy(to_particles);
    Vector offsets[4];
    for (int k = 0; k < 4; ++k) offsets[k] = corners[k].TransformedBy(to_particles).Minus(origin);
    const std::size_t n = quads.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Particle& p = particles[i];
        ParticleQuad& q = quads[i];
        if (!p.alive()) {
            q.colour = 0;
            continue;
        }
        const float scale = p.size * 0.25f;
        for (int k = 0; k < 4; ++k) q.corners[k] = p.position.Plus(offsets[k].Times(scale));
        q.colour = p.colour;
    }
}

void WeatherEffect::Render()
{
    EffectList* list = current_effect_list;
    if (suspended || !list || !gfx_device || !gfx_device->IsDirect3D() || !gfx_device->render()) return;
    GfxDevice& g = *gfx_device;
    // The particles are in the frame the parent matrix maps to the camera.
    g.PushMWM();
    g.PushWVM();
    g.SetWVM(transform.world_matrix);
    g.LoadIdentityMWM();
    effect_push_draw_states();
    DrawQuadsHere(*list);
    g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    g.PopWVM();
    g.PopMWM();
    effect_pop_draw_states();
}
