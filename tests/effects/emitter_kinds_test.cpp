// The emitter kinds (fireballs, bursts, node fire, wreck fire, impact sparks) and the special-effects
// manager's wall-clock steps, retirement and deletion.
#include "emitter_fixture.h"

#include "effects/model_effect_seams.h"
#include "gfx/sky_cube.h"
#include "platform/image/pixel_format.h"
#include "platform/render/render_codes.h"
#include "effects/shield_effect.h"
#include "effects/trail_effects.h"
#include "gfx/shader_manager.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

namespace {

using EmitterKinds = EmitterTest;

TEST_F(EmitterKinds, FireballTexturesCapacityExtentAndBurst)
{
    const char* tag_names[8] = {"explosion.dds",  "explosion.dds",  "explosion.dds",  "explosion.dds",
                                "explosion3.dds", "explosion3.dds", "explosion2.dds", "explosion2.dds"};
    const char* breakup_names[8] = {"explosion2.dds", "explosion2.dds", "explosion2.dds", "explosion2.dds",
                                    "explosion.dds",  "explosion.dds",  "explosion3.dds", "explosion3.dds"};
    for (int r = 0; r < 8; ++r) {
        EXPECT_STREQ(FireballEmitter::TagTexture(r), tag_names[r]) << r;
        EXPECT_STREQ(FireballEmitter::BreakupTexture(r), breakup_names[r]) << r;
    }

    // A small box: z extent 0.2 is 0.0176 of a fighter's, so the tag fireball and its burst are 50 times
    // larger; the break-up fireball keeps the plain ratio.
    ModelNode* small = Box(8.6314f, 7.083f, 0.2f);
    FireballEmitter tag_fireball(small, nullptr, 1);
    EXPECT_FLOAT_EQ(tag_fireball.extent.x, 50.0f);
    EXPECT_FLOAT_EQ(tag_fireball.extent.z, 0.2f / 11.38256f * 50.0f);
    ASSERT_EQ(tag_fireball.children.size(), 1u);
    EXPECT_FLOAT_EQ(tag_fireball.children[0]->extent.x, 50.0f);
    EXPECT_EQ(tag_fireball.capacity, 100);
    FireballEmitter breakup(small);
    EXPECT_FLOAT_EQ(breakup.extent.x, 1.0f);
    EXPECT_FLOAT_EQ(breakup.extent.z, 0.2f / 11.38256f);
    // Sizes and spread follow the extent: every particle starts at the node's centre, at most 1.5 x z.
    for (const EmitterParticle& p : breakup.particles) {
        EXPECT_EQ(p.position.x, 0.0f);
        EXPECT_EQ(p.life, 1.0f);
        EXPECT_GE(p.size, 0.5f * breakup.extent.z);
        EXPECT_LE(p.size, 2.5f * breakup.extent.z);
    }

    // A large explosion: 1250 fireball particles and a 500-particle burst.
    ModelNode* large = Box();
    large->large_explosion = 1;
    FireballEmitter big(large, nullptr, 1);
    EXPECT_EQ(big.capacity, 1250);
    EXPECT_EQ(big.children.at(0)->capacity, 500);
    EXPECT_EQ(FireballEmitter(large).capacity, 100);

    // With an environment map there is no burst.
    SkyCube sky(100.0f, 0xffffff);
    ASSERT_EQ(rec().CreateCubeTexture(4, 1, 0, kFormatA8R8G8B8, kPoolManaged, &sky.cube_texture), kRenderOk);
    ShaderManager::Instance()->SetEnvironmentMap(&sky);
    FireballEmitter plain(large, nullptr, 1);
    ShaderManager::Instance()->SetEnvironmentMap(nullptr);
    EXPECT_TRUE(plain.children.empty());
}

TEST_F(EmitterKinds, FireballTurnsBurnsOutAndStaysUntilItsOwnerRemovesIt)
{
    auto* e = new FireballEmitter(Box(), nullptr, 1);
    fx().AddEmitter(e);
    Step(1000);
    Step(1500);
    EXPECT_FLOAT_EQ(e->spin_angle, 0.5f * std::numbers::pi_v<float>);
    Step(2200);
    for (const EmitterParticle& p : e->particles) EXPECT_EQ(p.life, 0.0f);
    for (std::uint32_t ms = 2300; ms < 20000; ms += 1000) Step(ms);
    EXPECT_TRUE(Live(e)) << "a fireball never retires by itself";
    EXPECT_TRUE(e->children.at(0)->respawn) << "its burst keeps going";
}

TEST_F(EmitterKinds, ShockwaveSparksFadeWhiteAndRetireOneSecondAfterTheFirstStep)
{
    ModelNode* node = Box();
    node->large_sparks = 1;
    impact_effect_create(node, Vector(1.0f, 2.0f, 3.0f), Vector(0.0f, 0.0f, 1.0f));
    ASSERT_EQ(fx().live_emitters.size(), 1u);
    auto* e = dynamic_cast<ShockwaveEmitter*>(fx().live_emitters[0]);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(node->attached_effects, std::vector<ExplosionEmitter*>{e});
    for (const EmitterParticle& p : e->particles) {
        EXPECT_EQ(p.position.x, 1.0f);
        EXPECT_NEAR(p.velocity.Length(), 56.5f, 1e-3);
        EXPECT_GT(p.velocity.z, 0.0f) << "mostly along the hit direction";
        EXPECT_EQ(p.size, 1.0f);
    }
    Matrix view;
    view.m[3][2] = 100.0f;
    device->SetWVM(view);
    // Frames of 300 ms: white, alpha life x 255.
    const int alphas[] = {255, 178, 102, 25};
    std::uint32_t ms = 1000;
    for (int alpha : alphas) {
        e->CaptureWorldMatrix();
        Step(ms);
        ms += 300;
        ASSERT_TRUE(Live(e));
        EXPECT_EQ(e->quad_count, 50);
        EXPECT_EQ(e->vertices[0].colour & 0xffffffu, 0xffffffu);
        EXPECT_LE(std::abs(int(e->vertices[0].colour >> 24) - alpha), 1) << ms;
    }
    Step(2200);
    EXPECT_FALSE(Live(e)) << "retired and deleted a second after the first step";
    EXPECT_TRUE(node->attached_effects.empty());
    EXPECT_EQ(fx().retired_total, 1);

    // Without a node it runs all the same, with small sparks.
    ShockwaveEmitter loose(nullptr, Vector(), Vector(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(loose.particles[0].size, 0.25f);
    loose.Update(1.0f);
    EXPECT_EQ(loose.live_count, 0);
    fx().RemoveEmitter(&loose);
}

TEST_F(EmitterKinds, NodeFireEmitsTwoSecondsWhenTimedAndUntilDetachedOtherwise)
{
    ModelNode* node = Box();
    ExplosionEmitter* timed = make_node_emitter(node, 25, 1);
    fx().AddEmitter(timed);
    EXPECT_EQ(timed->particles[0].position.z, 0.25f);
    std::uint32_t ms = 1000;
    Step(ms);
    for (; ms < 3000; ms += 100) {
        ASSERT_TRUE(timed->respawn) << ms;
        Step(ms + 100);
    }
    Step(3100);
    EXPECT_FALSE(timed->respawn) << "stopped 2 s after it started";
    std::uint32_t gone = 0;
    for (ms = 3200; ms < 5000 && !gone; ms += 100) {
        Step(ms);
        if (!Live(timed)) gone = ms;
    }
    EXPECT_GT(gone, 3100u);
    EXPECT_LE(gone, 3700u) << "its last particle lives at most half a second";

    // Untimed, the cockpit's: made once, kept until the node lets it go.
    ModelNode* cockpit = Box();
    cockpit->AttachEmitter();
    ExplosionEmitter* own = cockpit->node_emitter;
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->capacity, 250);
    for (ms = 6000; ms < 20000; ms += 500) Step(ms);
    EXPECT_TRUE(Live(own));
    cockpit->DetachEmitter();
    EXPECT_FALSE(Live(own));
    EXPECT_EQ(cockpit->node_emitter, nullptr);
}

TEST_F(EmitterKinds, WreckFireAndItsRisingBurstBurnOutBetweenSevenAndAHalfAndNineAndAHalfSeconds)
{
    ModelNode* node = Box();
    ExplosionEmitter* fire = create_wreck_fire(node);
    fx().AddEmitter(fire);
    ASSERT_EQ(fire->children.size(), 1u);
    auto* burst = dynamic_cast<ParticleBurstEmitter*>(fire->children[0]);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->burst_kind, 1);
    EXPECT_EQ(node->attached_effects, std::vector<ExplosionEmitter*>{fire});
    for (const EmitterParticle& p : fire->particles) EXPECT_GE(p.velocity.y, 15.0f);

    std::uint32_t fire_gone = 0, burst_gone = 0;
    Step(1000);
    for (std::uint32_t ms = 1100; ms <= 12000 && !fire_gone; ms += 100) {
        Step(ms);
        if (!burst_gone && (!Live(fire) || fire->children.empty())) burst_gone = ms;
        if (!Live(fire)) fire_gone = ms;
    }
    EXPECT_GE(burst_gone, 8500u);
    EXPECT_LE(burst_gone, 10500u);
    EXPECT_GE(fire_gone, 8500u);
    EXPECT_LE(fire_gone, 10500u);
    EXPECT_TRUE(node->attached_effects.empty());
}

TEST_F(EmitterKinds, ManagerStepsOnTheWallClockDrawsRetiredEmittersAndDeletesThemAfter)
{
    // Two updates in one frame split its time; an emitter added twice runs once.
    auto* e = new NodeEmitter(Box(), 10, 0);
    fx().AddEmitter(e);
    fx().AddEmitter(e);
    EXPECT_EQ(fx().live_emitters.size(), 1u);
    for (EmitterParticle& p : e->particles) p.life = 0.5f;
    Step(1000);
    EXPECT_FLOAT_EQ(e->particles[0].life, 0.5f) << "the first update sets the clock only";
    Step(1040);
    EXPECT_FLOAT_EQ(e->particles[0].life, 0.46f);
    Step(1100);
    EXPECT_FLOAT_EQ(e->particles[0].life, 0.4f);
    // Game time does not matter: the clock standing still stands the emitters still.
    Step(1100);
    EXPECT_FLOAT_EQ(e->particles[0].life, 0.4f);

    // Retired in the loop: still drawn in that update, deleted at its end.
    e->respawn = false;
    Matrix view;
    view.m[3][2] = 100.0f;
    device->SetWVM(view);
    e->CaptureWorldMatrix();
    rec().ClearLog();
    Step(1600);
    EXPECT_EQ(lines("DrawIndexedPrimitive").size(), 0u) << "all its particles died in the step";
    EXPECT_FALSE(Live(e));
    EXPECT_TRUE(fx().finished_emitters.empty());

    auto* f = new NodeEmitter(Box(), 10, 0);
    fx().AddEmitter(f);
    f->CaptureWorldMatrix();
    fx().RetireEmitter(f);
    fx().RetireEmitter(f);
    EXPECT_EQ(fx().finished_emitters.size(), 1u) << "retired twice, listed once";
    rec().ClearLog();
    Step(1700);
    EXPECT_EQ(lines("DrawIndexedPrimitive").size(), 1u) << "drawn in the update that deletes it";
    EXPECT_FALSE(Live(f));

    // Retired, then taken back by its owner: the manager does not delete it.
    auto* g = new NodeEmitter(Box(), 10, 0);
    fx().AddEmitter(g);
    fx().RetireEmitter(g);
    fx().RemoveEmitter(g);
    Step(1800);
    EXPECT_EQ(g->capacity, 10);
    delete g;

    // A burst retired in the frame its owner deletes the fireball does not stay on the finished list.
    auto* fireball = new FireballEmitter(Box(), nullptr, 1);
    fx().AddEmitter(fireball);
    fx().RetireEmitter(fireball->children.at(0));
    fx().RemoveEmitter(fireball);
    delete fireball;
    EXPECT_TRUE(fx().finished_emitters.empty());
    Step(1900);
}

} // namespace
