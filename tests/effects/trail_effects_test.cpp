// The trails of emitter tags and blast fragments and a grenade's smoke, as the game's code makes them.
#include "effect_fixture.h"

#include "dynamics/model_tags.h"
#include "effects/trail_effects.h"
#include "hud/g2d.h"
#include "models/model_node.h"

#include <memory>

namespace {

using Trails = EffectTest;

// A node with one contrail tag at (0, 0, -1) pointing along -z.
std::unique_ptr<ModelNode> engine_node(const char* tag_name)
{
    auto node = std::make_unique<ModelNode>();
    ModelNodeTag tag;
    tag.kind = TAG_CONTRAIL;
    tag.vectors[0] = Vector(0.0f, 0.0f, -1.0f);
    // The second vector differs from the first by (0, 0, -2), which is not of unit length. A beam
    // of length 10 therefore ends at z = -1 - 10 = -11 only if the tag's direction is brought to
    // length 1 first.
    tag.vectors[1] = Vector(0.0f, 0.0f, -3.0f);
    tag.vector_count = 2;
    tag.SetText(tag_name);
    node->AddTag(tag);
    return node;
}

TEST_F(Trails, AnEngineBeamStaysWithItsSectionAndFadesWithout)
{
    // The section is found by joining the name given to `attach_named_emitters` with the tag's
    // text, "fighter" and "ENGINE". Both alpha speeds are 0, so this beam keeps its alpha however
    // long it runs.
    LoadDefinitions("[fighter.Laser.ENGINE]\nTexture=beam7.tga\nStartALpha=220\nEndAlpha=0\n"
                    "StartAlphaSpeed=0\nEndAlphaSpeed=0\nLength=10\n");
    // The second pass names its tag "EXHAUST", which has no section, so the beam runs on its
    // defaults. Texture and length come out the same in both passes; only the fading tells them
    // apart.
    for (const bool with_section : {true, false}) {
        auto node = engine_node(with_section ? "ENGINE" : "EXHAUST");
        bool found = false;
        attach_named_emitters(node.get(), "fighter", found);
        EXPECT_TRUE(found);
        auto* beam = dynamic_cast<LaserEffect*>(node->tags->effect);
        ASSERT_NE(beam, nullptr) << with_section;
        EXPECT_TRUE(effect_list.Contains(beam));
        EXPECT_EQ(beam->transform.parent_node, node.get());
        EXPECT_EQ(beam->texture_name, with_section ? "beam7.tga" : "beam7.tga");
        EXPECT_NEAR(beam->settings.end_point.z, -11.0f, 1e-4f) << "10 along the tag's direction";
        // Two seconds in steps of 100 ms, about twice what the default beam needs to fade.
        for (std::uint32_t ms = 1000; ms <= 3000; ms += 100) Frame(ms);
        if (with_section) {
            ASSERT_EQ(node->tags->effect, beam) << "the trail stays";
            EXPECT_EQ(beam->settings.start_alpha, 220.0f);
        } else {
            // The beam may have been deleted by now, so the test reads the tag's own pointer and
            // passes `beam` on merely as an address.
            EXPECT_EQ(node->tags->effect, nullptr) << "the defaults fade it within about a second";
            EXPECT_FALSE(effect_list.Contains(beam));
        }
        node.reset();
        EXPECT_FALSE(effect_list.Contains(beam)) << "the tag takes its trail along";
    }
}

TEST_F(Trails, SmokeAndDustTrailsDifferInTheirBlending)
{
    // These two never enter the effect list, so the test has to own them.
    std::unique_ptr<ParticleEffect> smoke(create_trail_smoke(Vector(1.0f, 2.0f, 3.0f), Vector(0.0f, 0.0f, 1.0f), false));
    std::unique_ptr<ParticleEffect> dust(create_trail_smoke(Vector(), Vector(0.0f, 0.0f, 1.0f), true));
    ASSERT_NE(dynamic_cast<SmokeEffect*>(smoke.get()), nullptr);
    EXPECT_EQ(smoke->particles.size(), 10u);
    EXPECT_EQ(smoke->transform.offset.z, 3.0f);
    EXPECT_EQ(smoke->blend_mode, 0);
    EXPECT_EQ(dust->blend_mode, 1);
    EXPECT_EQ(smoke->texture_name, "particle_smoke1.tga");
}

TEST_F(Trails, FragmentTrailsByTextureAndTheGrenadesSmoke)
{
    // The three particle counts differ, so the size of a trail shows which section shaped it.
    LoadDefinitions("[grenade.Smoke.trail]\nNumParticles=20\nTexture=particle_smoke1.tga\nBirthRate=25\n"
                    "[grenade.Sparks.trail]\nNumParticles=12\nTexture=particle_fire1.tga\n"
                    "[grenade.Smoke.explosion]\nNumParticles=24\nTexture=particle_smoke1.tga\n");
    // The render origin is global. It is put back before the first ASSERT, which would leave the
    // test early and carry the moved origin into later tests. The fragment's x is 1010 - 1000 =
    // 10.
    const Vector3d saved_origin = render_origin;
    render_origin = Vector3d(1000.0, 0.0, 0.0);
    std::unique_ptr<ParticleEffect> smoke(create_fragment_trail(Vector3d(1010.0, 5.0, 0.0), "particle_smoke1.tga"));
    std::unique_ptr<ParticleEffect> fire(create_fragment_trail(Vector3d(1010.0, 5.0, 0.0), "particle_fire1.tga"));
    render_origin = saved_origin;
    ASSERT_NE(dynamic_cast<SmokeEffect*>(smoke.get()), nullptr);
    ASSERT_NE(dynamic_cast<SparksEffect*>(fire.get()), nullptr);
    EXPECT_EQ(smoke->particles.size(), 20u) << "shaped by [grenade.Smoke.trail]";
    EXPECT_EQ(fire->particles.size(), 12u) << "shaped by [grenade.Sparks.trail]";
    EXPECT_EQ(smoke->transform.offset.x, 10.0f) << "where the fragment starts, from the render origin";
    EXPECT_EQ(smoke->transform.parent_node, nullptr);

    auto node = std::make_unique<ModelNode>();
    // The translation is set before the smoke is made, because the world position is checked
    // without running a frame.
    node->last_world_tm.SetTranslation(Vector(0.0f, 50.0f, 0.0f));
    auto* grenade = static_cast<SmokeEffect*>(effect_list.Add(create_grenade_smoke(node.get())));
    EXPECT_EQ(grenade->particles.size(), 24u);
    EXPECT_EQ(grenade->transform.parent_node, node.get());
    EXPECT_EQ(grenade->transform.world_position.y, 50.0f) << "at the model's node";
    EXPECT_EQ(create_grenade_smoke(nullptr), nullptr);
    node.reset();
    EXPECT_FALSE(effect_list.Contains(grenade)) << "the node's smoke goes with the node";
}

} // namespace
