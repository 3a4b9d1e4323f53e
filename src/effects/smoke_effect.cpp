// Smoke: puffs born where the emitter was at their birth time, drifting on their own wind, growing and
// fading as their energy runs out.
#include "core/fatal_error.h"
#include "core/game_random.h"
#include "effects/effect_definitions.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "gfx/gfx_device.h"
#include "platform/clock.h"
#include "platform/render/render_codes.h"

#include <cmath>
#include <new>

// Keeps a fixed set of puffs and reuses them. The constructor and a definition read end in
// LoadTexture, which sets the birth interval and marks the clock as not started. The first Update
// then spreads the birth times over the puffs, and later ones start, move, grow and fade them,
// with StartPuff placing each new puff on the emitter's path. BuildVertices turns the puffs into
// quads facing the camera, and Render draws these under the effect's world matrix, because puff
// positions are kept relative to it.
SmokeEffect::SmokeEffect(int particles, const Vector& position, const SmokeSettings* s, int blend,
                         const char* texture, int kind_code)
    : ParticleEffect(particles, position, blend, texture, kind_code), settings(s ? *s : SmokeSettings{}),
      creation_count(particles > 0 ? std::uint32_t(particles) : 0u)
{
    SmokeEffect::LoadTexture();
}

int SmokeEffect::LoadTexture()
{
    // A birth rate of 20 gives 0.05 seconds between puffs. Without one, energies of 20 to 30 spent
    // at 10 per second mean a life of 50 / 20 = 2.5 seconds, so 5 puffs come 0.5 seconds apart.
    if (settings.birth_rate != 0.0f) {
        emit_interval = 1.0f / settings.birth_rate;
    } else {
        // One mean lifetime spread over the puffs the effect was made with (an effect made without any
        // counts as one, so that a count read later still gets a finite schedule).
        const float mean_life = (settings.init_energy_max + settings.init_energy_min) / (settings.energy_speed * 2.0f);
        emit_interval = mean_life / float(creation_count > 0 ? creation_count : 1u);
    }
    // The mark for "no update yet": the next Update lays out the birth times afresh.
    last_time = -1.0;
    return ParticleEffect::LoadTexture();
}

// t is the time in seconds after the previous update at which the puff is born. The emitter's
// place at that time is its previous offset plus its velocity times t, so a fast emitter leaves a
// trail and not one clump per frame.
void SmokeEffect::StartPuff(Particle& puff, double t)
{
    puff.set_alive(true);
    if (last_time == -1.0)
        puff.start = transform.offset;
    else
        puff.start = previous_offset.Plus(emitter_velocity.Times(float(t)));
    // The energy sets the lifetime: a puff has faded out once its age reaches energy /
    // energy_speed.
    puff.energy = random_float(settings.init_energy_max - settings.init_energy_min) + settings.init_energy_min;
    puff.alpha = 1.0f;
    puff.colour = (std::uint32_t(round_to_int(puff.alpha)) << 24) | 0x00FFFFFFu;
    puff.initial_size = random_float(settings.init_size_max - settings.init_size_min) + settings.init_size_min;
    const float u1 = random_float(1.0f);
    const float u2 = random_float(1.0f);
    const float a = 2.0f * 3.14159265358979f * u1;
    // Taking the arc cosine of an even value in -1..1 spreads the directions evenly over the
    // sphere; an even angle would crowd them at the poles. The result is one unit of speed in a
    // random direction on top of the wind.
    const float b = std::acos(2.0f * u2 - 1.0f);
    puff.velocity = settings.wind_direction.Plus(Vector(std::sin(b) * std::cos(a), std::sin(b) * std::sin(a), std::cos(b)));
}

bool SmokeEffect::Update()
{
    const double now = double(platform_clock_ms()) * 0.001;
    live_count = 0;
    if (last_time == -1.0) {
        // Puffs started in this first update begin where the emitter is, not at its parent's origin.
        previous_offset = transform.offset;
        const std::size_t n = particles.size();
        for (std::size_t i = 0; i < n; ++i) {
            particles[i].birth_time = float(double(i) * double(emit_interval) + now);
            StartPuff(particles[i], 0.0);
            // Not alive but with the alpha of 1 from StartPuff means "waiting for its first
            // birth". A burnt-out puff is not alive either, but its alpha is 0 or less; the
            // restart test further down tells the two apart by this.
            particles[i].set_alive(false);
        }
        last_time = now;
    }
    const double dt = now - last_time;
    // Two updates in the same millisecond give a dt of 0, and the fixed factor avoids a division
    // by zero.
    const float inverse = dt == 0.0 ? 2000.0f : float(1.0 / dt);
    emitter_velocity = transform.offset.Minus(previous_offset).Times(inverse);
    float window;
    if (settings.birth_rate != 0.0f) {
        emit_interval = 1.0f / settings.birth_rate;
        // The time the whole set needs to be born once: 100 puffs at 20 per second give 5 seconds.
        // With always_alive, a puff older than this is started again even if it is still visible.
        window = float(creation_count) * emit_interval;
    } else {
        window = 256.0f / settings.energy_speed;
    }
    const float window_start = float(now - double(window));
    const float nowf = float(now);
    for (Particle& puff : particles) {
        if (double(puff.birth_time) > now) {
            // Puffs still waiting for their birth time count as live, otherwise the effect could
            // end before they appear.
            ++live_count;
            continue;
        }
        if (!(puff.birth_time > window_start && puff.alive())) {
            if (settings.always_alive) {
                // A random moment within the last step, so that puffs reborn in the same frame
                // differ in age and place.
                const float r = random_float(float(dt));
                puff.birth_time = float(last_time + double(r));
                StartPuff(puff, double(r));
            } else if (!puff.alive() && puff.alpha > 0.0f) {
                // The first birth of a waiting puff. Its birth time stays as scheduled; without
                // always_alive, a puff that has burnt out does not come through here again.
                StartPuff(puff, 0.0);
            }
        }
        const float age = nowf - puff.birth_time;
        puff.position = puff.start.Plus(puff.velocity.Times(age));
        puff.size = age * settings.scale_speed + puff.initial_size;
        // Energy 30 at a speed of 10 gives alpha 300 at birth, 100 after 2 seconds and 0 after 3.
        // Values above 255 are held when the vertices are built, so such a puff stays fully dense
        // at first.
        puff.alpha = (puff.energy - age * settings.energy_speed) * 10.0f;
        if (settings.alpha_jitter > 0.0f) puff.alpha += random_float(settings.alpha_jitter) - settings.alpha_jitter * 0.5f;
        if (puff.alpha > 0.0f) {
            puff.set_alive(true);
            ++live_count;
        } else {
            puff.set_alive(false);
        }
    }
    // Must come after the loop, since StartPuff works from the previous offset and time.
    previous_offset = transform.offset;
    last_time = now;
    return settings.always_alive || live_count > 0;
}

