// The spark ring, blood and its splats, the decal (with its picture sequences) and rising particles.
#include "effect_fixture.h"

#include "effects/extra_particle_kinds.h"
#include "gfx/animated_textures.h"
#include "gfx/texture_files.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using SparkRing = EffectTest;
using Blood = EffectTest;
using Decal = EffectTest;
using Rising = EffectTest;

// Puts a new effect on the list and hands back the pointer under its own type. The static cast
// holds because the object that went in is a T. From then on the list deletes the effect, when it
// ends or through Remove, so no test deletes it itself.
template <class T>
T* add(T* effect)
{
    return static_cast<T*>(effect_list.Add(effect));
}

// Searches the whole list instead of a ring's own spark_systems, so it also finds emitters that a
// ring has let go, or whose ring is already deleted. The pointers are good only until the next
// Frame or Remove that ends one of them.
std::vector<SparksEffect*> live_emitters()
{
    std::vector<SparksEffect*> out;
    for (ParticleEffect* e : effect_list.Effects())
        if (auto* s = dynamic_cast<SparksEffect*>(e)) out.push_back(s);
    return out;
}

// Follows the first of ten emitters through a quarter turn, then past the end of the ring. The 100
// particles are shared out as 10 for each emitter, and always_alive keeps an emitter going until
// the ring ends.
TEST_F(SparkRing, TenEmittersTurnOnTheCircleAndFadeWhenTheRingEnds)
{
    auto* ring = add(new SparkRingEffect(100, Vector(), nullptr, 0, "", 13));
    SparkRingEffect* slot = ring;
    // The holder is set to null when the effect is deleted, so the test can see the end of the
    // ring without touching a pointer that may be dangling.
    ring->SetHolder(slot);
    ASSERT_EQ(ring->spark_systems.size(), 10u);
    ASSERT_EQ(live_emitters().size(), 10u) << "the emitters are members of the list";
    for (SparksEffect* e : ring->spark_systems) {
        EXPECT_EQ(e->particles.size(), 10u);
        EXPECT_TRUE(e->settings.always_alive);
    }
    Frame(1000);
    SparksEffect* first = ring->spark_systems[0];
    EXPECT_NEAR(first->settings.speed, 1.6755f, 1e-3f) << "40 x 2 pi x 0.1 / 15";
    EXPECT_NEAR(first->settings.variation, first->settings.speed / 2.0f, 1e-6f);
    EXPECT_NEAR(first->transform.offset.x, 40.0f, 1e-4f);
    EXPECT_NEAR(first->settings.direction.y, 1.0f, 1e-6f) << "along the circle";
    // At 0.1 turns a second, 2.5 s make a quarter turn: the offset goes from (40, 0) to (0, 40)
    // and the direction along the circle from +y to -x.
    Frame(3500); // a quarter turn
    EXPECT_NEAR(first->transform.offset.x, 0.0f, 1e-3f);
    EXPECT_NEAR(first->transform.offset.y, 40.0f, 1e-3f);
    EXPECT_NEAR(first->settings.direction.x, -1.0f, 1e-5f);
    Frame(10999);
    ASSERT_EQ(slot, ring);
    Frame(11000);
    EXPECT_EQ(slot, nullptr) << "ended after 10 s";
    // The ring is gone by now, so its spark_systems can no longer be read; the emitters have to be
    // found through the list.
    const auto left = live_emitters();
    ASSERT_EQ(left.size(), 10u);
    for (SparksEffect* e : left) EXPECT_FALSE(e->settings.always_alive) << "left to fade";
}

TEST_F(SparkRing, AReloadLetsTheOldSetFadeAndSharesTheCreationCount)
{
    auto* ring = add(new SparkRingEffect(100, Vector(), nullptr, 0, "", 13));
    LoadDefinitions("[a.SparkRing.b]\nNumSystems=5\nLifeTime=2\n");
    ASSERT_EQ(ring->ReadDefinition("a", "b"), 0);
    // The share is worked out from the creation count of 100, giving 20. Dividing the earlier
    // share of 10 again would give 2, and each reload would thin the ring further.
    EXPECT_EQ(ring->per_system_count, 20u) << "100 / 5, not divided again";
    ASSERT_EQ(ring->spark_systems.size(), 5u);
    // The list still holds emitters of the first set here, with always_alive switched off.
    // Counting the flag over the whole list shows that the reload released the old ten and kept
    // the new five.
    int kept_alive = 0;
    for (SparksEffect* e : live_emitters()) kept_alive += e->settings.always_alive ? 1 : 0;
    EXPECT_EQ(kept_alive, 5) << "only the ring's own set stays alive";
    for (SparksEffect* e : ring->spark_systems) EXPECT_EQ(e->particles.size(), 20u);

    // The list deletes an emitter first: the ring forgets it and goes on with the others.
    effect_list.Remove(ring->spark_systems[2]);
    // The entry is set to null, not erased, so code that walks spark_systems has to expect null
    // pointers in it.
    EXPECT_EQ(ring->spark_systems[2], nullptr);
    Frame(1000);
    Frame(2900);
    ASSERT_TRUE(effect_list.Contains(ring));
    // The failed read still resets the settings. With LifeTime=2 the ring would be over by 3100;
    // the default of ten seconds keeps it on the list.
    EXPECT_EQ(ring->ReadDefinition("a", "missing"), -1);
    Frame(3100);
    EXPECT_TRUE(effect_list.Contains(ring)) << "a missing section leaves the defaults: ten seconds";
}

