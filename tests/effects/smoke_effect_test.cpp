// Smoke on the manual clock: the birth schedule, the endless stream, the emitter's path, the alpha byte
// and the definition keys.
#include "effect_fixture.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using Smoke = EffectTest;

// The effect list takes over the new effect and can remove it during a Frame, so callers hold a
// plain pointer and never delete it.
SmokeEffect* add_smoke(int count, const SmokeSettings& s, const Vector& at = Vector())
{
    return static_cast<SmokeEffect*>(effect_list.Add(new SmokeEffect(count, at, &s, 0, "", 2)));
}

TEST_F(Smoke, ScheduleSpreadsOverOneMeanLifeOfTheCreationCountAndEnds)
{
    // Made with one puff, twenty read from the definition: the interval stays one whole mean life.
    LoadDefinitions("[o.Smoke.s]\nNumParticles=20\nEnergySpeed=2\nInitEnergyMin=2\nInitEnergyMax=2\n");
    SmokeEffect* e = add_smoke(1, SmokeSettings{});
    SmokeEffect* slot = e;
    // The holder is set to null when the effect goes. The loop below tests slot and not e, since e
    // would then point to a dead object.
    e->SetHolder(slot);
    ASSERT_EQ(e->ReadDefinition("o", "s"), 0);
    EXPECT_EQ(e->creation_count, 1u);
    ASSERT_EQ(e->particles.size(), 20u);
    // Dividing by the twenty puffs of the definition instead of the creation count of 1 would give
    // 0.05 s.
    EXPECT_FLOAT_EQ(e->emit_interval, 1.0f) << "(2 + 2) / (2 x 2) / 1";

    Frame(1000);
    EXPECT_EQ(e->live_count, 20) << "the waiting puffs count as live";
    for (std::size_t i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(e->particles[i].birth_time, 1.0f + float(i)) << i;
    EXPECT_TRUE(e->particles[0].alive());
    EXPECT_FALSE(e->particles[1].alive()) << "not started before its birth time";

    // Each puff lives energy / speed = 1 s: by 1.6 s the first has faded.
    Frame(2600);
    EXPECT_FALSE(e->particles[0].alive());
    // One puff is in the air, born at 2 s, and eighteen still wait for births from 3 s to 20 s.
    EXPECT_EQ(e->live_count, 19);
    // The last puff is born at 20 s and fades at 21 s, so running to 22 s leaves a second to
    // spare.
    for (std::uint32_t ms = 2700; ms <= 22000 && slot; ms += 100) Frame(ms);
    EXPECT_EQ(slot, nullptr) << "gone once every puff has been born and has faded";
}

TEST_F(Smoke, PuffsGrowDriftAndFadeFromTheEmittersPlace)
{
    SmokeSettings s;
    // Equal minimum and maximum take the chance out of the starting energy, and likewise the size
    // below, so the later values can be worked out exactly.
    s.init_energy_min = s.init_energy_max = 10.0f;
    s.init_size_min = s.init_size_max = 2.0f;
    s.scale_speed = 1.0f;
    s.energy_speed = 4.0f;
    SmokeEffect* e = add_smoke(1, s, Vector(5.0f, 0.0f, 0.0f));
    Frame(1000);
    // A reference into the effect's particles, so the checks after the next Frame see the moved
    // puff; the wind below is a copy and keeps the first velocity.
    const Particle& p = e->particles[0];
    EXPECT_EQ(p.start.x, 5.0f) << "a puff of the first update starts at the emitter, not at its parent's origin";
    const Vector wind = p.velocity;
    EXPECT_NEAR(wind.Minus(s.wind_direction).Length(), 1.0f, 1e-4f) << "its own wind: the drift plus a unit vector";
    Frame(2000);
    EXPECT_NEAR(p.position.Minus(Vector(5.0f, 0.0f, 0.0f).Plus(wind)).Length(), 0.0f, 1e-4f);
    // Size 2 plus one second of growth at 1 per second.
    EXPECT_FLOAT_EQ(p.size, 3.0f);
    EXPECT_FLOAT_EQ(p.alpha, 60.0f) << "(energy 10 - 1 s x 4) x 10";
    // Alpha 60 is 0x3C in the top byte, over plain white.
    EXPECT_EQ(e->quads[0].colour, 0x3CFFFFFFu);
}

TEST_F(Smoke, DenseNewPuffsShowFullyOpaqueRatherThanWrapping)
{
    SmokeSettings s;
    s.init_energy_min = s.init_energy_max = 30.0f;
    s.energy_speed = 1.0f;
    SmokeEffect* e = add_smoke(1, s);
    Frame(1000);
    // The float keeps its full value, energy 30 x 10; the limit applies only to the colour byte,
    // where 300 would otherwise wrap to 44.
    EXPECT_FLOAT_EQ(e->particles[0].alpha, 300.0f);
    EXPECT_EQ(e->quads[0].colour >> 24, 255u) << "alpha 300 is held at 255";
    Frame(5000); // alpha 260
    EXPECT_EQ(e->quads[0].colour >> 24, 255u);
    // 26 s after birth the energy is 30 - 26 = 4, so alpha is 40 and the byte follows it again
    // below the limit.
    Frame(27000); // alpha 40
    EXPECT_EQ(e->quads[0].colour >> 24, 40u);
}

// With no time between the updates a division by the elapsed time has no answer; a fixed factor
// stands in: a move of 0.001 x 2000 gives a speed of 2.
TEST_F(Smoke, TwoUpdatesInOneMillisecondUseTheFactor2000)
{
    SmokeEffect* e = add_smoke(1, SmokeSettings{});
    Frame(1000);
    e->transform.offset = Vector(0.001f, 0.0f, 0.0f);
    Frame(1000);
    EXPECT_NEAR(e->emitter_velocity.x, 2.0f, 1e-4f);
}

TEST_F(Smoke, AlwaysAliveRebirthsInTheLastFrameAlongTheEmittersPath)
{
    // BirthRate 5 with 10 puffs: a window of 2 s; every puff born before it is born again in the last frame,
    // where the emitter was at that moment.
    SmokeSettings s;
    s.always_alive = true;
    s.birth_rate = 5.0f;
    SmokeEffect* e = add_smoke(10, s);
    Frame(1000);
    for (std::uint32_t ms = 1100; ms <= 4000; ms += 100) {
        // The emitter moves 10 units in each 0.1 s frame, so a puff reborn in this frame must
        // start between previous_x and previous_x + 10.
        const float previous_x = e->transform.offset.x;
        e->transform.offset.x += 10.0f;
        std::vector<float> births;
        // Birth times are noted before the update; a changed one afterwards marks a puff that was
        // born again in this frame.
        for (const Particle& p : e->particles) births.push_back(p.birth_time);
        Frame(ms);
        // An endless stream must not end by itself; the check also comes before e is used again.
        ASSERT_TRUE(effect_list.Contains(e)) << ms;
        // The first window of 2 s from the start at 1 s has to pass before the rules of the steady
        // stream hold.
        if (ms <= 3100) continue;
        const float now = float(ms) * 0.001f;
        for (std::size_t i = 0; i < births.size(); ++i) {
            const Particle& p = e->particles[i];
            // Not reborn, so its birth must still lie within the last 2 s; an older one should
            // have been replaced.
            if (p.birth_time == births[i]) {
                EXPECT_GT(p.birth_time, now - 2.0f - 1e-4f) << "kept only inside the window";
                continue;
            }
            EXPECT_GE(p.birth_time, now - 0.1f - 1e-4f) << ms;
            EXPECT_LE(p.birth_time, now + 1e-4f) << ms;
            EXPECT_GE(p.start.x, previous_x - 1e-3f) << "born on the emitter's path of the last frame";
            EXPECT_LE(p.start.x, previous_x + 10.0f + 1e-3f);
        }
    }
    // Across the stream the starting points are spread, not all on the previous place.
    std::vector<float> xs;
    // Takes the place within one 10-unit frame step, for example 23.4 gives 3.4. If all births
    // used the previous place, these remainders would be nearly equal and the spread close to 0.
    for (const Particle& p : e->particles) xs.push_back(p.start.x - std::floor(p.start.x / 10.0f) * 10.0f);
    EXPECT_GT(*std::max_element(xs.begin(), xs.end()) - *std::min_element(xs.begin(), xs.end()), 1.0f);
}

TEST_F(Smoke, DefinitionKeysCreatorHelpersAndScaling)
{
    LoadDefinitions("[o.Smoke.x]\nNumParticles=4\nEnergySpeed=3\nScaleSpeed=0.5\nWindDirection=1,2,3\n"
                    "WindDistortion=0.7\nAlwaysAlive=yes\nInitSizeMin=1\nInitSizeMax=2\nInitEnergyMin=4\n"
                    "InitEnergyMax=6\nBirthRate=8\n");
    // This effect is never added to the effect list, so the test owns it.
    std::unique_ptr<ParticleEffect> e(smoke_effect_create(Vector(), "particle_smoke1.tga"));
    auto* smoke = dynamic_cast<SmokeEffect*>(e.get());
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->particles.size(), 1u);
    smoke_effect_set_extra(e.get(), 50.0f);
    EXPECT_EQ(smoke->settings.alpha_jitter, 50.0f);
    ASSERT_EQ(smoke->ReadDefinition("o", "x"), 0);
    // A reference, so the later checks see what scaling and the second ReadDefinition do to the
    // settings.
    const SmokeSettings& s = smoke->settings;
    EXPECT_EQ(s.alpha_jitter, 0.0f) << "the defaults come first";
    EXPECT_EQ(smoke->particles.size(), 4u);
    EXPECT_TRUE(s.always_alive);
    EXPECT_EQ(s.wind_direction.z, 3.0f);
    EXPECT_EQ(s.init_energy_max, 6.0f);
    // For an endless stream the interval is 1 / BirthRate = 1 / 8; the mean-life rule would give
    // (4 + 6) / (2 x 3) / 1, about 1.67.
    EXPECT_FLOAT_EQ(smoke->emit_interval, 0.125f);

    // The key is matched without regard to case, and the factor multiplies the present value: 6 x
    // 0.5 = 3.
    particle_effect_scale_setting(e.get(), "initenergymax", 0.5f);
    particle_effect_scale_setting(e.get(), "WindDirection", 2.0f);
    EXPECT_EQ(s.init_energy_max, 3.0f);
    EXPECT_EQ(s.wind_direction.y, 4.0f) << "each part of a vector setting";

    e->WriteDefinition("w", "y");
    std::vector<std::string> keys;
    for (const EffectKeyEntry& k : EffectDefinitionStore::FindSection("w", "Smoke", "y")->keys)
        keys.push_back(k.name);
    // The order counts as well as the names: the keys must be stored in exactly this sequence.
    EXPECT_EQ(keys, (std::vector<std::string>{"BlendMode", "NumParticles", "EnergySpeed", "ScaleSpeed",
                                              "WindDirection", "WindDistortion", "AlwaysAlive", "InitSizeMin",
                                              "InitSizeMax", "InitEnergyMin", "InitEnergyMax", "BirthRate"}));

    // A missing section resets the settings and keeps the schedule.
    smoke->last_time = 5.0;
    // -1 reports the missing section, yet the settings have already gone back to their defaults,
    // so always_alive is lost while last_time keeps its 5.
    EXPECT_EQ(smoke->ReadDefinition("o", "missing"), -1);
    EXPECT_FALSE(s.always_alive);
    EXPECT_EQ(smoke->last_time, 5.0);
}

} // namespace
