// The shield: its sphere, the cap a hit lights, the fading and the pulse of its alphas, its texture, its
// definition keys and its draw.
#include "effect_fixture.h"

#include "effects/shield_effect.h"
#include "platform/render/recording_device.h"

namespace {

using Shield = EffectTest;

ShieldEffect* add_shield(const ShieldSettings* s = nullptr, const char* texture = "shock8.tga")
{
    return static_cast<ShieldEffect*>(effect_list.Add(new ShieldEffect(Vector(), s, 0, texture, 12)));
}

// The settings the hit code gives.
ShieldSettings hit_code_settings()
{
    ShieldSettings s;
    s.alpha_range = 10.0f;
    s.alpha_speed = 50.0f;
    s.alpha_start = 30.0f;
    s.pulse = 0;
    s.tex_move_speed = 0.2f;
    s.tex_rot_speed = 0.3f;
    return s;
}

TEST_F(Shield, SphereCountsAndItsDrawOnlyWhileLit)
{
    ShieldSettings s = hit_code_settings();
    ShieldEffect* e = add_shield(&s);
    EXPECT_EQ(e->vertices.size(), 4225u);
    EXPECT_EQ(e->indices.size(), 8192u);
    EXPECT_EQ(e->indices[1], 65u);
    EXPECT_EQ(e->indices[128], 65u) << "the second ring band starts at the second ring";
    EXPECT_EQ(e->vertices[0].y, 1000.0f) << "the top pole";
    rec().ClearLog();
    Frame(1000);
    EXPECT_TRUE(lines("DrawIndexedPrimitiveUP").empty()) << "invisible until hit";
    e->AddHit(Vector(0.0f, 5.0f, 0.0f), 0.5f, 0);
    Frame(1100, 3000.0f); // from outside the shell
    const auto draws = lines("DrawIndexedPrimitiveUP");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NE(draws[0].find("(5, 0, 4225, 8189,"), std::string::npos) << draws[0];
    EXPECT_FALSE(device->pixel_shaders.empty()) << "the shield's shader was assembled";
}

// The shield of the craft the camera sits in (the cockpit views) holds the eye: the eye so near its shell
// that the near plane cuts the shell along a straight line across the whole view, the sky plain on one
// side and the lit shield on the other. Such a shell is not drawn; seen from outside it is, even from just
// beyond its surface.
TEST_F(Shield, NotDrawnAroundTheEye)
{
    ShieldSettings s = hit_code_settings();
    s.radius = 5.0f;
    s.scale = Vector(1.0f, 0.3f, 0.8f); // a fighter's flat shell, 1.5 units above and below its middle
    ShieldEffect* e = add_shield(&s);
    e->AddHit(Vector(0.0f, 5.0f, 0.0f), 2.0f, 0);
    const struct {
        float back; // the eye this far back along -z from the shell's middle
        bool drawn;
    } cases[] = {{0.0f, false}, {3.9f, false}, {4.1f, true}, {100.0f, true}};
    std::uint32_t ms = 1000;
    for (const auto& c : cases) {
        rec().ClearLog();
        Frame(ms += 10, c.back);
        EXPECT_EQ(lines("DrawIndexedPrimitiveUP").size(), c.drawn ? 1u : 0u) << "eye " << c.back << " back";
    }
}

TEST_F(Shield, HitLightsTheCapAroundItsDirection)
{
    ShieldSettings s;
    s.radius = 10.0f;
    s.scale = Vector(1.0f, 0.5f, 1.0f);
    ShieldEffect* e = add_shield(&s);
    const std::size_t bottom = e->vertices.size() - 1;
    e->AddHit(Vector(0.0f, 3.0f, 0.0f), 0.5f, 0);
    EXPECT_EQ(e->vertices[0].colour >> 24, 255u) << "toward the hit";
    EXPECT_EQ(e->vertices[bottom].colour, 0u) << "opposite";
    EXPECT_EQ(e->hit_alpha, 255.0f);
    EXPECT_EQ(e->shield_alpha, 0.0f) << "a pulsing shield keeps its own alpha";

    // A wide spread lights everything; mode 1 lights around the point's direction as it is.
    e->AddHit(Vector(0.0f, -1.0f, 0.0f), 2.0f, 1);
    EXPECT_EQ(e->vertices[0].colour >> 24, 255u);
    e->AddHit(Vector(0.0f, -1.0f, 0.0f), 0.5f, 1);
    EXPECT_EQ(e->vertices[0].colour, 0u);
    EXPECT_EQ(e->vertices[bottom].colour >> 24, 255u);

    // Mode 2 changes nothing.
    const std::vector<EffectVertex> kept = e->vertices;
    e->hit_alpha = 7.0f;
    e->AddHit(Vector(0.0f, 3.0f, 0.0f), 2.0f, 2);
    EXPECT_EQ(e->hit_alpha, 7.0f);
    for (std::size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(e->vertices[i].colour, kept[i].colour);

    // A hit at the centre has no direction: no vertex lit, and no division by zero.
    e->AddHit(Vector(), 2.0f, 0);
    EXPECT_EQ(e->hit_alpha, 255.0f);
    for (const EffectVertex& v : e->vertices) ASSERT_EQ(v.colour, 0u);
}

TEST_F(Shield, GlowAndCapFadeWithTheHitCodesSettings)
{
    ShieldSettings s = hit_code_settings();
    ShieldEffect* e = add_shield(&s);
    Frame(1000);
    e->AddHit(Vector(1.0f, 0.0f, 0.0f), 0.5f, 0);
    EXPECT_EQ(e->shield_alpha, 30.0f);
    Frame(1590);
    EXPECT_GT(e->shield_alpha, 0.0f);
    Frame(1610);
    EXPECT_EQ(e->shield_alpha, 0.0f) << "the glow lasts 0.6 s";
    Frame(1840);
    EXPECT_GT(e->hit_alpha, 0.0f);
    Frame(1860);
    EXPECT_LE(e->hit_alpha, 0.0f) << "the cap lasts 0.85 s";
    EXPECT_NEAR(e->tex_offset, 0.2f * 0.86f, 1e-4f);
    EXPECT_TRUE(effect_list.Contains(e)) << "the shield stays";
}

TEST_F(Shield, PulseReflectsBetweenItsBounds)
{
    ShieldEffect* e = add_shield(); // pulse on: 55 +- 20 at 55 per second
    Frame(1000);
    Frame(2000);
    EXPECT_NEAR(e->shield_alpha, 55.0f, 1e-3f);
    Frame(2500);
    EXPECT_NEAR(e->shield_alpha, 67.5f, 1e-3f) << "82.5 reflected at 75";
    EXPECT_EQ(e->falling, 1);
    Frame(3500);
    EXPECT_NEAR(e->shield_alpha, 57.5f, 1e-3f) << "12.5 reflected at 35";
    EXPECT_EQ(e->falling, 0);

    ShieldSettings high;
    high.alpha_start = 250.0f;
    high.alpha_range = 20.0f;
    EXPECT_NEAR(add_shield(&high)->settings.alpha_range, 4.99f, 1e-4f);
    ShieldSettings low;
    low.alpha_start = 5.0f;
    low.alpha_range = -20.0f;
    EXPECT_NEAR(add_shield(&low)->settings.alpha_range, 4.99f, 1e-4f);
}

TEST_F(Shield, TextureByNameAndDefinitionKeys)
{
    ShieldEffect* e = add_shield();
    const int id = e->texture_id;
    EXPECT_EQ(e->SetTexture("SHOCK8.TGA"), 0);
    EXPECT_EQ(e->texture_name, "shock8.tga");
    EXPECT_EQ(e->texture_id, id);
    EXPECT_EQ(e->SetTexture("shock7.tga"), -1) << "no such file here";
    EXPECT_EQ(e->texture_name, "shock7.tga");
    EXPECT_EQ(shield_effect_set_texture(nullptr, "x.tga"), 0);

    LoadDefinitions("[ship.Shield.main]\nAlphaStart=100\nDecalAlphaSpeed=20\nTexRotSpeed=2\n");
    e->settings.radius = 5.0f;
    EXPECT_EQ(e->ReadDefinition("ship", "none"), -1);
    EXPECT_EQ(e->settings.radius, 1000.0f) << "the defaults stay";
    ASSERT_EQ(e->ReadDefinition("ship", "main"), 0);
    EXPECT_EQ(e->settings.alpha_start, 100.0f);
    EXPECT_EQ(e->settings.hit_alpha_speed, 20.0f);
    EXPECT_EQ(e->settings.tex_rot_speed, 2.0f);
    EXPECT_EQ(e->settings.alpha_speed, 55.0f);
    EXPECT_EQ(e->WriteDefinition("ship", "out"), 0);
    EXPECT_EQ(EffectDefinitionStore::FindSection("ship", "Shield", "out"), nullptr) << "writes nothing";
}

} // namespace
