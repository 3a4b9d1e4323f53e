// The laser beam: fading ends, the beam built in view space, the flare and the definition keys.
#include "effect_fixture.h"

#include "gfx/texture_files.h"

#include <cmath>
#include <memory>

namespace {

using Laser = EffectTest;

// Changes the end point alone; the tests rely on the other defaults, such as both alphas starting
// at 255 and a tiling of 10.
LaserSettings beam_to(const Vector& end)
{
    LaserSettings s;
    s.end_point = end;
    return s;
}

// The camera 100 units back along -z, as the fixture's frames place it.
void camera_back(GfxDevice& d)
{
    // Row 3 of the matrix holds the translation, so a point at world z 0 arrives at view z 100.
    Matrix view;
    view.m[3][2] = 100.0f;
    d.SetWVM(view);
}

// Each end loses its speed times the frame's seconds from its alpha, and the effect goes once both
// are 0. With steps of 0.5 s the start falls 255, 205, 155 and so on, the end 255, 105, 0.
TEST_F(Laser, EndsFadeAtTheirSpeedsUntilTheBeamIsDeleted)
{
    LaserSettings s = beam_to(Vector(10.0f, 0.0f, 0.0f));
    s.start_alpha_speed = 100.0f;
    s.end_alpha_speed = 300.0f;
    s.scroll_speed = 2.0f;
    auto* e = static_cast<LaserEffect*>(effect_list.Add(new LaserEffect(Vector(), &s, 0, "", 8)));
    // The holder is set to null when the effect is deleted. The test must watch slot from then on,
    // since e itself would dangle.
    LaserEffect* slot = e;
    e->SetHolder(slot);
    EXPECT_EQ(e->live_count, 1);
    EXPECT_TRUE(e->particles.empty());
    // The fade follows this step and not the millisecond times given to Frame: 100 per second for
    // 0.5 s takes 50 off the start alpha.
    device->frame_seconds = 0.5f;
    Frame(1000);
    EXPECT_FLOAT_EQ(e->settings.start_alpha, 205.0f);
    EXPECT_FLOAT_EQ(e->settings.end_alpha, 105.0f);
    EXPECT_FLOAT_EQ(e->scroll, 1.0f);
    // Vertex 0 belongs to the far end, with alpha 105 = 0x69, and vertex 3 to the near end, with
    // 205 = 0xCD.
    EXPECT_EQ(e->beam_vertices[0].colour, 0x69696969u) << "every byte of an end's colour is its alpha";
    EXPECT_EQ(e->beam_vertices[3].colour, 0xCDCDCDCDu);
    EXPECT_FLOAT_EQ(e->beam_vertices[0].v, 10.0f + 1.0f - 0.01f) << "tiling + scroll at the far end";
    EXPECT_FLOAT_EQ(e->beam_vertices[3].v, 1.01f);
    Frame(1500);
    EXPECT_EQ(e->settings.end_alpha, 0.0f) << "held at 0";
    ASSERT_NE(slot, nullptr) << "alive while one end shows";
    // The start alpha is 155 here and drops by 50 a frame: 105, 55, 5, then 0 at 3500 ms. The loop
    // stops as soon as slot is null.
    for (std::uint32_t ms = 2000; ms <= 4000 && slot; ms += 500) Frame(ms);
    EXPECT_EQ(slot, nullptr);

    // Both speeds 0: the beam stays.
    s.start_alpha_speed = s.end_alpha_speed = 0.0f;
    e = static_cast<LaserEffect*>(effect_list.Add(new LaserEffect(Vector(), &s, 0, "", 8)));
    for (std::uint32_t ms = 5000; ms <= 10000; ms += 500) Frame(ms);
    EXPECT_TRUE(effect_list.Contains(e));
}

TEST_F(Laser, BeamIsAStripAcrossTheLineOfSightThatVanishesEndOn)
{
    camera_back(*device);
    // Across the view: a strip 2 x thickness wide, each end keeping its depth.
    LaserSettings s = beam_to(Vector(10.0f, 0.0f, 0.0f));
    s.thickness = 1.5f;
    LaserEffect across(Vector(), &s, 0, "", 8);
    across.BuildBeam();
    ASSERT_TRUE(across.beam_built);
    // Vertices 0 and 1 are the two sides of the far end, so their distance is the full width: 2 x
    // 1.5 = 3.
    EXPECT_NEAR(std::fabs(across.beam_vertices[1].y - across.beam_vertices[0].y), 3.0f, 1e-4f);
    EXPECT_NEAR(across.beam_vertices[0].x, 10.0f, 1e-4f);
    EXPECT_NEAR(across.beam_vertices[2].z, 100.0f, 1e-4f);
    EXPECT_EQ(across.beam_vertices[2].colour, 0xFFFFFFFFu);

    // Turned end-on: facing 1 hides it, facing 0.985 halves both alphas.
    struct Case {
        float facing;
        std::uint32_t alpha;
    };
    for (const Case c : {Case{1.0f, 0u}, Case{0.985f, 128u}, Case{0.9f, 255u}}) {
        // Makes the beam 10 units long whatever the case, with facing as the cosine between it and
        // the direction toward the camera at -z. For 0.985 side is about 0.173, and the end point
        // is (1.73, 0, -9.85).
        const float side = std::sqrt(1.0f - c.facing * c.facing);
        LaserEffect e(Vector(), nullptr, 0, "", 8);
        e.settings.end_point = Vector(side * 10.0f, 0.0f, -c.facing * 10.0f);
        e.BuildBeam();
        EXPECT_NEAR(double(e.beam_vertices[0].colour >> 24), double(c.alpha), 1.0) << c.facing;
        // With facing 1 the beam runs along the line of sight and has no direction across it;
        // normalising that zero vector carelessly would put NaN into the vertices.
        for (const EffectVertex& v : e.beam_vertices) EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y)) << c.facing;
    }
}

