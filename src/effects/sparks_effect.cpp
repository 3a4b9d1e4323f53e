// Sparks: thrown from an emitter that may move with its parent, pulled by gravity, fading with age, with
// an optional flare at the emitter.
#include "core/game_random.h"
#include "effects/effect_definitions.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "effects/quad_chunks.h"
#include "gfx/gfx_device.h"
#include "platform/clock.h"
#include "platform/render/render_codes.h"

#include <cmath>
#include <type_traits>

namespace {

// Gives a lifetime of 256 / 100 = 2.56 seconds.
constexpr float kDefaultDecaySpeed = 100.0f;

// The key is a spark's alpha. The ramp must be ordered from the highest key to the lowest, since
// ramp_colour stops at the first key below the alpha.
struct RampEntry {
    float key;
    float channel[4]; // red, green, blue, alpha
};
// White, yellow, red and blue as a spark cools (by its alpha), then nothing.
constexpr RampEntry spark_colour_ramp[5] = {
    {255.0f, {255.0f, 255.0f, 255.0f, 255.0f}},
    {192.0f, {255.0f, 255.0f, 0.0f, 255.0f}},
    {128.0f, {255.0f, 0.0f, 0.0f, 255.0f}},
    {64.0f, {0.0f, 0.0f, 255.0f, 255.0f}},
    {0.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
};

// Each channel is cut to its low byte, not clamped: 256 would come out as 0.
std::uint32_t argb(int a, int r, int g, int b)
{
    return (std::uint32_t(a & 0xff) << 24) | (std::uint32_t(r & 0xff) << 16) | (std::uint32_t(g & 0xff) << 8) |
           std::uint32_t(b & 0xff);
}

// Finds the two entries around the alpha and blends them. Alpha 144 lies between the keys 192 and
// 128, so f is 16 / 64 = 0.25 and the green channel is 0.25 * 255, about 64: an orange on the way
// from yellow to red.
std::uint32_t ramp_colour(float alpha)
{
    if (alpha == 0.0f) return 0;
    int j = 0;
    while (j < 5 && !(spark_colour_ramp[j].key < alpha)) ++j;
    // j is 0 for an alpha above 255 and 5 for one below 0; both take the end entry, as there is no
    // pair to blend.
    if (j == 0 || j == 5) {
        const float* c = spark_colour_ramp[j == 0 ? 0 : 4].channel;
        return argb(round_to_int(c[3]), round_to_int(c[0]), round_to_int(c[1]), round_to_int(c[2]));
    }
    // lo is the entry with the lower index and so the higher key; f is 1 at its key and 0 at that
    // of hi.
    const RampEntry& lo = spark_colour_ramp[j - 1];
    const RampEntry& hi = spark_colour_ramp[j];
    const float f = (alpha - hi.key) / (lo.key - hi.key);
    int c[4];
    for (int i = 0; i < 4; ++i) c[i] = round_to_int(lo.channel[i] * f + (1.0f - f) * hi.channel[i]);
    return argb(c[3], c[0], c[1], c[2]);
}

// The colour a spark's quad is drawn with: 0 (not drawn) for a dead spark, else the ramp colour of its
// alpha or its own colour under its alpha rounded into the top byte.
template <bool Colorify>
std::uint32_t spark_quad_colour(const Particle& p)
{
    if (!p.alive()) return 0;
    if constexpr (Colorify) return ramp_colour(p.alpha);
    return (std::uint32_t(round_to_int(p.alpha)) << 24) | (p.colour & 0x00FFFFFFu);
}

// The sparks' quads as a source of the chunked draw, placed from the particles as they are written
// (the same arithmetic as place_particle_quad).
template <bool Colorify>
struct SparkQuads {
    // Borrowed, not copied: the particle array must stay in place until the draw is done.
    const Particle* sparks;
#if defined(__SSE2__)
    __m128 offsets[4];
#else
    // Also borrowed here, while the SSE2 build copies the corners into registers' form in the
    // constructor.
    const Vector* offsets;
#endif

    SparkQuads(const Particle* p, const Vector corner_offsets[4]) : sparks(p)
    {
#if defined(__SSE2__)
        for (int k = 0; k < 4; ++k)
            offsets[k] = _mm_set_ps(0.0f, corner_offsets[k].z, corner_offsets[k].y, corner_offsets[k].x);
#else
        offsets = corner_offsets;
#endif
    }
    // The draw asks for the colour first and hands it back to write, so the ramp is not worked out
    // twice for a spark.
    std::uint32_t colour(std::size_t i) const { return spark_quad_colour<Colorify>(sparks[i]); }
    void write(std::size_t i, std::uint32_t colour, EffectVertex* v) const
    {
        const Particle& p = sparks[i];
#if defined(__SSE2__)
        // The position's three words and the velocity's x after them; that fourth lane is dropped.
        const __m128 at = _mm_loadu_ps(&p.position.x);
        const __m128 size = _mm_set1_ps(p.size);
        // The colour goes into the highest lane, the one after x, y and z.
        const __m128i top = _mm_set_epi32(int(colour), 0, 0, 0);
        for (int k = 0; k < 4; ++k)
            store_quad_vertex(v[k], _mm_castps_si128(_mm_add_ps(at, _mm_mul_ps(offsets[k], size))), top, k);
#else
        for (int k = 0; k < 4; ++k)
            v[k] = {p.position.x + offsets[k].x * p.size, p.position.y + offsets[k].y * p.size,
                    p.position.z + offsets[k].z * p.size, colour, kQuadCornerUv[k][0], kQuadCornerUv[k][1]};
#endif
    }
};

// v turned about the unit axis by the angle (Rodrigues' rotation).
Vector rotated(const Vector& v, const Vector& axis, float degrees)
{
    const float a = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    // The cross product carries the part that swings round the axis, the dot product the part
    // along it. A vector parallel to the axis comes out unchanged, as its factors c and 1 - c add
    // up to 1. This holds only for an axis of length 1.
    const Vector cross = axis.Cross(v);
    const float dot = axis.Dot(v);
    return Vector(v.x * c + cross.x * s + axis.x * dot * (1.0f - c), v.y * c + cross.y * s + axis.y * dot * (1.0f - c),
                  v.z * c + cross.z * s + axis.z * dot * (1.0f - c));
}

} // namespace

// The direction is kept across the reset, and ReadDefinition relies on it, as the definition has
// no key for it.
void SparksSettings::SetDefaults()
{
    const Vector keep = direction;
    *this = SparksSettings{};
    direction = keep;
}

// Sparks keep no quads: the draw places them.
SparksEffect::SparksEffect(int particles, const Vector& position, const SparksSettings* s, int blend,
                           const char* texture, int kind_code)
    : ParticleEffect(particles, position, blend, texture, kind_code, false), settings(s ? *s : SparksSettings{})
{
    SparksEffect::LoadTexture();
}

// Update lowers the alpha from 255 by the decay speed each second, so a spark reaches 0 just
// before this time: at 100 per second after 2.55 of the 2.56 seconds.
float SparksEffect::Lifetime() const
{
    // A decay speed of 0 or below would make the lifetime endless or negative: it reads as the default.
    const float decay = settings.decay_speed > 0.0f ? settings.decay_speed : kDefaultDecaySpeed;
    return 256.0f / decay;
}

int SparksEffect::LoadTexture()
{
    // The seconds between two births. Without a birth rate the sparks are spread evenly over one
    // lifetime, so that the stream has no gaps: 100 sparks living 2.56 seconds are born 0.0256
    // seconds apart.
    if (settings.birth_rate != 0.0f)
        emit_interval = 1.0f / settings.birth_rate;
    else
        emit_interval = particles.empty() ? 0.0f : Lifetime() / float(particles.size());
    // -1 marks an effect that has not been updated; the next Update then schedules all births
    // anew.
    last_time = -1.0f;
    static const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int k = 0; k < 4; ++k) {
        flare_vertices[k].u = uv[k][0];
        flare_vertices[k].v = uv[k][1];
    }
    // The old id is simply overwritten, so a flare loaded before must be released first, as
    // ReadDefinition does.
    flare_texture_id = -1;
    quads_placed = false;
    if (!settings.flare_texture.empty() && gfx_device)
        flare_texture_id = gfx_device->LoadTexture(settings.flare_texture.c_str(), 0, 0, 0, 0);
    return ParticleEffect::LoadTexture();
}