TEST_F(SparkRing, FewOrNoSystems)
{
    struct Case {
        int count, systems;
        std::size_t emitters;
        unsigned per_system;
    };
    // With more systems than particles, 5 / 10 rounds down to 0 for each emitter, yet all ten are
    // made. Zero or negative counts make no emitters and must not be used as a divisor.
    for (const Case& c : {Case{5, 10, 10, 0}, Case{100, 0, 0, 0}, Case{100, -3, 0, 0}}) {
        SparkRingSettings s;
        s.num_systems = c.systems;
        s.life_time = 1.0f;
        auto* ring = add(new SparkRingEffect(c.count, Vector(), &s, 0, "", 13));
        SparkRingEffect* slot = ring;
        ring->SetHolder(slot);
        EXPECT_EQ(ring->spark_systems.size(), c.emitters) << c.systems;
        EXPECT_EQ(ring->per_system_count, c.per_system) << c.systems;
        Frame(1500);
        EXPECT_EQ(slot, ring);
        // The life time of 1 s runs from creation at 1000, not from the first frame at 1500, so
        // 2001 is just past it.
        Frame(2001);
        EXPECT_EQ(slot, nullptr) << "ends after its life time with " << c.systems << " systems";
        while (effect_list.Count() > live_before) effect_list.Remove(effect_list.Effects().back());
        // Without this the next ring would be created at 2001, and the frames at 1500 and 2001
        // would no longer fall either side of its end.
        platform_clock_set_manual(1000);
    }
}

BloodEffect* add_blood(int count, const Vector& at, const BloodSettings& s)
{
    return add(new BloodEffect(count, at, &s, 1, "", 14));
}

// With the emitter at height 0 a drop lands in the update that releases it. The blood effect ends
// as soon as no drop is in the air, not when all ten have been released, which is why there is a
// single splat.
TEST_F(Blood, AnEmitterOnTheGroundEndsAtOnceWhileItsSplatStaysTenSeconds)
{
    BloodEffect* blood = add_blood(10, Vector(3.0f, 0.0f, 4.0f), BloodSettings{});
    BloodSplatEffect* splats = blood->splat_effect;
    ASSERT_TRUE(effect_list.Contains(splats));
    Frame(1000);
    EXPECT_FALSE(effect_list.Contains(blood)) << "no drop in the air";
    ASSERT_TRUE(effect_list.Contains(splats));
    // With the blood effect gone no more splats can come, so the splat effect is told to end with
    // its last splat. That splat dates from 1000 and lasts ten seconds: alive at 10900, gone at
    // 11100.
    EXPECT_TRUE(splats->finish_when_empty);
    ASSERT_EQ(splats->particles.size(), 1u);
    Frame(10900);
    const Particle& s = splats->particles[0];
    EXPECT_TRUE(s.alive());
    EXPECT_EQ(s.alpha, 255.0f) << "no fade by default";
    EXPECT_EQ(s.position.x, 3.0f);
    EXPECT_EQ(s.position.z, 4.0f);
    EXPECT_EQ(splats->quads[0].colour, 0xFFFFFFFFu);
    Frame(11100);
    EXPECT_FALSE(effect_list.Contains(splats)) << "expired, and its effect with it";
}

