// The spark ring: emitters of sparks spread on a circle that turns about its centre and moves along an
// axis, each throwing its sparks along the circle. The emitters live in the effect list; the ring keeps
// them alive and moves them while it lives.
#include "effects/extra_particle_kinds.h"

#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "effects/effect_definitions.h"
#include "effects/effect_list.h"
#include "platform/clock.h"

#include <cmath>
#include <new>

namespace {

// An emitter the ring lets go names this slot as its holder: the slot stays null, so the emitter's
// deletion later writes nowhere.
SparksEffect* released_emitter = nullptr;

constexpr float kTwoPi = 6.2831855f;

} // namespace

// The assignment below resets the whole struct, so the three axes are copied out first and put
// back after it; the caller's axes survive a reset.
void SparkRingSettings::SetDefaults()
{
    const Vector a0 = axis0, a1 = axis1, m = move_axis;
    *this = SparkRingSettings{};
    axis0 = a0;
    axis1 = a1;
    move_axis = m;
}

// The base gets a particle count of 0 because the ring holds no sparks itself. The count asked for
// is kept in particle_total, with a negative one read as 0, and LoadTexture shares it among the
// emitters. A null settings pointer gives the defaults.
SparkRingEffect::SparkRingEffect(int count, const Vector& position, const SparkRingSettings* s, int blend,
                                 const char* texture, int kind_code)
    : ParticleEffect(0, position, blend, texture, kind_code), settings(s ? *s : SparkRingSettings{}),
      particle_total(count > 0 ? count : 0)
{
    SparkRingEffect::LoadTexture();
}

SparkRingEffect::~SparkRingEffect()
{
    // The emitters hold references to slots inside spark_systems, so they must be released before
    // that vector is destroyed with the ring.
    SparkRingEffect::ClearParticles();
}

// With always_alive off, an emitter's own Update returns false once its last spark is dead, so the
// sparks in flight still fade out. The holder has to be changed before the vector is cleared, as
// it refers to a slot in it. A null slot is an emitter that was deleted earlier.
void SparkRingEffect::ReleaseSystems()
{
    for (SparksEffect* e : spark_systems) {
        if (!e) continue;
        e->settings.always_alive = false;
        e->SetHolder(released_emitter);
    }
    spark_systems.clear();
}

void SparkRingEffect::ClearParticles()
{
    ReleaseSystems();
    ParticleEffect::ClearParticles();
}

float SparkRingEffect::EmitterSpeed() const
{
    // The length of the circle times the turns per second is the speed of an emitter along it; the
    // sparks get a fifteenth of that. Radius 15 at one turn per second gives about 6.28 units per
    // second.
    return settings.radius * kTwoPi * settings.rotate_speed / 15.0f;
}

int SparkRingEffect::LoadTexture()
{
    // A set made before fades out instead of staying alive where it was left.
    ReleaseSystems();
    // The limits apply to this local only, so settings.num_systems keeps the number asked for and
    // WriteDefinition stores that.
    std::int32_t systems = settings.num_systems > 0 ? settings.num_systems : 0;
    if (systems > kMaxRingSystems) {
        debug_printf("spark ring: %d emitters cut to %d\n", systems, kMaxRingSystems);
        systems = kMaxRingSystems;
    }
    // Each load spreads the count given at creation; a ring without emitters has none to share it.
    per_system_count = systems > 0 ? std::uint32_t(particle_total) / std::uint32_t(systems) : 0u;
    ring_start_ms = platform_clock_ms();
    // The vector gets its final size before any emitter is made. Each emitter keeps a reference to
    // its slot, so growing the vector later would leave those references dangling.
    spark_systems.assign(std::size_t(systems), nullptr);
    SparksSettings emitter;
    emitter.SetDefaults();
    emitter.stretch = false;
    emitter.size = settings.size;
    // Speed and direction stay at zero until Animate sets them from the emitter's place on the
    // circle.
    emitter.speed = 0.0f;
    emitter.use_direction = true;
    emitter.direction = Vector(0.0f, 0.0f, 0.0f);
    emitter.always_alive = true;
    emitter.variation = settings.variation;
    emitter.gravity = settings.gravity;
    emitter.birth_rate = settings.birth_rate;
    emitter.decay_speed = settings.decay_speed;
    emitter.colorify = settings.colorify;
    for (SparksEffect*& slot : spark_systems) {
        // The division rounds down: 100 particles over 8 emitters give 12 each, and the remaining
        // 4 are not used.
        slot = ORVAX_CHECK_ALLOC(new (std::nothrow) SparksEffect(int(per_system_count), transform.offset, &emitter,
                                                                  blend_mode, texture_name.c_str(), 1));
        // The slot forgets the emitter should the list delete it first.
        slot->SetHolder(slot);
        effect_list.Add(slot);
    }
    particles.clear();
    quads.clear();
    return ParticleEffect::LoadTexture();
}