// Gives a spark its start, velocity and size. t is the time in seconds after the previous update
// at which it is born; the start is placed that far along the emitter's path, so a fast emitter
// leaves an even trail and not clumps. The spark stays dead until Update has worked out its
// position.
void SparksEffect::StartSpark(Particle& spark, double t)
{
    spark.set_alive(false);
    if (last_time == -1.0f)
        spark.start = transform.offset;
    else
        spark.start = previous_offset.Plus(emitter_velocity.Times(float(t)));
    // Between 200 and 255. Update replaces this alpha by one that follows the age, before the
    // spark is drawn.
    spark.alpha = random_float(55.0f) + 200.0f;
    spark.colour = (std::uint32_t(round_to_int(spark.alpha)) << 24) | 0x00FFFFFFu;
    Vector d;
    random_direction(d);
    spark.velocity = d.Times(settings.speed);
    spark.size = settings.size;
    // The aimed velocity replaces the random one: the direction at full speed plus a random push
    // of the length of variation.
    if (settings.use_direction) {
        Vector r;
        random_direction(r);
        spark.velocity = settings.direction.Times(settings.speed).Plus(r.Times(settings.variation));
    }
}

bool SparksEffect::Update()
{
    const float now = float(platform_clock_ms()) * 0.001f;
    live_count = 0;
    if (last_time == -1.0f) {
        // Sparks born at this first update start where the emitter is now, not at its parent's origin.
        previous_offset = transform.offset;
        const std::size_t n = particles.size();
        for (std::size_t i = 0; i < n; ++i) {
            // The first spark is born at once, the fourth three intervals later.
            particles[i].birth_time = now + float(i) * emit_interval;
            StartSpark(particles[i], 0.0);
            particles[i].set_alive(false);
        }
        // Set only after the loop: StartSpark takes the emitter's present place as the start while
        // last_time is still -1.
        last_time = now;
    }
    const float dt = now - last_time;
    // Two updates within the same millisecond give a dt of 0; the factor 1000 then treats the step
    // as one millisecond long.
    emitter_velocity = transform.offset.Minus(previous_offset).Times(dt != 0.0f ? 1.0f / dt : 1000.0f);
    const float lifetime = Lifetime();
    // Going back through the lifetime gives the decay speed with the default already put in for a
    // value of 0 or below.
    const float decay = 256.0f / lifetime;
    const float cutoff = now - lifetime;
    // Counted and read through locals: the particles' float and flag stores could otherwise alias the
    // members, which would be loaded again for every spark.
    const bool always_alive = settings.always_alive;
    const float gravity_step = dt * settings.gravity;
    const float turbulence = settings.turbulence;
    const float alpha_flicker = settings.alpha_flicker;
    // One loop for sparks that turn or flicker (with their draws) and one for those that do neither, so
    // that the common one keeps a spark's state in registers; the live count comes back.
    const auto run = [&](auto jitter) {
        int live = 0;
        for (Particle& spark : particles) {
            if (spark.birth_time > now) continue;
            // The spark's time is over. It either stays dead or is reborn at a random moment since
            // the last update. With a dt of 0.02 and r of 0.005 it starts 5 ms along the emitter's
            // path and is already 15 ms old below.
            if (spark.birth_time <= cutoff) {
                if (!always_alive) {
                    spark.set_alive(false);
                    continue;
                }
                const float r = random_float(dt);
                spark.birth_time = last_time + r;
                // The birth time must be set to match r, since the age below is measured from it.
                StartSpark(spark, r);
            } else if (!spark.alive()) {
                // A spark whose scheduled birth has just come: it starts from the emitter's place
                // at the previous update.
                StartSpark(spark, 0.0);
            }
            const float age = now - spark.birth_time;
            // The position is worked out from the start each time, not stepped, so a velocity
            // changed by gravity or turbulence moves the whole path flown so far.
            spark.position = spark.start.Plus(spark.velocity.Times(age));
            spark.velocity.y += gravity_step;
            float alpha = 255.0f - age * decay;
            if constexpr (decltype(jitter)::value) {
                if (turbulence > 0.0f) {
                    Vector axis;
                    axis.x = random_float(2.0f) - 1.0f;
                    axis.y = random_float(2.0f) - 1.0f;
                    axis.z = random_float(2.0f) - 1.0f;
                    // rotated needs an axis of length 1.
                    axis.Normalize();
                    // At most turbulence degrees in each update, so the effect grows with the
                    // frame rate.
                    const float angle = random_float(turbulence);
                    spark.velocity = rotated(spark.velocity, axis, angle);
                }
                // The flicker does not add up, as the alpha is taken from the age again at each
                // update.
                if (alpha_flicker > 0.0f) alpha -= random_float(alpha_flicker);
            }
            spark.alpha = alpha;
            // A spark without size counts as dead, so it neither is drawn nor keeps the effect
            // alive.
            if (alpha <= 0.0f || spark.size <= 0.0f) {
                spark.set_alive(false);
            } else {
                spark.set_alive(true);
                ++live;
            }
        }
        return live;
    };
    const int live = turbulence > 0.0f || alpha_flicker > 0.0f ? run(std::true_type{}) : run(std::false_type{});
    live_count = live;
    // Both values must change only after the loop, because StartSpark and the rebirth work from
    // the previous ones.
    previous_offset = transform.offset;
    last_time = now;
    // Sparks still waiting for their birth do not count: if the births lie further apart than a
    // lifetime, the effect can end between two of them.
    return settings.always_alive || live_count > 0;
}

