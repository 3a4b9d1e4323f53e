// Blood: drops sprayed on a schedule that fly on paths bent by gravity and leave a splat where they reach
// the ground plane; the splats fade with age and expire.
#include "effects/extra_particle_kinds.h"

#include "core/fatal_error.h"
#include "core/game_random.h"
#include "effects/effect_definitions.h"
#include "effects/effect_list.h"
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "platform/clock.h"
#include "platform/render/render_codes.h"

#include <algorithm>
#include <bit>
#include <new>

namespace {

// A splat effect the blood lets go names this slot as its holder (it stays null).
BloodSplatEffect* released_splats = nullptr;

// The platform clock's milliseconds as float seconds. Birth times and ages in this file are all
// taken from it, so they can be subtracted from one another directly.
float clock_seconds()
{
    return float(platform_clock_ms()) * 0.001f;
}

// The alpha in the top byte over white, held to 0..255.
std::uint32_t splat_colour(float alpha)
{
    // The lower bound matters: Update lets a splat's alpha run below zero when its life outlasts
    // its fade. With a fade speed of 100 and an age of 3 s the alpha is -45, which would spill
    // into a wrong top byte if it were not held to 0.
    const int a = std::clamp(round_to_int(alpha), 0, 255);
    return (std::uint32_t(a) << 24) | 0x00FFFFFFu;
}

} // namespace

// ---- The splats ----

BloodSplatEffect::BloodSplatEffect(int, const BloodSplatSettings* s, const char* texture, int kind_code)
    : ParticleEffect(0, Vector(0.0f, 0.0f, 0.0f), 1, texture, kind_code), settings(s ? *s : BloodSplatSettings{})
{
    // The effect begins without records. AddSplat makes them as drops land, so the array grows
    // only to the number of splats that overlap in time.
    live_count = 0;
    particles.clear();
    quads.clear();
    ParticleEffect::LoadTexture();
}

// A record comes out not alive and with birth time 0; the caller stamps the birth time and sets x
// and z. The y of 0 is left as it is, which puts every splat on the ground plane.
void BloodSplatEffect::InitParticle(Particle& p)
{
    p.set_alive(false);
    p.birth_time = 0.0f;
    p.colour = 0xFFFFFFFFu;
    p.alpha = 255.0f;
    p.position = Vector(0.0f, 0.0f, 0.0f);
    p.size = settings.splat_size;
}

// The caller must set birth_time before it asks for another splat, since a record left at 0 can
// count as expired and be handed out twice. The reference holds only until the next call, because
// growing the array may move the records.
Particle& BloodSplatEffect::AddSplat(float now)
{
    // An expired record is used again before the array grows.
    for (Particle& p : particles) {
        // The strict comparison mirrors the <= in Update: a record that Update still counts as
        // live is not taken over.
        if (now - p.birth_time > settings.splat_life_time) {
            p = Particle{};
            InitParticle(p);
            return p;
        }
    }
    Particle& p = particles.emplace_back();
    InitParticle(p);
    return p;
}

// Returns whether the effect is to go on. Without finish_when_empty it goes on even with no splat
// left, waiting for more drops; once ReleaseSplats has set the flag, it ends with the last splat.
bool BloodSplatEffect::Update()
{
    const float now = clock_seconds();
    live_count = 0;
    for (Particle& p : particles) {
        const float age = now - p.birth_time;
        if (age <= settings.splat_life_time) {
            p.set_alive(true);
            // Alpha falls in a straight line from 255: with a fade speed of 50, a splat 2 s old
            // has 155.
            p.alpha = 255.0f - age * settings.splat_fade_speed;
            if (p.alpha == 0.0f) p.set_alive(false);
            // The count goes by age, not by alpha, so a splat that has faded out still keeps the
            // effect going until its life time is over.
            ++live_count;
        } else {
            p.set_alive(false);
        }
    }
    return !finish_when_empty || live_count > 0;
}

// Quads run parallel to the records, index for index. The quad of a record that is not alive keeps
// its old corners, so a reader must check the record first.
void BloodSplatEffect::BuildVertices()
{
    if (quads.size() != particles.size()) quads.resize(particles.size());
    // The corners have no y part, so the square lies flat on the ground. They are one unit from
    // the middle on each axis, which makes the splat's size half its side: size 2 covers 4 by 4
    // units.
    static const Vector corners[4] = {Vector(-1.0f, 0.0f, 1.0f), Vector(-1.0f, 0.0f, -1.0f), Vector(1.0f, 0.0f, -1.0f),
                                      Vector(1.0f, 0.0f, 1.0f)};
    for (std::size_t i = 0; i < particles.size(); ++i) {
        const Particle& p = particles[i];
        if (!p.alive()) continue;
        ParticleQuad& q = quads[i];
        for (int k = 0; k < 4; ++k) q.corners[k] = p.position.Plus(corners[k].Times(p.size));
        q.colour = splat_colour(p.alpha);
    }
}