TEST_F(Blood, ADropThrownUpLandsAfterAboutOnePointSixSeconds)
{
    BloodSettings s;
    s.use_direction = true;
    // No variation makes the path exact: the height is 1 + t - t x t, which reaches the ground at
    // about t = 1.618.
    s.variation = 0.0f;
    BloodEffect* blood = add_blood(1, Vector(0.0f, 1.0f, 0.0f), s);
    BloodSplatEffect* splats = blood->splat_effect;
    Frame(1000);
    Frame(2600);
    ASSERT_TRUE(effect_list.Contains(blood));
    EXPECT_NEAR(blood->particles[0].position.y, 1.0f + 1.6f - 1.6f * 1.6f, 1e-4f);
    EXPECT_TRUE(splats->particles.empty());
    // At t = 1.65 the formula gives about -0.07, so the drop has landed. Its splat is placed at
    // height 0 exactly, not at the height the drop had reached.
    Frame(2650);
    ASSERT_EQ(splats->particles.size(), 1u);
    EXPECT_NEAR(splats->particles[0].position.x, 0.0f, 1e-6f);
    EXPECT_EQ(splats->particles[0].position.y, 0.0f);
}

TEST_F(Blood, WithoutABirthRateEveryDropLeavesAtOnce)
{
    BloodSettings s;
    // A rate of zero has no interval of 1 / rate; the interval is held at 0 instead, which
    // releases all five drops in the first update. The start height of 100 keeps them from landing
    // in it.
    s.birth_rate = 0.0f;
    BloodEffect* blood = add_blood(5, Vector(0.0f, 100.0f, 0.0f), s);
    EXPECT_EQ(blood->emit_interval, 0.0f);
    Frame(1000);
    EXPECT_EQ(blood->live_count, 5);
}

TEST_F(Blood, ExpiredSplatsAreReusedAndTheirAlphaIsHeldToAByte)
{
    BloodSplatEffect splats(0, nullptr, "", 15);
    // Adds a splat at a time in seconds and stamps its birth, which this test sets itself on the
    // record that AddSplat returns.
    const auto land = [&](float now) {
        Particle& p = splats.AddSplat(now);
        p.birth_time = now;
    };
    land(1.0f);
    land(12.0f); // the first has expired
    EXPECT_EQ(splats.particles.size(), 1u);
    // The splat from 12.0 is only half a second old and still holds the first record, so a second
    // one is needed.
    land(12.5f);
    EXPECT_EQ(splats.particles.size(), 2u);

    struct Case {
        float fade;
        std::uint32_t alpha_byte;
    };
    // After 3.5 s the alpha is 255 - 3.5 x fade: -95 is held to 0, 605 is held to 255, and 220 is
    // 0xDC. A splat faded to 0 still counts as alive until its time is up.
    for (const Case& c : {Case{100.0f, 0x00u}, Case{-100.0f, 0xFFu}, Case{10.0f, 0xDCu}}) {
        splats.settings.splat_fade_speed = c.fade;
        platform_clock_set_manual(15500); // 3.5 s after the splat in the first record
        splats.Update();
        splats.BuildVertices();
        ASSERT_TRUE(splats.particles[0].alive()) << c.fade;
        EXPECT_EQ(splats.quads[0].colour >> 24, c.alpha_byte) << "fade " << c.fade;
        EXPECT_EQ(splats.quads[0].colour & 0xFFFFFFu, 0xFFFFFFu);
    }
    // The square lies flat, 2 x size wide.
    EXPECT_EQ(splats.quads[0].corners[0].x, splats.particles[0].position.x - 1.0f);
    EXPECT_EQ(splats.quads[0].corners[2].z, splats.particles[0].position.z - 1.0f);
    EXPECT_EQ(splats.quads[0].corners[2].y, 0.0f);
}

TEST_F(Blood, DefinitionsReadAndWriteTheirKeys)
{
    auto* blood = add_blood(4, Vector(0.0f, 5.0f, 0.0f), BloodSettings{});
    BloodSplatEffect* first_splats = blood->splat_effect;
    LoadDefinitions("[a.Blood.b]\nBirthRate=10\nUseDirection=yes\nDirection=0,0,1\nGravity=-4\nSize=3\nSpeed=2\n"
                    "Variation=0.5\n");
    ASSERT_EQ(blood->ReadDefinition("a", "b"), 0);
    EXPECT_EQ(blood->settings.splat_texture, "") << "a missing key leaves no splat texture";
    EXPECT_FLOAT_EQ(blood->emit_interval, 0.1f);
    // A reload replaces the splat effect. The old one stays on the list and is marked to finish
    // once empty, so splats already on the ground are not cut short.
    EXPECT_TRUE(first_splats->finish_when_empty);
    EXPECT_NE(blood->splat_effect, first_splats);
    int unfinished = 0;
    for (ParticleEffect* e : effect_list.Effects())
        if (auto* s = dynamic_cast<BloodSplatEffect*>(e)) unfinished += s->finish_when_empty ? 0 : 1;
    EXPECT_EQ(unfinished, 1) << "only the current splat effect waits for splats";
    blood->texture_name = "drop.bmp";
    blood->settings.splat_texture = "splat.bmp";
    blood->WriteDefinition("c", "d");
    EffectSection* section = EffectDefinitionStore::FindSection("c", "Blood", "d");
    ASSERT_NE(section, nullptr);
    std::vector<std::string> keys;
    for (const EffectKeyEntry& k : section->keys) keys.push_back(k.name);
    // Checks the names and their order, not the values written under them.
    EXPECT_EQ(keys, (std::vector<std::string>{"Texture", "BlendMode", "NumParticles", "BirthRate", "UseDirection",
                                              "Direction", "Gravity", "Size", "Speed", "SplatTexture", "Variation"}));
}