void SparksEffect::BuildVertices()
{
    Matrix view;
    if (gfx_device) gfx_device->GetWVM(view);
    // The same four corner offsets serve every spark and the flare; each only scales them by its
    // own size.
    Vector* offsets = quad_offsets;
    Vector camera;
    CameraCorners(gfx_matrix_multiply(transform.world_matrix, view), offsets, &camera);
    quads_placed = true;
    if (flare_texture_id < 0) return;
    Vector d = settings.direction;
    d.Normalize();
    Vector e = camera;
    e.Normalize();
    // The cosine of the angle between the camera's direction and the throwing direction: 1 when
    // they agree, negative when they point apart.
    const float facing = e.Dot(d);
    if (settings.fade_flare) {
        // The flare follows the angle directly: a cosine of 0.5 gives an alpha of 127.5, and from
        // behind it is invisible.
        flare_alpha = facing < 0.0f ? 0.0f : 255.0f * facing;
    } else {
        // Otherwise the flare switches on or off with a short fade of one alpha step per
        // millisecond, about a quarter of a second for the full range. It depends on the
        // flare_alpha left by the previous call.
        const float step = (gfx_device ? gfx_device->frame_seconds : 0.0f) * 1000.0f;
        flare_alpha += facing > 0.0f ? step : -step;
        flare_alpha = std::fmin(255.0f, std::fmax(0.0f, flare_alpha));
    }
    const float s = settings.flare_size * settings.size;
    const std::uint32_t colour = (std::uint32_t(round_to_int(flare_alpha)) << 24) | 0x00FFFFFFu;
    for (int k = 0; k < 4; ++k) {
        const Vector at = offsets[k].Times(s).Plus(transform.offset);
        flare_vertices[k].x = at.x;
        flare_vertices[k].y = at.y;
        flare_vertices[k].z = at.z;
        flare_vertices[k].colour = colour;
    }
}