// ---- The drops ----

void BloodSettings::SetDefaults()
{
    // Only the direction outlives the reset; the other settings return to their initial values.
    const Vector keep = direction;
    *this = BloodSettings{};
    direction = keep;
}

BloodEffect::BloodEffect(int count, const Vector& position, const BloodSettings* s, int blend, const char* texture,
                         int kind_code)
    : ParticleEffect(count, position, blend, texture, kind_code), settings(s ? *s : BloodSettings{}),
      drop_count(count > 0 ? std::uint32_t(count) : 0u)
{
    // LoadTexture reads both settings and drop_count, so it can run only after the initialisers
    // above. It also creates the splat effect, so a new blood effect has one from the start.
    BloodEffect::LoadTexture();
}

BloodEffect::~BloodEffect()
{
    // The splat effect has this object's pointer as its holder and may outlive the blood, so it
    // must be given another holder before this object's memory goes.
    BloodEffect::ClearParticles();
}

// The splat effect is not deleted here. It stays in the effect list, fades out what it has and
// then ends through its own Update. A second call finds the null pointer and does nothing.
void BloodEffect::ReleaseSplats()
{
    if (!splat_effect) return;
    splat_effect->finish_when_empty = true;
    splat_effect->SetHolder(released_splats);
    splat_effect = nullptr;
}

int BloodEffect::LoadTexture()
{
    // A splat effect made before finishes when its splats have gone, instead of living on.
    ReleaseSplats();
    splat_effect = ORVAX_CHECK_ALLOC(new (std::nothrow) BloodSplatEffect(
        int(drop_count), &settings.splat_settings, settings.splat_texture.c_str(), 15));
    splat_effect->SetHolder(splat_effect);
    effect_list.Add(splat_effect);
    // No rate: every drop leaves at once.
    emit_interval = settings.birth_rate != 0.0f ? 1.0f / settings.birth_rate : 0.0f;
    // The value -1 tells the next Update that the drops have no birth times yet.
    last_time = -1.0f;
    quads.clear();
    return ParticleEffect::LoadTexture();
}

// Afterwards drops can still land but leave no mark, until LoadTexture makes a new splat effect.
void BloodEffect::ClearParticles()
{
    ReleaseSplats();
    ParticleEffect::ClearParticles();
}

// Launches a drop, for its first flight and after each landing. The start point is stored apart
// from the position because Update works out each position from the start and the age, not from
// the frame before.
void BloodEffect::InitParticle(Particle& p)
{
    p.set_alive(false);
    p.position = p.start = transform.world_position;
    p.alpha = random_float(55.0f) + 200.0f;
    p.colour = (std::uint32_t(round_to_int(p.alpha)) << 24) | 0x00FFFFFFu;
    p.size = settings.size;
    if (settings.use_direction) {
        Matrix rotation = transform.world_matrix;
        // The direction is not a point, so the effect's place must not be added to it; only the
        // turn of the world matrix may act on it.
        rotation.ClearTranslation();
        const Vector aim = settings.direction.TransformedBy(rotation).Times(settings.speed);
        Vector d;
        random_direction(d);
        // Variation is the length of a random push added to the aimed velocity. At 0 the drops all
        // leave along the same line.
        p.velocity = aim.Plus(d.Times(settings.variation));
    } else {
        Vector d;
        random_direction(d);
        p.velocity = d.Times(settings.speed);
    }
    NullMessageSink::LogFormat("pos: %f,%f,%f", double(p.start.x), double(p.start.y), double(p.start.z));
}