TEST_F(Decal, HoldsThenFadesAndEnds)
{
    // This decal is not on the list, so the test calls Update itself; a false result is what marks
    // its end.
    DecalEffect d(nullptr, 1, "");
    d.BuildQuad();
    const float expected[4][5] = {
        {10.0f, 0.0f, 10.0f, 1.0f, 1.0f},
        {-10.0f, 0.0f, 10.0f, 1.0f, 0.0f},
        {-10.0f, 0.0f, -10.0f, 0.0f, 0.0f},
        {10.0f, 0.0f, -10.0f, 0.0f, 1.0f},
    };
    for (int k = 0; k < 4; ++k) {
        const EffectVertex& v = d.quad_vertices[k];
        EXPECT_NEAR(v.x, expected[k][0], 1e-5f) << k;
        EXPECT_NEAR(v.y, expected[k][1], 1e-5f) << k;
        EXPECT_NEAR(v.z, expected[k][2], 1e-5f) << k;
        EXPECT_EQ(v.u, expected[k][3]) << k;
        EXPECT_EQ(v.v, expected[k][4]) << k;
        EXPECT_EQ(v.colour, 0xFFFFFFFFu);
    }
    // The decal holds for 10 s and fades over the next 10 s. At 15 s half of the fade is done: 255
    // / 2 = 127.5, which rounds up to 0x80 in the vertex colour.
    platform_clock_set_manual(16000);
    EXPECT_TRUE(d.Update());
    EXPECT_FLOAT_EQ(d.particles[0].alpha, 127.5f);
    d.BuildQuad();
    EXPECT_EQ(d.quad_vertices[0].colour, 0x80FFFFFFu);
    EXPECT_EQ(d.texture_id, -1) << "untextured without a name";
    platform_clock_set_manual(20900);
    EXPECT_TRUE(d.Update());
    platform_clock_set_manual(21001);
    EXPECT_FALSE(d.Update());

    // No fade time: the hold ends it, without a division by 0.
    DecalSettings s;
    s.fade_time = 0.0f;
    platform_clock_set_manual(1000);
    DecalEffect quick(&s, 1, "");
    platform_clock_set_manual(10999);
    EXPECT_TRUE(quick.Update());
    EXPECT_EQ(quick.particles[0].alpha, 255.0f);
    platform_clock_set_manual(11002);
    EXPECT_FALSE(quick.Update());
}

TEST_F(Decal, AManagedDecalDrawsNothingAndLeavesOnlyItsOwnEntry)
{
    // Each managed decal keeps a pointer to this vector and takes its entry out when deleted, so
    // both must be removed before the vector goes out of scope.
    std::vector<ParticleEffect*> owned;
    DecalSettings s;
    s.managed = true;
    s.manager_list = &owned;
    auto* d = add(new DecalEffect(&s, 1, ""));
    auto* other = add(new DecalEffect(&s, 1, ""));
    // The second decal is entered twice, so that a removal that erased every match would show up
    // in the counts below.
    owned = {other, d, other};
    rec().ClearLog();
    Frame(1000);
    EXPECT_TRUE(lines("DrawIndexedPrimitive").empty());
    effect_list.Remove(d);
    EXPECT_EQ(owned, (std::vector<ParticleEffect*>{other, other}));
    // The other decal goes while its manager's list still stands: it takes one entry off and no more.
    effect_list.Remove(other);
    // The entry left over points to a deleted decal; it is only compared here and must not be
    // dereferenced.
    EXPECT_EQ(owned, (std::vector<ParticleEffect*>{other}));
    // A decal that is not managed draws its square.
    auto* drawn = add(new DecalEffect(nullptr, 1, ""));
    rec().ClearLog();
    Frame(1100);
    EXPECT_EQ(lines("DrawIndexedPrimitive").size(), 1u);
    effect_list.Remove(drawn);
}