void SparksEffect::Render()
{
    EffectList* list = current_effect_list;
    // The checks come before the first push, so an early return leaves the matrix and state stacks
    // balanced.
    if (!list || !gfx_device || !gfx_device->IsDirect3D() || !gfx_device->render()) return;
    GfxDevice& g = *gfx_device;
    g.PushMWM();
    // The spark and flare positions are relative to the effect's transform, and this matrix
    // carries them into the world.
    g.SetMWM(transform.world_matrix);
    effect_push_draw_states();
    // Before the first BuildVertices there are no corner offsets, so no sparks are drawn.
    if (BeginQuadDraw(*list) && quads_placed) {
        if (settings.colorify)
            draw_quad_chunks(*list, particles.size(), SparkQuads<true>(particles.data(), quad_offsets));
        else
            draw_quad_chunks(*list, particles.size(), SparkQuads<false>(particles.data(), quad_offsets));
    }
    if (flare_texture_id >= 0) {
        // The clamp request is kept as the device layer takes it: it changes nothing.
        g.SetSamplerState(0, kSampAddressU, kAddressClamp);
        g.SetSamplerState(0, kSampAddressV, kAddressClamp);
        // The flare passes the depth test everywhere, so nearer objects do not cover it.
        g.SetState(kStateZFunc, kCmpAlways);
        g.FlushStates();
        g.SetTexture(flare_texture_id, 0);
        g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg2);
        static const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        g.DrawIndexedPrimitiveUP(flare_vertices, 1, 4, indices, 2, kPrimTriangleList);
        g.SetSamplerState(0, kSampAddressU, kAddressWrap);
        g.SetSamplerState(0, kSampAddressV, kAddressWrap);
    }
    // Undoes the alpha operation chosen for the flare; it also runs when there is none.
    g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    g.PopMWM();
    effect_pop_draw_states();
}