TEST_F(Laser, AZeroLengthBeamBuildsAndDrawsNothing)
{
    camera_back(*device);
    auto* e = static_cast<LaserEffect*>(effect_list.Add(new LaserEffect(Vector(1.0f, 2.0f, 3.0f), nullptr, 0, "", 8)));
    // The end point is a position, not an offset, so setting it to the effect's own position gives
    // a beam of length 0.
    e->settings.end_point = Vector(1.0f, 2.0f, 3.0f);
    e->BuildBeam();
    EXPECT_FALSE(e->beam_built);
    for (const EffectVertex& v : e->beam_vertices) EXPECT_FALSE(std::isnan(v.x));
    rec().ClearLog();
    e->Render();
    EXPECT_TRUE(lines("DrawIndexedPrimitiveUP").empty());
    // Ten units along z from the same start: the next build must recover from the earlier refusal.
    e->settings.end_point = Vector(1.0f, 2.0f, 13.0f);
    e->BuildBeam();
    e->Render();
    EXPECT_EQ(lines("DrawIndexedPrimitiveUP").size(), 1u) << "a beam of some length is drawn";
}

// With fade_flare off, the flare alpha moves by 1000 per second toward 255 while the beam points
// at the camera and toward 0 when it points away. A step of 0.085 s is therefore 85: 85, 170, 255,
// then held.
TEST_F(Laser, FlareRampsOverAQuarterSecondOrFollowsTheFacing)
{
    camera_back(*device);
    LaserSettings s = beam_to(Vector(0.0f, 1.0f, -10.0f)); // pointing nearly at the camera
    s.fade_flare = false;
    s.flare_size = 2.0f;
    s.thickness = 3.0f;
    LaserEffect e(Vector(), &s, 0, "", 8);
    e.flare_texture_id = 0; // as if a flare texture were loaded
    device->frame_seconds = 0.085f;
    for (float a : {85.0f, 170.0f, 255.0f, 255.0f}) {
        e.BuildBeam();
        EXPECT_NEAR(e.flare_alpha, a, 1e-3f);
    }
    EXPECT_NEAR(e.flare_vertices[2].x - e.flare_vertices[0].x, 6.0f, 1e-4f) << "flare size x thickness";
    e.settings.end_point = Vector(0.0f, 0.0f, 10.0f); // away from the camera
    e.BuildBeam();
    EXPECT_NEAR(e.flare_alpha, 170.0f, 1e-3f);
    // With fade_flare on, the alpha is taken from the facing at once: it drops from 170 straight
    // to 0, where the ramp would have given 85.
    e.settings.fade_flare = true;
    e.BuildBeam();
    EXPECT_EQ(e.flare_alpha, 0.0f);
}