// Decals over a numbered picture series in the resource folders.
class DecalSequence : public TextureFilesTest {
  protected:
    void SetUp() override
    {
        TextureFilesTest::SetUp();
        for (int i = 0; i < 32; ++i) picture("four/seq" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".tga", 4, 4);
        open();
        platform_clock_set_manual(1000);
        EffectDefinitionStore::Reset();
    }
    void TearDown() override
    {
        EffectDefinitionStore::Reset();
        platform_clock_set_real();
        TextureFilesTest::TearDown();
    }
    // The picture is chosen in Update from the clock, so the clock has to be moved first and
    // texture_id read afterwards.
    static int frame_at(DecalEffect& d, std::uint32_t ms)
    {
        platform_clock_set_manual(ms);
        d.Update();
        return d.texture_id;
    }
};

TEST_F(DecalSequence, LoopsOrHoldsItsPicturesAndForgetsThemWhenCleared)
{
    const int textures = device->GetTextureCount();
    DecalEffect looping(nullptr, 1, "seq");
    ASSERT_NE(looping.frame_sequence, nullptr);
    ASSERT_EQ(looping.frame_sequence->frame_count(), 32);
    const int first = frame_at(looping, 1000);
    EXPECT_GE(first, 0);
    EXPECT_NE(frame_at(looping, 1100), first);
    // 32 pictures at 15 a second last 2133.3 ms; 2134 is the first whole millisecond after the
    // wrap. At the same moment the decal that does not loop stays on picture 31.
    EXPECT_EQ(frame_at(looping, 1000 + 2134), first) << "picture 0 again after 32/15 s";

    DecalSettings s;
    s.loop_frames = false;
    platform_clock_set_manual(1000);
    DecalEffect held(&s, 1, "seq");
    const int last = held.frame_sequence->Frame(31, false);
    EXPECT_EQ(frame_at(held, 1000 + 2134), last);
    EXPECT_EQ(frame_at(held, 9000), last);

    // A restart from a section without a texture gives the pictures back and draws untextured.
    std::istringstream in("[a.Decal.plain]\nNumParticles=7\n");
    EffectDefinitionStore::Load(in);
    ASSERT_EQ(looping.ReadDefinition("a", "plain"), 0);
    EXPECT_EQ(looping.frame_sequence, nullptr);
    EXPECT_EQ(frame_at(looping, 1200), -1);
    ASSERT_EQ(looping.particles.size(), 1u) << "one particle whatever the section says";
    EXPECT_EQ(looping.quads.size(), 1u);
    EXPECT_TRUE(looping.particles[0].alive()) << "restarted";
    looping.BuildVertices();
    // Cleared twice on purpose: the second call must find nothing left to give back, or the
    // texture count below would not match the one taken at the start.
    looping.ClearParticles();
    looping.ClearParticles();
    held.ClearParticles();
    EXPECT_EQ(device->GetTextureCount(), textures) << "every picture given back once";

    // A name with no pictures: an empty sequence, drawn untextured.
    DecalEffect missing(nullptr, 1, "nothing");
    EXPECT_EQ(frame_at(missing, 1300), -1);
}

TEST_F(Rising, ParticlesRiseFromTheEffectAndGrow)
{
    auto* e = add(new RisingParticleEffect(3, Vector(5.0f, 2.0f, 0.0f), nullptr, 0, "", 0));
    // No time has passed since creation, so the particles still stand exactly at the effect's
    // position with their starting sizes.
    Frame(1000);
    std::vector<float> sizes;
    for (const Particle& p : e->particles) {
        EXPECT_EQ(p.position.x, 5.0f) << "started where the effect is";
        EXPECT_EQ(p.position.y, 2.0f);
        EXPECT_GE(p.size, 0.1f);
        EXPECT_LE(p.size, 1.0f);
        EXPECT_EQ(p.colour >> 24, 1u);
        // The starting sizes vary between 0.1 and 1, so each is noted and the growth of 1.5 a
        // second is checked against the particle's own start.
        sizes.push_back(p.size);
    }
    Frame(2000);
    for (std::size_t i = 0; i < e->particles.size(); ++i) {
        EXPECT_NEAR(e->particles[i].position.y, 3.0f, 1e-5f);
        EXPECT_NEAR(e->particles[i].size, sizes[i] + 1.5f, 1e-5f);
    }
    EXPECT_EQ(e->quads[0].colour >> 24, 1u);

    RisingParticleEffect* none = add(new RisingParticleEffect(0, Vector(), nullptr, 0, "", 0));
    RisingParticleEffect* slot = none;
    none->SetHolder(slot);
    Frame(2100);
    EXPECT_EQ(slot, nullptr) << "no particle: gone at the first update";
}

} // namespace
