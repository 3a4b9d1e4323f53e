// Shock waves on the manual clock: growth and fading, their end, the geometry and its strip, the counts
// a definition may give, the second texture and the definition keys.
#include "effect_fixture.h"

#include "platform/render/recording_device.h"

#include <algorithm>
#include <cmath>

namespace {

using ShockWave = EffectTest;

// The list owns the wave, so the returned pointer dangles once the wave ends; tests that run to
// the end watch a holder slot instead. Callers without settings cast nullptr to a typed pointer
// because S cannot be deduced from a bare one.
template <class T, class S>
T* add_wave(const S* s, const Vector& at = Vector())
{
    return static_cast<T*>(effect_list.Add(new T(at, s, 0, "", 0)));
}

TEST_F(ShockWave, RingGrowsFadesAndEndsAfterItsOuterAlpha)
{
    auto* e = add_wave<ShockWaveEffect>(static_cast<const ShockWaveSettings*>(nullptr));
    ShockWaveEffect* slot = e;
    e->SetHolder(slot);
    // No time passes on the first update, so the radius is still at its starting value. All times
    // below count from 1000.
    Frame(1000); // starts the clock
    EXPECT_FLOAT_EQ(e->settings.outer_radius, 0.01f);
    Frame(2000);
    // One second at the default speeds: the inner radius grows by 5 and the outer by 10, while the
    // alphas drop by 100, from 200 to 100 inside and from 255 to 155 outside.
    EXPECT_NEAR(e->settings.inner_radius, 5.01f, 1e-4f);
    EXPECT_NEAR(e->settings.outer_radius, 10.01f, 1e-4f);
    EXPECT_NEAR(e->settings.inner_alpha, 100.0f, 1e-3f);
    EXPECT_NEAR(e->settings.outer_alpha, 155.0f, 1e-3f);
    EXPECT_NEAR(e->u_offset, 1.0f, 1e-6f);
    Frame(3000);
    EXPECT_EQ(e->settings.inner_alpha, 0.0f) << "held at 0";
    // The outer alpha of 255 falling at 100 per second reaches 0 after 2.55 s, at 3550, and the
    // two frames lie 10 ms on either side. From the second one on, e must not be used.
    Frame(3540);
    ASSERT_NE(slot, nullptr) << "the outer edge still shows";
    Frame(3560);
    EXPECT_EQ(slot, nullptr) << "gone 2.55 s after its first update";
}

TEST_F(ShockWave, RingStripJoinsTheOuterAndInnerRings)
{
    ShockWaveSettings s;
    // Four segments need five vertices per ring, because the last repeats the first place with its
    // own texture coordinate. The outer ring is 0 to 4 and the inner one 5 to 9.
    s.segments = 4;
    s.outer_radius = 2.0f;
    s.inner_radius = 1.0f;
    s.texture_tiling = 2.0f;
    auto* e = add_wave<ShockWaveEffect>(&s, Vector(0.0f, 0.0f, 0.0f));
    // The parent turned a quarter about z: the ring lies in its turned x-z plane.
    Matrix parent;
    // The first row is the parent's x axis, now along world y. The outer vertex at local (2, 0, 0)
    // becomes (0, 2, 0) and, with the translation, (10, 2, 0).
    parent.m[0][0] = 0.0f, parent.m[0][1] = 1.0f, parent.m[1][0] = -1.0f, parent.m[1][1] = 0.0f;
    parent.SetTranslation(Vector(10.0f, 0.0f, 0.0f));
    e->transform.SetParentMatrix(&parent);
    rec().ClearLog();
    // A single frame passes no time, so the ring is built with exactly the radii and alphas given
    // above.
    Frame(1000);
    ASSERT_EQ(e->wave_vertices.size(), 10u);
    const std::vector<std::uint16_t> strip{0, 5, 1, 6, 2, 7, 3, 8, 4, 9};
    EXPECT_EQ(e->wave_indices, strip);
    const WaveVertex& first = e->wave_vertices[0];
    EXPECT_NEAR(first.x, 10.0f, 1e-5f);
    EXPECT_NEAR(first.y, 2.0f, 1e-5f) << "the parent's x axis is world y";
    EXPECT_EQ(first.colour, 0xFFFFFFFFu);
    EXPECT_NEAR(e->wave_vertices[1].z, 2.0f, 1e-5f);
    EXPECT_NEAR(e->wave_vertices[4].y, 2.0f, 1e-5f) << "the last vertex closes the ring";
    EXPECT_NEAR(e->wave_vertices[4].u, 2.0f, 1e-5f);
    const WaveVertex& inner = e->wave_vertices[5];
    EXPECT_NEAR(inner.y, 1.0f, 1e-5f);
    // The top byte C8 is the inner alpha of 200; the outer ring has FF for 255.
    EXPECT_EQ(inner.colour, 0xC8FFFFFFu);
    EXPECT_EQ(inner.v, 1.0f);
    EXPECT_EQ(inner.sv, 1.0f);
    const auto draws = lines("DrawIndexedPrimitiveUP");
    ASSERT_EQ(draws.size(), 1u);
    // Ten vertices and a strip of ten indices, which makes 10 - 2 = 8 triangles.
    EXPECT_NE(draws[0].find("(5, 0, 10, 8, format 101, stride 32)"), std::string::npos) << draws[0];
}

TEST_F(ShockWave, SphereGrowsFadesAndIsHalfAsHighAsWide)
{
    auto* e = add_wave<ShockWave3DEffect>(static_cast<const ShockWave3DSettings*>(nullptr));
    ShockWave3DEffect* slot = e;
    e->SetHolder(slot);
    rec().ClearLog();
    Frame(1000);
    // 32 segments each way need 33 vertices each way. A band takes 32 pairs of indices, so the
    // second one starts at index 64.
    ASSERT_EQ(e->wave_vertices.size(), 33u * 33u);
    ASSERT_EQ(e->wave_indices.size(), 32u * 32u * 2u);
    EXPECT_EQ(e->wave_indices[64], 33u) << "the second band starts with the second ring";
    Frame(2000);
    EXPECT_NEAR(e->settings.radius, 11.0f, 1e-4f);
    EXPECT_NEAR(e->settings.start_alpha, 155.0f, 1e-3f);
    float top = 0.0f, wide = 0.0f;
    for (const WaveVertex& w : e->wave_vertices) {
        top = std::max(top, w.y);
        wide = std::max(wide, w.x);
    }
    // The height is half the radius: 11 gives a top of 5.5, while the width along x is the full
    // 11.
    EXPECT_NEAR(top, 5.5f, 1e-3f);
    EXPECT_NEAR(wide, 11.0f, 1e-2f);
    EXPECT_EQ(e->wave_vertices[0].colour >> 24, 155u);
    const auto draws = lines("DrawIndexedPrimitiveUP");
    ASSERT_FALSE(draws.empty());
    // All bands form one strip: 2048 indices give 2046 triangles.
    EXPECT_NE(draws.back().find("(5, 0, 1089, 2046,"), std::string::npos) << draws.back();
    Frame(3540);
    ASSERT_NE(slot, nullptr);
    Frame(3560);
    EXPECT_EQ(slot, nullptr);

    // Shrinking: it ends when its radius reaches 0, alpha left or not.
    ShockWave3DSettings s;
    // The default radius of 1 shrinking at 2 per second reaches 0 after half a second, at 10500,
    // between the two later frames. The alpha speed of 0 rules out an end by fading.
    s.radius_speed = -2.0f;
    s.alpha_speed = 0.0f;
    slot = add_wave<ShockWave3DEffect>(&s);
    slot->SetHolder(slot);
    Frame(10000);
    Frame(10480);
    ASSERT_NE(slot, nullptr);
    Frame(10520);
    EXPECT_EQ(slot, nullptr);
}

TEST_F(ShockWave, SphereScrollModesFollowTheirOwnOffsets)
{
    ShockWave3DSettings s;
    // With scroll_fx off, the first texture's offsets multiply its coordinates instead of being
    // added. The second texture adds its own offsets either way.
    s.scroll_fx = false;
    s.second_u_scroll_speed = 3.0f;
    s.second_v_scroll_speed = 0.0f;
    auto* e = add_wave<ShockWave3DEffect>(&s);
    Frame(1000);
    for (const WaveVertex& w : e->wave_vertices) {
        ASSERT_EQ(w.u, 0.0f) << "offsets of 0 multiply every coordinate to 0";
        ASSERT_EQ(w.v, 0.0f);
    }
    Frame(1500);
    EXPECT_NEAR(e->u_offset, 0.5f, 1e-6f);
    EXPECT_NEAR(e->second_u_offset, 1.5f, 1e-6f);
    EXPECT_EQ(e->second_v_offset, 0.0f);
    // There are 33 vertices to a ring, and ring 16 of 0 to 32 is halfway down. Its first vertex
    // has a base u of 1, so half a second gives 1 x 0.5 for the first texture and 1 + 3 x 0.5 =
    // 2.5 for the second.
    const WaveVertex& w = e->wave_vertices[33 * 16 + 0]; // the equator, along x
    EXPECT_NEAR(w.u, 1.0f * 0.5f, 1e-4f) << "multiplied";
    EXPECT_NEAR(w.su, 1.0f + 1.5f, 1e-4f) << "the second texture keeps adding";
}

TEST_F(ShockWave, CountsFromTheDefinitionFileAreHeldToWhatIndicesReach)
{
    // Indices have 16 bits, so at most 65536 vertices can be reached. A ring uses 2 x (segments +
    // 1): one segment, the least allowed, gives 4 and 32767 gives 65536. For the sphere the
    // product of both directions has to fit, and 1001 x 1001 is far beyond it.
    LoadDefinitions("[a.ShockWave.zero]\nNRSegments=0\n[a.ShockWave.huge]\nNRSegments=2000000000\n"
                    "[a.ShockWave.neg]\nNRSegments=-5\n"
                    "[a.ShockWave3D.zero]\nnrUSegs=0\nnrVSegs=-3\n[a.ShockWave3D.huge]\nnrUSegs=1000\nnrVSegs=1000\n"
                    "[a.ShockWave3D.long]\nnrUSegs=100000\nnrVSegs=1\n");
    struct Case {
        const char* instance;
        std::size_t vertices;
    };
    for (const Case& c : {Case{"zero", 4}, {"huge", 65536}, {"neg", 4}}) {
        auto* e = add_wave<ShockWaveEffect>(static_cast<const ShockWaveSettings*>(nullptr));
        ASSERT_EQ(e->ReadDefinition("a", c.instance), 0);
        // No frame runs in this test, so the geometry is built by hand after the definition has
        // been read.
        e->BuildRing();
        EXPECT_EQ(e->wave_vertices.size(), c.vertices) << c.instance;
        EXPECT_LE(*std::max_element(e->wave_indices.begin(), e->wave_indices.end()), 65535) << c.instance;
    }
    for (const char* instance : {"zero", "huge", "long"}) {
        auto* e = add_wave<ShockWave3DEffect>(static_cast<const ShockWave3DSettings*>(nullptr));
        ASSERT_EQ(e->ReadDefinition("a", instance), 0);
        e->BuildSphere();
        // built_u and built_v are the counts really used after limiting, which may differ from the
        // definition's. The index count must follow them, or the strip would name vertices that do
        // not exist.
        EXPECT_GE(e->built_u, 1) << instance;
        EXPECT_GE(e->built_v, 1) << instance;
        EXPECT_LE(e->wave_vertices.size(), 65536u) << instance;
        EXPECT_EQ(e->wave_indices.size(), std::size_t(e->built_u) * std::size_t(e->built_v) * 2) << instance;
        for (std::uint16_t i : e->wave_indices) ASSERT_LT(i, e->wave_vertices.size()) << instance;
    }
}

TEST_F(ShockWave, DefinitionKeysAndTheSecondTexture)
{
    LoadDefinitions("[hull.ShockWave.small]\nInnerAlpha=50\nOuterRadius=3\nNRSegments=8\nSecondTexture=none.tga\n"
                    "UseTransform=yes\n");
    auto* e = add_wave<ShockWaveEffect>(static_cast<const ShockWaveSettings*>(nullptr));
    // An odd value set beforehand shows that reading resets the settings even when the section is
    // missing and -1 comes back. Changes made by code must therefore follow the read.
    e->settings.inner_scale_speed = 99.0f;
    EXPECT_EQ(e->ReadDefinition("hull", "missing"), -1);
    EXPECT_EQ(e->settings.inner_scale_speed, 5.0f) << "the defaults were applied";
    ASSERT_EQ(e->ReadDefinition("hull", "small"), 0);
    EXPECT_EQ(e->settings.inner_alpha, 50.0f);
    EXPECT_EQ(e->settings.outer_radius, 3.0f);
    EXPECT_EQ(e->settings.segments, 8);
    EXPECT_TRUE(e->settings.use_transform);
    // Only the id shows the failed load. The name is kept, and WriteDefinition below writes it out
    // again.
    EXPECT_EQ(e->second_texture_id, -1) << "a texture that cannot be loaded leaves stage 1 off";

    e->WriteDefinition("out", "ring");
    EffectSection* w = EffectDefinitionStore::FindSection("out", "ShockWave", "ring");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(EffectDefinitionStore::GetString(w, "NRSegments"), nullptr);
    EXPECT_STREQ(EffectDefinitionStore::GetString(w, "NRSegments"), "8");
    EXPECT_STREQ(EffectDefinitionStore::GetString(w, "SecondTexture"), "none.tga");
    // UseTransform has to be the last key written, so a key added after it breaks this check.
    EXPECT_EQ(w->keys.back().name, "UseTransform");
}

} // namespace
