// Sparks on the manual clock: the birth schedule, the endless stream, the colour ramp, the flare and the
// definition keys.
#include "effect_fixture.h"

#include "gfx/texture_files.h"

namespace {

using Sparks = EffectTest;

// Puts a heap-made effect into the global list and hands back the raw pointer for inspection. The
// pointer goes stale once an update ends the effect, so tests that run that far watch a holder
// slot instead.
SparksEffect* add_sparks(int count, const SparksSettings& s, const Vector& at = Vector())
{
    return static_cast<SparksEffect*>(effect_list.Add(new SparksEffect(count, at, &s, 0, "", 1)));
}

TEST_F(Sparks, ScheduleFillsEmptiesAndEndsTheEffect)
{
    // Defaults with 10 sparks: one born every 0.256 s from the first update, each living 2.56 s.
    SparksEffect* e = add_sparks(10, SparksSettings{});
    // The list drops the effect when it ends, after which `e` would dangle. The holder slot is set
    // to null at that moment, which makes the end visible without touching freed memory.
    SparksEffect* slot = e;
    e->SetHolder(slot);
    // With no birth rate set, the interval is the lifetime shared among the sparks: 2.56 s / 10 =
    // 0.256 s.
    EXPECT_FLOAT_EQ(e->emit_interval, 0.256f);
    struct Step {
        std::uint32_t ms;
        int live;
    };
    // Births fall at 1.0, 1.256, 1.512 s and so on, the tenth at 3.304 s. At 3.3 s nine are born
    // and none has died. At 3.6 s the tenth has joined but the first went at 3.56 s, so the count
    // is still nine. At 5.8 s the ninth has gone (5.608 s) and the tenth remains.
    for (const Step& s : {Step{1000, 1}, {1300, 2}, {2000, 4}, {3300, 9}, {3600, 9}, {5800, 1}}) {
        Frame(s.ms);
        ASSERT_NE(slot, nullptr) << s.ms;
        EXPECT_EQ(slot->live_count, s.live) << s.ms;
    }
    // The tenth spark, born at 3.304 s, dies at 5.864 s, so this is the first sampled frame with
    // none left.
    Frame(5900);
    EXPECT_EQ(slot, nullptr) << "gone after its last spark";

    // BirthRate 20: the tenth spark is born 0.45 s after the first update.
    SparksSettings fast;
    // The interval becomes 1 / 20 = 0.05 s whatever the count. The ninth birth is at 0.40 s and
    // the tenth at 0.45 s, so the frames at 0.44 s and 0.46 s lie on either side of the tenth.
    fast.birth_rate = 20.0f;
    e = add_sparks(10, fast);
    slot = e;
    e->SetHolder(slot);
    Frame(10000);
    Frame(10440);
    EXPECT_EQ(slot->live_count, 9);
    Frame(10460);
    EXPECT_EQ(slot->live_count, 10);

    // A birth interval longer than the lifetime: the first spark fades before the second is born.
    SparksSettings slow;
    // One birth in 5 s against a life of 2.56 s. The frame 2.6 s after the start finds no live
    // spark, and that ends the effect although two sparks were never born.
    slow.birth_rate = 0.2f;
    e = add_sparks(3, slow);
    slot = e;
    e->SetHolder(slot);
    Frame(20000);
    Frame(22600);
    EXPECT_EQ(slot, nullptr);
}

TEST_F(Sparks, SparksMoveFadeAndFallFromTheirBirthPlace)
{
    SparksSettings s;
    s.use_direction = true;
    s.direction = Vector(1.0f, 0.0f, 0.0f);
    s.speed = 10.0f;
    // No random spread, so the velocity is exactly direction times speed and the end position can
    // be worked out by hand.
    s.variation = 0.0f;
    s.gravity = -1.0f;
    s.decay_speed = 50.0f;
    SparksEffect* e = add_sparks(1, s, Vector(5.0f, 0.0f, 0.0f));
    Frame(1000);
    // The reference stays good through the loop: at a decay of 50 the spark lives 256 / 50 = 5.12
    // s, and the test runs for one second.
    const Particle& p = e->particles[0];
    EXPECT_EQ(p.start.x, 5.0f) << "born where the emitter is, not at its parent's origin";
    // Ten steps of 0.1 s make one second: x goes from 5 to 5 + 10 = 15 and alpha from 255 to 255 -
    // 50 = 205. The tolerances below absorb the rounding gathered over the steps.
    for (int i = 1; i <= 10; ++i) Frame(1000 + std::uint32_t(i) * 100);
    EXPECT_NEAR(p.position.x, 15.0f, 1e-3f);
    EXPECT_NEAR(p.velocity.y, -1.0f, 1e-3f) << "one unit per second each second";
    EXPECT_NEAR(p.alpha, 205.0f, 1e-3f);
}

TEST_F(Sparks, AlwaysAliveSparksAreBornAgainInsideTheLastFrame)
{
    SparksSettings s;
    s.always_alive = true;
    s.decay_speed = 256.0f; // one second of life
    SparksEffect* e = add_sparks(4, s);
    std::vector<float> births;
    float last = 0.0f;
    for (std::uint32_t ms = 1000; ms <= 5000; ms += 100) {
        births.clear();
        // Birth times are copied before the update, since a rebirth overwrites them in place and a
        // changed value is the only sign of one here.
        for (const Particle& p : e->particles) births.push_back(p.birth_time);
        Frame(ms);
        // Four sparks at 0.25 s intervals would be spent by 2.75 s without `always_alive`. The
        // check also comes before `e` is read again.
        ASSERT_TRUE(effect_list.Contains(e)) << ms;
        const float now = float(ms) * 0.001f;
        for (std::size_t i = 0; i < births.size(); ++i) {
            const float b = e->particles[i].birth_time;
            // Checking starts two spark lives after the first frame, when the first births are
            // long past and a changed time means a rebirth.
            if (ms > 3000 && b != births[i]) {
                EXPECT_GE(b, last) << "reborn after the previous update";
                EXPECT_LE(b, now);
            }
        }
        // Moved on after the comparison, so that inside the loop `last` still means the previous
        // frame's time.
        last = now;
    }
    EXPECT_GT(e->live_count, 0);
}

TEST_F(Sparks, ColourRampByAlpha)
{
    SparksSettings s;
    s.colorify = true;
    std::unique_ptr<SparksEffect> e(new SparksEffect(6, Vector(), &s, 0, "", 1));
    // The ramp has stops at 255 white, 192 yellow, 128 red and 64 blue. 160 lies halfway between
    // red and yellow and gives half green, 0x80. The alpha byte stays 0xFF at these values, so the
    // spark fades through its colour, and alpha 0 gives colour 0.
    const float alphas[6] = {255.0f, 192.0f, 128.0f, 64.0f, 160.0f, 0.0f};
    const std::uint32_t colours[6] = {0xFFFFFFFFu, 0xFFFFFF00u, 0xFFFF0000u, 0xFF0000FFu, 0xFFFF8000u, 0u};
    for (int i = 0; i < 6; ++i) {
        // The effect is never updated here, so the sparks are brought to life by hand before the
        // build.
        e->particles[std::size_t(i)].set_alive(true);
        e->particles[std::size_t(i)].alpha = alphas[i];
    }
    e->BuildVertices();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(e->QuadOf(std::size_t(i)).colour, colours[i]) << alphas[i];
    e->settings.colorify = false;
    // Without the ramp the colour is white and the spark's alpha goes into the top byte: 100.4
    // becomes 100, which is 0x64.
    e->particles[0].alpha = 100.4f;
    e->BuildVertices();
    EXPECT_EQ(e->QuadOf(0).colour, 0x64FFFFFFu);
}

// The draw writes each drawn spark's quad as QuadOf gives it: corners, colour and the corners' texture
// pairs, dead sparks and quads of colour 0 left out, over two chunks of the ring.
TEST_F(Sparks, DrawnVerticesAreTheSparksQuads)
{
    // Static because the observer lambda below captures nothing and can name it only if it has
    // static storage.
    static std::vector<std::pair<int, int>> chunks; // first vertex, vertices
    for (const bool colorify : {false, true}) {
        SCOPED_TRACE(colorify ? "colorify" : "own colour");
        SparksSettings s;
        // Sixty births at 1 ms apart take 59 ms, so the update 100 ms after the first frame finds
        // the full count alive.
        s.birth_rate = 1000.0f;
        s.colorify = colorify;
        s.size = 1.5f;
        SparksEffect* e = add_sparks(60, s, Vector(1.0f, 2.0f, 3.0f));
        Frame(1000);
        // The second frame is taken apart into update, build and draw, so that sparks can be
        // altered after the update and before their vertices are built.
        platform_clock_set_manual(1100);
        Matrix view;
        view.m[3][2] = 100.0f;
        view.m[0][2] = 0.3f; // a camera turned about y, so that the corner offsets have three parts
        view.m[2][0] = -0.3f;
        device->PushWVM();
        device->SetWVM(view);
        effect_list.UpdateAll();
        ASSERT_EQ(e->live_count, 60);
        e->particles[3].set_alive(false);
        e->particles[50].set_alive(false);
        e->particles[7].alpha = colorify ? 0.05f : 0.2f; // a ramp colour of 0, an alpha byte of 0
        effect_list.BuildAll();
        chunks.clear();
        effect_draw_observer.chunk = [](int, int, int first, int vertices, bool) { chunks.emplace_back(first, vertices); };
        effect_list.DrawAll();
        effect_draw_observer = {};
        device->PopWVM();

        std::vector<ParticleQuad> expected;
        for (std::size_t i = 0; i < e->particles.size(); ++i)
            if (const ParticleQuad q = e->QuadOf(i); q.colour != 0) expected.push_back(q);
        // Two of the 60 are dead. The ramp turns the faint spark into colour 0 and drops it,
        // leaving 57. Without the ramp it is white with alpha byte 0, which is not colour 0, so it
        // is still drawn and 58 remain.
        EXPECT_EQ(expected.size(), colorify ? 57u : 58u);
        ASSERT_EQ(chunks.size(), 2u);
        // The first chunk holds 48 quads of four vertices. The other 9 or 10 quads go into the
        // second.
        EXPECT_EQ(chunks[0].second, 192);
        EXPECT_EQ(chunks[0].second + chunks[1].second, int(expected.size() * 4));
        void* data = nullptr;
        ASSERT_FALSE(render_failed(rec().LockVertexBuffer(effect_list.quad_vertex_buffer, 0, 0, &data, kLockReadOnly)));
        const auto* ring = static_cast<const EffectVertex*>(data);
        const float uv[4][2] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
        std::size_t quad = 0;
        // `quad` runs on across both chunks, because the expected list has no gap where the first
        // one ends.
        for (const auto& [first, vertices] : chunks)
            for (int at = 0; at < vertices; at += 4, ++quad)
                for (int k = 0; k < 4; ++k) {
                    const EffectVertex& v = ring[first + at + k];
                    const ParticleQuad& q = expected[quad];
                    EXPECT_EQ(v.x, q.corners[k].x) << quad << " " << k;
                    EXPECT_EQ(v.y, q.corners[k].y) << quad << " " << k;
                    EXPECT_EQ(v.z, q.corners[k].z) << quad << " " << k;
                    EXPECT_EQ(v.colour, q.colour) << quad << " " << k;
                    EXPECT_EQ(v.u, uv[k][0]);
                    EXPECT_EQ(v.v, uv[k][1]);
                }
        rec().UnlockVertexBuffer(effect_list.quad_vertex_buffer, 0);
        // A quad is placed as its particle is: the corner offsets spread from the position by the size.
        const ParticleQuad q0 = e->QuadOf(0);
        // Corners 0 and 2 are opposite, so their midpoint must be the particle's position.
        EXPECT_NEAR((q0.corners[2].x - q0.corners[0].x) / 2.0f + q0.corners[0].x, e->particles[0].position.x, 1e-4f);
        EXPECT_NE(q0.corners[0].z, q0.corners[2].z);
        // Removed so that the next pass does not find these sparks in the shared list and count
        // their quads too.
        effect_list.Remove(e);
    }
}

TEST_F(Sparks, FlareFadesInOverAQuarterSecondWhenFacingTheCamera)
{
    SparksSettings s;
    s.direction = Vector(0.0f, 0.0f, -1.0f); // toward the camera at z -100
    s.flare_size = 2.0f;
    std::unique_ptr<SparksEffect> e(new SparksEffect(1, Vector(), &s, 0, "", 1));
    e->flare_texture_id = 0; // as if a flare texture were loaded
    Matrix view;
    view.m[3][2] = 100.0f;
    device->SetWVM(view);
    // The flare gains 1000 alpha units per second, so a frame of 0.085 s adds 85. The third build
    // reaches 255 and the fourth shows that it stops there.
    device->frame_seconds = 0.085f;
    const float expected[] = {85.0f, 170.0f, 255.0f, 255.0f};
    for (float a : expected) {
        e->BuildVertices();
        EXPECT_NEAR(e->flare_alpha, a, 1e-3f);
    }
    EXPECT_EQ(e->flare_vertices[0].colour, 0xFFFFFFFFu);
    EXPECT_NEAR(e->flare_vertices[2].x - e->flare_vertices[0].x, 2.0f, 1e-4f) << "flare size x spark size";
    // Turned away from the camera, the flare falls at the same rate: 255 - 85 = 170.
    e->settings.direction = Vector(0.0f, 0.0f, 1.0f);
    e->BuildVertices();
    EXPECT_NEAR(e->flare_alpha, 170.0f, 1e-3f);
    e->settings.fade_flare = true;
    // This direction is 45 degrees off the line to the camera and has length 1.414. The expected
    // 255 x 0.7071 = 180.3 uses the cosine of the angle, so the length must not count.
    e->settings.direction = Vector(0.0f, 1.0f, -1.0f);
    e->BuildVertices();
    EXPECT_NEAR(e->flare_alpha, 255.0f * 0.70710678f, 1e-2f);
}

TEST_F(Sparks, DefinitionKeysAndTheDecayReading)
{
    LoadDefinitions("[o.Sparks.x]\nNumParticles=8\nSpeed=3\nSize=0.5\nUseDirection=yes\nAlwaysAlive=yes\n"
                    "Variation=2\nGravity=0\nBirthRate=10\nDecaySpeed=0\nColorify=yes\nStretch=yes\n"
                    "FadeFlare=yes\nFlareSize=4\n");
    std::unique_ptr<SparksEffect> e(new SparksEffect(1, Vector(), nullptr, 0, "particle_fire1.tga", 1));
    // A left-over value with no key in the section: it shows that reading resets the settings
    // before applying the keys.
    e->settings.turbulence = 5.0f;
    ASSERT_EQ(e->ReadDefinition("o", "x"), 0);
    const SparksSettings& s = e->settings;
    EXPECT_EQ(e->particles.size(), 8u);
    EXPECT_TRUE(s.use_direction && s.always_alive && s.colorify && s.stretch && s.fade_flare);
    EXPECT_EQ(s.speed, 3.0f);
    EXPECT_EQ(s.flare_size, 4.0f);
    EXPECT_EQ(s.turbulence, 0.0f) << "the defaults come first";
    EXPECT_FLOAT_EQ(e->emit_interval, 0.1f);
    // The zero is replaced when the lifetime is computed, not in the settings, so `DecaySpeed=0.`
    // is written back below.
    EXPECT_FLOAT_EQ(e->Lifetime(), 2.56f) << "a decay speed of 0 reads as the default";
    EXPECT_EQ(e->last_time, -1.0f) << "the schedule starts again";

    e->WriteDefinition("w", "y");
    EffectSection* w = EffectDefinitionStore::FindSection("w", "Sparks", "y");
    std::vector<std::string> keys;
    for (const EffectKeyEntry& k : w->keys) keys.push_back(k.name + "=" + k.value);
    // Compared as an ordered list, so key order and number format count: floats are written with a
    // dot (`3.`), the spark count without one.
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "BlendMode=AddAlpha", "NumParticles=8", "Stretch=yes",
                        "Speed=3.", "Size=0.5", "UseDirection=yes", "AlwaysAlive=yes", "Variation=2.", "Gravity=0.",
                        "BirthRate=10.", "DecaySpeed=0.", "Colorify=yes", "FadeFlare=yes", "FlareSize=4."}))
        << "an empty texture or flare texture is not stored";

    // A missing section resets the settings and returns -1 without a restart.
    e->settings.speed = 9.0f;
    e->last_time = 5.0f;
    EXPECT_EQ(e->ReadDefinition("o", "missing"), -1);
    EXPECT_EQ(e->settings.speed, 1.0f);
    EXPECT_EQ(e->last_time, 5.0f);

    // No sparks and no birth rate: no interval, and the effect ends at once.
    std::unique_ptr<SparksEffect> none(new SparksEffect(0, Vector(), nullptr, 0, "", 1));
    // Dividing the lifetime by zero sparks is avoided by an interval of 0, and the first update
    // returns false, which reports the effect as finished.
    EXPECT_EQ(none->emit_interval, 0.0f);
    EXPECT_FALSE(none->Update());
}