void SparkRingEffect::Animate()
{
    const float t = float(platform_clock_ms() - ring_start_ms) * 0.001f;
    const Vector centre = transform.offset.Plus(settings.move_axis.Times(t * settings.move_speed));
    const float first = kTwoPi * t * settings.rotate_speed;
    // An empty ring would divide by zero here.
    const float step = spark_systems.empty() ? 0.0f : kTwoPi / float(spark_systems.size());
    const float speed = EmitterSpeed();
    for (std::size_t i = 0; i < spark_systems.size(); ++i) {
        SparksEffect* e = spark_systems[i];
        if (!e) continue;
        const float a = first + float(i) * step;
        const float sa = std::sin(a), ca = std::cos(a);
        const Vector at = centre.Plus(settings.axis1.Times(sa).Plus(settings.axis0.Times(ca)).Times(settings.radius));
        // This is the derivative of the position on the circle, so it points along the tangent. At
        // angle 0 the emitter sits at axis0 times the radius and throws along axis1. A negative
        // rotate_speed makes the speed negative too, which turns the throw round with the motion.
        e->settings.direction = settings.axis1.Times(ca).Minus(settings.axis0.Times(sa));
        e->settings.speed = speed;
        // This replaces the variation copied in LoadTexture: the random part is half the throwing
        // speed.
        e->settings.variation = speed / 2.0f;
        e->SetPosition(at);
        // The emitters are given the ring's parent on each call, the node taking precedence over
        // the handle.
        if (transform.parent_node)
            e->transform.SetParentNode(transform.parent_node);
        else if (transform.parent_handle)
            e->transform.SetParentHandle(transform.parent_handle);
    }
}

// Only the time since the last LoadTexture decides; emitters that are already gone do not end the
// ring early.
bool SparkRingEffect::Update()
{
    return float(platform_clock_ms() - ring_start_ms) * 0.001f < settings.life_time;
}

int SparkRingEffect::ReadDefinition(const char* owner, const char* instance)
{
    using S = EffectDefinitionStore;
    // The reset comes before the lookup, so a missing section returns -1 with default settings,
    // while the emitters already made stay in place.
    settings.SetDefaults();
    if (!S::FindSection(owner, "SparkRing", instance)) return -1;
    ClearParticles();
    ParticleEffect::ReadDefinition(owner, instance);
    EffectSection* section = S::FindSection(owner, "SparkRing", instance);
    SparkRingSettings& s = settings;
    S::GetFloat(section, "Size", s.size);
    S::GetFloat(section, "Variation", s.variation);
    S::GetFloat(section, "Gravity", s.gravity);
    S::GetFloat(section, "BirthRate", s.birth_rate);
    S::GetFloat(section, "DecaySpeed", s.decay_speed);
    S::GetBool(section, "Colorify", s.colorify);
    // The count is read through an int local that starts with the default.
    int systems = s.num_systems;
    S::GetInt(section, "NumSystems", systems);
    s.num_systems = systems;
    S::GetFloat(section, "Radius", s.radius);
    S::GetFloat(section, "RotateSpeed", s.rotate_speed);
    S::GetVector(section, "Axis0", s.axis0);
    S::GetVector(section, "Axis1", s.axis1);
    S::GetVector(section, "MoveAxis", s.move_axis);
    S::GetFloat(section, "MoveSpeed", s.move_speed);
    S::GetFloat(section, "LifeTime", s.life_time);
    // This comes last because it builds the emitters from the settings just read. The total
    // particle count is not part of the definition and stays as given at creation.
    LoadTexture();
    return 0;
}

// The keys have to match those in ReadDefinition, or a value would not survive a save and a load.
int SparkRingEffect::WriteDefinition(const char* owner, const char* instance)
{
    using S = EffectDefinitionStore;
    S::AddSection(owner, "SparkRing", instance);
    ParticleEffect::WriteDefinition(owner, instance);
    EffectSection* section = S::FindSection(owner, "SparkRing", instance);
    const SparkRingSettings& s = settings;
    S::SetFloat(section, "Size", s.size);
    S::SetFloat(section, "Variation", s.variation);
    S::SetFloat(section, "Gravity", s.gravity);
    S::SetFloat(section, "BirthRate", s.birth_rate);
    S::SetFloat(section, "DecaySpeed", s.decay_speed);
    S::SetBool(section, "Colorify", s.colorify);
    S::SetInt(section, "NumSystems", s.num_systems);
    S::SetFloat(section, "Radius", s.radius);
    S::SetFloat(section, "RotateSpeed", s.rotate_speed);
    S::SetVector(section, "Axis0", s.axis0);
    S::SetVector(section, "Axis1", s.axis1);
    S::SetVector(section, "MoveAxis", s.move_axis);
    S::SetFloat(section, "MoveSpeed", s.move_speed);
    S::SetFloat(section, "LifeTime", s.life_time);
    return 0;
}