// Moves the drops, launches those that are due and turns landings into splats. Returns whether any
// drop is in the air after this step.
bool BloodEffect::Update()
{
    const float now = clock_seconds();
    live_count = 0;
    if (last_time == -1.0f) {
        for (std::size_t i = 0; i < particles.size(); ++i) {
            // Births are spread by index: with an interval of 0.1 s, drop 3 leaves 0.3 s after
            // drop 0. With an interval of 0 they share the same moment.
            particles[i].birth_time = float(i) * emit_interval + now;
            particles[i].set_alive(false);
        }
    }
    last_time = now;
    for (Particle& p : particles) {
        if (p.birth_time > now) {
            p.set_alive(false);
            continue;
        }
        // Reached by a drop whose turn has come and by one that landed in the last update. Its
        // birth moves to now, so the flight starts at age 0, and the schedule spaces only the
        // first launches.
        if (!p.alive()) {
            InitParticle(p);
            p.birth_time = now;
        }
        p.set_alive(true);
        const float age = now - p.birth_time;
        Vector v = p.velocity;
        // Gravity is added to a copy, as the stored launch velocity is needed again next frame.
        // The height is start + (v + age * gravity) * age, so a negative gravity pulls down. From
        // height 0 with v 10 and gravity -5, a drop is at 5 after 1 s and back at 0 after 2 s,
        // where it lands.
        v.y += age * settings.gravity;
        p.position = p.start.Plus(v.Times(age));
        if (p.position.y > 0.0f) {
            ++live_count;
            continue;
        }
        // On the ground: a splat where it landed, and the drop starts again next time.
        p.set_alive(false);
        if (splat_effect) {
            // The splat's y is not copied from the drop, which may already be below the plane; it
            // keeps the 0 from its InitParticle.
            Particle& splat = splat_effect->AddSplat(now);
            splat.birth_time = now;
            splat.position.x = p.position.x;
            splat.position.z = p.position.z;
        }
    }
    return live_count > 0;
}

void BloodEffect::Render()
{
    if (!gfx_device || !gfx_device->IsDirect3D() || !gfx_device->render()) return;
    // The drops are in world space.
    const Matrix kept = transform.world_matrix;
    // InitParticle took the world position as the start, so the effect's own matrix would move the
    // drops a second time. It is put back after drawing because InitParticle turns the aim with
    // it.
    transform.world_matrix.SetIdentity();
    // Render states are 32-bit integers, and the point size is passed as the bit pattern of the
    // float, not as a converted number.
    gfx_device->render()->SetRenderState(kRsPointSize, std::bit_cast<std::uint32_t>(settings.size));
    DrawPointSprites();
    transform.world_matrix = kept;
}

int BloodEffect::ReadDefinition(const char* owner, const char* instance)
{
    using S = EffectDefinitionStore;
    // The reset comes before the search, so a missing section returns -1 with the settings already
    // at their defaults, apart from the direction.
    settings.SetDefaults();
    if (!S::FindSection(owner, "Blood", instance)) return -1;
    ClearParticles();
    ParticleEffect::ReadDefinition(owner, instance);
    EffectSection* section = S::FindSection(owner, "Blood", instance);
    BloodSettings& s = settings;
    S::GetFloat(section, "BirthRate", s.birth_rate);
    S::GetBool(section, "UseDirection", s.use_direction);
    S::GetVector(section, "Direction", s.direction);
    S::GetFloat(section, "Gravity", s.gravity);
    S::GetFloat(section, "Size", s.size);
    S::GetFloat(section, "Speed", s.speed);
    const char* splat = S::GetString(section, "SplatTexture");
    // A null result must not reach the string's assignment, which needs a valid pointer.
    s.splat_texture = splat ? splat : "";
    S::GetFloat(section, "Variation", s.variation);
    // The emission interval and the splat effect are derived from the settings, so they are made
    // again once all values are read.
    LoadTexture();
    return 0;
}

int BloodEffect::WriteDefinition(const char* owner, const char* instance)
{
    using S = EffectDefinitionStore;
    // The section must exist before the FindSection below can return it. The key names must stay
    // the same as in ReadDefinition, or a saved value will not be read back.
    S::AddSection(owner, "Blood", instance);
    ParticleEffect::WriteDefinition(owner, instance);
    EffectSection* section = S::FindSection(owner, "Blood", instance);
    const BloodSettings& s = settings;
    S::SetFloat(section, "BirthRate", s.birth_rate);
    S::SetBool(section, "UseDirection", s.use_direction);
    S::SetVector(section, "Direction", s.direction);
    S::SetFloat(section, "Gravity", s.gravity);
    S::SetFloat(section, "Size", s.size);
    S::SetFloat(section, "Speed", s.speed);
    S::SetString(section, "SplatTexture", s.splat_texture.c_str());
    S::SetFloat(section, "Variation", s.variation);
    return 0;
}