void SmokeEffect::BuildVertices()
{
    Matrix view;
    if (gfx_device) gfx_device->GetWVM(view);
    Vector offsets[4];
    // The corners come from the world and view matrices together, so the quads face the camera
    // even under a turned parent.
    CameraCorners(gfx_matrix_multiply(transform.world_matrix, view), offsets, nullptr);
    const std::size_t n = quads.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Quads and particles are matched by index, so there must be at least as many particles as
        // quads.
        const Particle& p = particles[i];
        ParticleQuad& q = quads[i];
        if (!place_particle_quad(q, p, offsets)) continue;
        // A dense new puff has an alpha above 255: the byte is held to 0..255 rather than wrapped.
        int a = round_to_int(p.alpha);
        a = a < 0 ? 0 : (a > 255 ? 255 : a);
        q.colour = (std::uint32_t(a) << 24) | (p.colour & 0x00FFFFFFu);
    }
}

void SmokeEffect::Render()
{
    EffectList* list = current_effect_list;
    // All checks come before the first push, so an early return cannot leave a matrix or state on
    // the stacks.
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

int SmokeEffect::ReadDefinition(const char* owner, const char* instance)
{
    // Reset before the lookup, so a missing section returns -1 with default settings in place.
    settings.SetDefaults();
    if (!EffectDefinitionStore::FindSection(owner, "Smoke", instance)) return -1;
    ClearParticles();
    ParticleEffect::ReadDefinition(owner, instance);
    using S = EffectDefinitionStore;
    EffectSection* section = S::FindSection(owner, "Smoke", instance);
    S::GetFloat(section, "EnergySpeed", settings.energy_speed);
    S::GetFloat(section, "ScaleSpeed", settings.scale_speed);
    S::GetVector(section, "WindDirection", settings.wind_direction);
    S::GetFloat(section, "WindDistortion", settings.wind_distortion);
    S::GetBool(section, "AlwaysAlive", settings.always_alive);
    S::GetFloat(section, "InitSizeMin", settings.init_size_min);
    S::GetFloat(section, "InitSizeMax", settings.init_size_max);
    S::GetFloat(section, "InitEnergyMin", settings.init_energy_min);
    S::GetFloat(section, "InitEnergyMax", settings.init_energy_max);
    S::GetFloat(section, "BirthRate", settings.birth_rate);
    // Comes last because the birth interval is worked out from the values just read. The puff
    // count it divides by is still the one given to the constructor.
    LoadTexture();
    return 0;
}

int SmokeEffect::WriteDefinition(const char* owner, const char* instance)
{
    using S = EffectDefinitionStore;
    // Must precede the lookup below. alpha_jitter is not among the keys, neither here nor in
    // ReadDefinition, so it does not survive a write and read.
    S::AddSection(owner, "Smoke", instance);
    ParticleEffect::WriteDefinition(owner, instance);
    EffectSection* section = S::FindSection(owner, "Smoke", instance);
    S::SetFloat(section, "EnergySpeed", settings.energy_speed);
    S::SetFloat(section, "ScaleSpeed", settings.scale_speed);
    S::SetVector(section, "WindDirection", settings.wind_direction);
    S::SetFloat(section, "WindDistortion", settings.wind_distortion);
    S::SetBool(section, "AlwaysAlive", settings.always_alive);
    S::SetFloat(section, "InitSizeMin", settings.init_size_min);
    S::SetFloat(section, "InitSizeMax", settings.init_size_max);
    S::SetFloat(section, "InitEnergyMin", settings.init_energy_min);
    S::SetFloat(section, "InitEnergyMax", settings.init_energy_max);
    S::SetFloat(section, "BirthRate", settings.birth_rate);
    return 0;
}

// ---- The helpers of the game's creators ----

ParticleEffect* smoke_effect_create(const Vector& position, const char* texture)
{
    // One puff with the default settings. The effect is not put on any list here; that is left to
    // the caller.
    return ORVAX_CHECK_ALLOC(new (std::nothrow) SmokeEffect(1, position, nullptr, 0, texture, 2));
}

void smoke_effect_set_extra(ParticleEffect* effect, float value)
{
    // The cast gives null for a null effect or one of another kind, and the call then does
    // nothing. A value of 20 makes the alpha flicker by up to 10 either way in each update.
    if (auto* smoke = dynamic_cast<SmokeEffect*>(effect)) smoke->settings.alpha_jitter = value;
}