// Runs on picture files and an opened device, since the reference counts under test exist only for
// textures that were loaded.
class SparksFlare : public TextureFilesTest {};

TEST_F(SparksFlare, ReadingTheSectionAgainReloadsTheFlare)
{
    picture("four/flare.tga", 4, 4);
    picture("four/spark.tga", 4, 4);
    GfxDevice& d = open();
    platform_clock_set_manual(1000);
    std::istringstream in("[o.Sparks.f]\nNumParticles=2\nTexture=spark.tga\nFlareTexture=flare.tga\nFlareSize=1\n");
    EffectDefinitionStore::Load(in);
    std::unique_ptr<SparksEffect> e(new SparksEffect(1, Vector(), nullptr, 0, "", 1));
    ASSERT_EQ(e->ReadDefinition("o", "f"), 0);
    const int flare = e->flare_texture_id;
    ASSERT_GE(flare, 0);
    EXPECT_GE(e->texture_id, 0);
    EXPECT_EQ(d.GetTextureRecord(flare)->refs, 1);
    // The second read loads the same picture again. If the reference from the first read were
    // kept, the count would be 2.
    ASSERT_EQ(e->ReadDefinition("o", "f"), 0);
    ASSERT_GE(e->flare_texture_id, 0);
    EXPECT_EQ(d.GetTextureRecord(e->flare_texture_id)->refs, 1) << "the old flare reference was given back";
    e.reset();
    // The definition store and the clock are shared by the whole process, so both are put back for
    // the tests that follow.
    EffectDefinitionStore::Reset();
    platform_clock_set_real();
}

} // namespace
