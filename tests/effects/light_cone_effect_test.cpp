// The light effect: its device spot light (set up, following the parent, given back) and the sprite of
// its cone in view space.
#include "effect_fixture.h"

#include "platform/render/recording_device.h"

#include <cmath>

namespace {

using LightCone = EffectTest;

// Creates the light and hands it to effect_list, then returns it under its own type so that tests
// can reach light_id and cone_vertices.
LightEffect* add_light(const LightSettings& s, const Vector& at = Vector())
{
    return static_cast<LightEffect*>(effect_list.Add(new LightEffect(at, &s, 0, "", 9)));
}

TEST_F(LightCone, DeviceLightIsSetUpAndFollowsTheParent)
{
    LightSettings s;
    // Deliberately not of unit length, so that the check on the direction further down proves it
    // is normalised.
    s.light_direction = Vector(0.0f, 0.0f, 2.0f);
    s.light_range = 30.0f;
    s.cone_angle = 0.5f;
    s.light_colour = 0x80FF8000u;
    LightEffect* e = add_light(s, Vector(1.0f, 0.0f, 0.0f));
    const int id = e->light_id;
    ASSERT_GE(id, 0);
    GfxDevice& g = *device;
    int type = 0;
    g.GetLightType(id, type);
    // 2 is Direct3D's value for a spot light.
    EXPECT_EQ(type, 2);
    // Each variable starts at a value other than the expected one, so a getter that writes nothing
    // fails the test.
    float inner = 0, outer = 0, range = 0, a0 = 0, a1 = 1, a2 = 1, falloff = 0;
    g.GetLightSpotCone(id, inner, outer);
    // The inner cone is nine tenths of the outer: 0.9 * 0.5 = 0.45.
    EXPECT_FLOAT_EQ(inner, 0.45f);
    EXPECT_FLOAT_EQ(outer, 0.5f);
    g.GetLightRange(id, range);
    EXPECT_EQ(range, 30.0f);
    g.GetLightFalloff(id, falloff);
    EXPECT_EQ(falloff, 1.0f);
    g.GetLightAttenuation(id, a0, a1, a2);
    // A constant term of 1 with the other two at 0 means the light does not weaken with distance
    // inside its range.
    EXPECT_EQ(a0, 1.0f);
    EXPECT_EQ(a1 + a2, 0.0f);
    std::uint32_t diffuse = 0, ambient = 1;
    g.GetLightDiffuse(id, diffuse);
    g.GetLightAmbient(id, ambient);
    EXPECT_EQ(diffuse & 0x00FFFFFFu, 0x00FF8000u);
    EXPECT_EQ(ambient & 0x00FFFFFFu, 0u);
    EXPECT_TRUE(g.IsLightEnabled(id));

    // The parent turned a quarter about y and moved: the light goes with it every frame.
    Matrix parent;
    // With row vectors this turns +x into -z and +z into +x. The light's offset (1, 0, 0) becomes
    // (0, 0, -1), and the parent's translation makes it (0, 5, -1); the direction (0, 0, 2)
    // becomes +x.
    parent.m[0][0] = 0.0f, parent.m[0][2] = -1.0f, parent.m[2][0] = 1.0f, parent.m[2][2] = 0.0f;
    parent.SetTranslation(Vector(0.0f, 5.0f, 0.0f));
    e->transform.SetParentMatrix(&parent);
    Frame(1000);
    Vector at, direction;
    g.GetLightPosition(id, at);
    g.GetLightDirection(id, direction);
    EXPECT_NEAR(at.x, 0.0f, 1e-5f);
    EXPECT_NEAR(at.y, 5.0f, 1e-5f);
    EXPECT_NEAR(at.z, -1.0f, 1e-5f);
    EXPECT_NEAR(direction.x, 1.0f, 1e-5f) << "turned and normalised";
    EXPECT_NEAR(direction.Length(), 1.0f, 1e-5f);
    // The matrix is changed in place without another SetParentMatrix call: the effect keeps its
    // address and reads it again each frame, so the matrix must live as long as it is attached.
    parent.SetTranslation(Vector(0.0f, 9.0f, 0.0f));
    Frame(1100);
    g.GetLightPosition(id, at);
    EXPECT_NEAR(at.y, 9.0f, 1e-5f);
}

TEST_F(LightCone, OneLightPerEffectAcrossReloadsAndNoneAfterIt)
{
    LoadDefinitions("[ship.Light.spot]\nTexture=cone.tga\n");
    // Counts are compared with this starting number, so lights that are already enabled do not
    // matter.
    const int before = device->CountEnabledLights();
    LightEffect* e = add_light(LightSettings{});
    EXPECT_EQ(e->ReadDefinition("ship", "spot"), 0);
    e->LoadTexture();
    // The constructor, ReadDefinition and LoadTexture have each set up a light by now; if one
    // failed to release the previous light, the count would be higher.
    EXPECT_EQ(device->CountEnabledLights(), before + 1) << "each restart replaces the light";
    effect_list.Remove(e);
    EXPECT_EQ(device->CountEnabledLights(), before) << "removal takes the light away";

    LightSettings dark;
    dark.make_light = false;
    e = add_light(dark);
    // -1 marks an effect that holds no device light.
    EXPECT_EQ(e->light_id, -1);
    EXPECT_EQ(device->CountEnabledLights(), before);
}

TEST_F(LightCone, ConeSpritePointsFromTheLightAlongItsBeam)
{
    // The camera is 100 units back: a light at the origin looking along x.
    LightSettings s;
    s.light_direction = Vector(1.0f, 0.0f, 0.0f);
    s.light_range = 10.0f;
    s.cone_angle = 1.0f;
    LightEffect* e = add_light(s);
    rec().ClearLog();
    Frame(1000);
    const EffectVertex* v = e->cone_vertices;
    EXPECT_EQ(v[0].z, 100.0f) << "view space";
    EXPECT_EQ(v[0].colour, 0x00FFFFFFu) << "the default colour is clear: the sprite shows nothing";
    EXPECT_EQ(v[2].colour, 0u);
    // Vertex 0 is the tip at the light and vertex 2 the middle of the far edge, one range of 10
    // further along the beam.
    EXPECT_NEAR(v[2].x, 10.0f, 1e-4f);
    // cone_angle is the full opening, so each side spreads by half of it: 2 * 10 * tan(0.5) is
    // about 10.93 across the far edge between vertices 3 and 4.
    EXPECT_NEAR(std::fabs(v[3].y - v[4].y), 2.0f * 10.0f * std::tan(0.5f), 1e-3f);
    EXPECT_EQ(v[3].u, 1.0f);
    EXPECT_EQ(v[2].u, 0.5f);
    const auto draws = lines("DrawIndexedPrimitiveUP");
    ASSERT_EQ(draws.size(), 1u);
    // In Direct3D's argument order this is a triangle list (4) from vertex 0 with 5 vertices and 2
    // triangles.
    EXPECT_NE(draws[0].find("(4, 0, 5, 2,"), std::string::npos) << draws[0];
    EXPECT_TRUE(device->IsLightEnabled(e->light_id)) << "while the light shines";

    // Looking straight along the line of sight: no width, and nothing undefined.
    e->settings.light_direction = Vector(0.0f, 0.0f, 1.0f);
    Frame(1100);
    EXPECT_EQ(v[3].x, v[4].x);
    EXPECT_EQ(v[3].y, v[4].y);
    EXPECT_FALSE(std::isnan(v[3].x));
}

} // namespace