// Works out one spark's quad on request, since none are stored. It uses the offsets of the last
// BuildVertices and gives a default quad before the first. The index is not checked.
ParticleQuad SparksEffect::QuadOf(std::size_t i) const
{
    ParticleQuad q;
    if (quads_placed && place_particle_quad(q, particles[i], quad_offsets))
        q.colour = settings.colorify ? spark_quad_colour<true>(particles[i]) : spark_quad_colour<false>(particles[i]);
    return q;
}

int SparksEffect::ReadDefinition(const char* owner, const char* instance)
{
    // Reset before the lookup: a missing section returns -1 with default settings, but the sparks
    // and the flare texture stay.
    settings.SetDefaults();
    EffectSection* section = EffectDefinitionStore::FindSection(owner, "Sparks", instance);
    if (!section) return -1;
    // Must come before LoadTexture, which sets the id to -1 without releasing it.
    if (flare_texture_id >= 0) {
        if (gfx_device) gfx_device->ReleaseTexture(flare_texture_id);
        flare_texture_id = -1;
    }
    ClearParticles();
    ParticleEffect::ReadDefinition(owner, instance);
    using S = EffectDefinitionStore;
    S::GetBool(section = S::FindSection(owner, "Sparks", instance), "Stretch", settings.stretch);
    S::GetBool(section, "UseDirection", settings.use_direction);
    S::GetBool(section, "AlwaysAlive", settings.always_alive);
    S::GetBool(section, "Colorify", settings.colorify);
    S::GetBool(section, "FadeFlare", settings.fade_flare);
    S::GetFloat(section, "Speed", settings.speed);
    S::GetFloat(section, "Size", settings.size);
    S::GetFloat(section, "Variation", settings.variation);
    S::GetFloat(section, "Gravity", settings.gravity);
    S::GetFloat(section, "BirthRate", settings.birth_rate);
    S::GetFloat(section, "DecaySpeed", settings.decay_speed);
    S::GetFloat(section, "FlareSize", settings.flare_size);
    // A missing name comes back as null, which a string cannot be assigned from; it is read as no
    // flare.
    const char* flare = S::GetString(section, "FlareTexture");
    settings.flare_texture = flare ? flare : "";
    // Has to follow the reads, as the birth interval and the flare texture come from the new
    // settings.
    LoadTexture();
    return 0;
}

// Uses the same keys as ReadDefinition. The decay speed is written as it was set, not as the
// default that Lifetime may use in its place. Direction, turbulence and alpha_flicker are not
// stored.
int SparksEffect::WriteDefinition(const char* owner, const char* instance)
{
    using S = EffectDefinitionStore;
    S::AddSection(owner, "Sparks", instance);
    ParticleEffect::WriteDefinition(owner, instance);
    EffectSection* section = S::FindSection(owner, "Sparks", instance);
    S::SetBool(section, "Stretch", settings.stretch);
    S::SetFloat(section, "Speed", settings.speed);
    S::SetFloat(section, "Size", settings.size);
    S::SetBool(section, "UseDirection", settings.use_direction);
    S::SetBool(section, "AlwaysAlive", settings.always_alive);
    S::SetFloat(section, "Variation", settings.variation);
    S::SetFloat(section, "Gravity", settings.gravity);
    S::SetFloat(section, "BirthRate", settings.birth_rate);
    S::SetFloat(section, "DecaySpeed", settings.decay_speed);
    S::SetBool(section, "Colorify", settings.colorify);
    S::SetString(section, "FlareTexture", settings.flare_texture.c_str());
    S::SetBool(section, "FadeFlare", settings.fade_flare);
    S::SetFloat(section, "FlareSize", settings.flare_size);
    return 0;
}