TEST_F(Laser, DefinitionLengthAndTheStartAlphaKey)
{
    LoadDefinitions("[o.Laser.long]\nLength=50\nStartAlpha=100\nEndAlpha=20\nThickness=4\nScrollSpeed=2\n"
                    "[o.Laser.short]\nTiling=3\n");
    LaserEffect e(Vector(1.0f, 0.0f, 0.0f), nullptr, 0, "", 8);
    e.settings.end_point = Vector(1.0f, 0.0f, 10.0f);
    // The beam starts at (1, 0, 0) and points along +z, so Length=50 moves the end point from z 10
    // to z 50 and leaves x alone.
    ASSERT_EQ(e.ReadDefinition("o", "long"), 0);
    EXPECT_NEAR(e.settings.end_point.z, 50.0f, 1e-4f) << "the stored length along the beam's direction";
    EXPECT_NEAR(e.settings.end_point.x, 1.0f, 1e-4f);
    EXPECT_EQ(e.settings.start_alpha, 100.0f) << "keys are read whatever their letter case";
    EXPECT_EQ(e.settings.thickness, 4.0f);
    EXPECT_EQ(e.live_count, 1);

    // Without a length, or without a direction, the end point stays.
    ASSERT_EQ(e.ReadDefinition("o", "short"), 0);
    EXPECT_NEAR(e.settings.end_point.z, 50.0f, 1e-4f);
    EXPECT_EQ(e.settings.tiling, 3.0f);
    // Back to the default and not the 100 read before: every read starts from default settings,
    // and only the end point is carried over.
    EXPECT_EQ(e.settings.start_alpha, 255.0f);
    // Start and end now coincide, so there is no direction along which to lay the length of 50,
    // and the end point has to stay without a division by zero.
    e.settings.end_point = e.transform.offset;
    ASSERT_EQ(e.ReadDefinition("o", "long"), 0);
    EXPECT_EQ(e.settings.end_point.z, 0.0f);
    EXPECT_FALSE(std::isnan(e.settings.end_point.x));

    e.settings.end_point = Vector(1.0f, 0.0f, 8.0f);
    // The end point is saved as a length only: from (1, 0, 0) to (1, 0, 8) is 8. Its direction has
    // to come from the effect that reads the section.
    e.WriteDefinition("w", "y");
    EffectSection* w = EffectDefinitionStore::FindSection("w", "Laser", "y");
    float length = 0.0f;
    EffectDefinitionStore::GetFloat(w, "Length", length);
    EXPECT_EQ(length, 8.0f);
    EXPECT_NE(EffectDefinitionStore::GetString(w, "StartALpha"), nullptr);

    // A missing section: defaults, -1, the end point kept.
    EXPECT_EQ(e.ReadDefinition("o", "missing"), -1);
    EXPECT_EQ(e.settings.thickness, 2.0f);
    EXPECT_EQ(e.settings.end_point.z, 8.0f);
}

// Uses the texture file fixture because the reference counts need textures that are really loaded
// from pictures.
class LaserFlare : public TextureFilesTest {};

TEST_F(LaserFlare, ReadingTheSectionAgainReloadsTheFlare)
{
    picture("four/flare.tga", 4, 4);
    picture("four/beam.tga", 4, 4);
    GfxDevice& d = open();
    std::istringstream in("[o.Laser.f]\nTexture=beam.tga\nFlareTexture=flare.tga\n");
    EffectDefinitionStore::Load(in);
    std::unique_ptr<LaserEffect> e(new LaserEffect(Vector(), nullptr, 0, "", 8));
    ASSERT_EQ(e->ReadDefinition("o", "f"), 0);
    ASSERT_GE(e->flare_texture_id, 0);
    EXPECT_GE(e->texture_id, 0);
    ASSERT_EQ(e->ReadDefinition("o", "f"), 0);
    ASSERT_GE(e->flare_texture_id, 0);
    // Each load takes a reference, so a second read that kept the first one would show 2 here.
    EXPECT_EQ(d.GetTextureRecord(e->flare_texture_id)->refs, 1) << "the old flare reference was given back";
    // The effect is destroyed before the definition store is emptied and while the device that
    // holds its textures still exists.
    e.reset();
    EffectDefinitionStore::Reset();
}

} // namespace
