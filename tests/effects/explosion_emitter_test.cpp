// The explosion emitter base: live count and retirement, the unseen and fade timers, the view-space
// quads, the colour ramps, drawing by viewport, failed buffers, device resets and what the destructor
// lets go.
#include "emitter_fixture.h"

#include <cmath>
#include <numbers>
#include <string>

namespace {

// An emitter whose particles stand 10 units ahead with a life of their own; a restart gives life 1.
struct Probe : ExplosionEmitter {
    explicit Probe(int count, float life = 1.0f) : ExplosionEmitter(count)
    {
        particle_lifetime = 1.0f;
        for (EmitterParticle& p : particles) {
            p.position = Vector(0.0f, 0.0f, 10.0f);
            p.size = 1.0f;
            p.life = life;
        }
    }
    void RespawnParticle(int index) override
    {
        particles[std::size_t(index)].life = 1.0f;
        ++respawns;
    }
    int respawns = 0;
};

using Emitter = EmitterTest;

TEST_F(Emitter, LiveCountFallsOncePerDeadParticleAndRetiresTheEmitter)
{
    // All of them dying in one step retire the emitter in that step.
    Probe all(100, 0.5f);
    all.respawn = false;
    all.Update(0.6f);
    EXPECT_EQ(all.live_count, 0);
    EXPECT_EQ(fx().finished_emitters, std::vector<ExplosionEmitter*>{&all});
    fx().RemoveEmitter(&all);

    // Dying over several steps: once each, a dead particle is not counted again.
    Probe some(4);
    some.respawn = false;
    const float lives[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    for (int i = 0; i < 4; ++i) some.particles[std::size_t(i)].life = lives[i];
    some.Update(0.15f);
    EXPECT_EQ(some.live_count, 3);
    some.Update(0.1f);
    EXPECT_EQ(some.live_count, 2);
    some.Update(0.0f);
    EXPECT_EQ(some.live_count, 2);
    EXPECT_TRUE(fx().finished_emitters.empty());
    some.Update(1.0f);
    EXPECT_EQ(some.live_count, 0);
    EXPECT_EQ(fx().finished_emitters, std::vector<ExplosionEmitter*>{&some});
    fx().RemoveEmitter(&some);

    // While respawning, dead particles restart and nothing retires; a fade timer of -1 never stops it.
    Probe endless(3, 0.5f);
    for (int s = 0; s < 200; ++s) endless.Update(1.0f);
    EXPECT_TRUE(endless.respawn);
    EXPECT_EQ(endless.respawns, 600);
    EXPECT_EQ(endless.live_count, 3);
    EXPECT_TRUE(fx().finished_emitters.empty());

    // A fade timer switches respawning off when it runs out.
    Probe fading(3, 10.0f);
    fading.fade_timer = 0.5f;
    fading.Update(0.3f);
    EXPECT_TRUE(fading.respawn);
    fading.Update(0.3f);
    EXPECT_FALSE(fading.respawn);
    EXPECT_EQ(fading.fade_timer, 0.0f);
}

TEST_F(Emitter, UnseenTimerRetiresOnlyAnUnseenEmitterThatNoLongerRespawns)
{
    Probe unseen(2, 1000.0f);
    unseen.retire_when_unseen = true;
    unseen.respawn = false;
    for (int s = 1; s <= 10; ++s) unseen.Update(1.0f);
    EXPECT_TRUE(fx().finished_emitters.empty()) << "10 s unseen: the timer is at 0";
    unseen.Update(0.5f);
    EXPECT_EQ(fx().finished_emitters, std::vector<ExplosionEmitter*>{&unseen});
    fx().RemoveEmitter(&unseen);

    // Respawning, or having drawn a quad in the last build, keeps it.
    Probe seen(2, 1000.0f);
    seen.retire_when_unseen = true;
    seen.respawn = false;
    for (int s = 1; s <= 30; ++s) {
        seen.BuildVertices();
        seen.Update(1.0f);
    }
    EXPECT_EQ(seen.unseen_timer, 10.0f);
    EXPECT_TRUE(fx().finished_emitters.empty());
}

TEST_F(Emitter, QuadsFaceTheViewerTurnWithTheSpinAndSkipWhatIsBehind)
{
    Probe e(4, 0.5f);
    e.white_alpha = true;
    e.particles[0].size = 2.0f;
    e.particles[1].position = Vector(0.0f, 0.0f, 0.5f); // in front of the eye but nearer than 1
    e.particles[2].life = 0.0f;                           // dead
    e.particles[3].position = Vector(3.0f, 0.0f, 1.0f);  // just at the near limit
    e.BuildVertices();
    ASSERT_EQ(e.quad_count, 2);
    const EmitterVertex* v = e.vertices.data();
    const float expect[4][4] = {{2, 0, 0, 0}, {0, -2, 1, 0}, {-2, 0, 1, 1}, {0, 2, 0, 1}};
    for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(v[c].x, expect[c][0]) << c;
        EXPECT_FLOAT_EQ(v[c].y, expect[c][1]) << c;
        EXPECT_FLOAT_EQ(v[c].z, 10.0f);
        EXPECT_EQ(v[c].u, expect[c][2]);
        EXPECT_EQ(v[c].v, expect[c][3]);
        EXPECT_FLOAT_EQ(v[c].w, 0.5f) << "the age ratio picks the volume slice";
        EXPECT_EQ(v[c].colour, 0x7fffffffu) << "white, alpha half of 255";
    }
    EXPECT_FLOAT_EQ(v[4].x, 4.0f) << "the second quad is the particle at the near limit";

    // A quarter turn moves corner 0 from the right to the top.
    e.spin_angle = std::numbers::pi_v<float> / 2;
    e.BuildVertices();
    EXPECT_NEAR(v[0].x, 0.0f, 1e-5);
    EXPECT_NEAR(v[0].y, 2.0f, 1e-5);

    // Placed with a matrix it was never given this frame, and without an owner tag: nothing is built
    // and the buffers are not touched.
    e.use_captured_matrix = true;
    rec().ClearLog();
    e.BuildVertices();
    EXPECT_EQ(e.quad_count, 0);
    EXPECT_TRUE(lines("Lock").empty());
    // The capture is the device's model-world x world-view, good for one build.
    Matrix view;
    view.m[3][2] = 100.0f;
    device->SetWVM(view);
    e.CaptureWorldMatrix();
    EXPECT_TRUE(e.captured_this_frame && e.captured_ever);
    EXPECT_EQ(e.captured_viewport, 0);
    e.BuildVertices();
    EXPECT_EQ(e.quad_count, 3) << "the near particle is now 100 units further ahead too";
    EXPECT_FALSE(e.captured_this_frame);
    e.BuildVertices();
    EXPECT_EQ(e.quad_count, 0);
}

TEST_F(Emitter, ColourRamps)
{
    struct Case {
        const char* kind;
        int index;
        float ratio;
        std::uint32_t colour;
    };
    const Case cases[] = {
        {"fire", 0, 1.0f, 0xffffffff},   {"fire", 0, 0.875f, 0xdfffff7f}, {"fire", 0, 0.75f, 0xbfffff00},
        {"fire", 0, 0.6f, 0x99ffb200},   {"fire", 0, 0.25f, 0x3f7f0000},  {"fire", 0, 0.0f, 0x00000000},
        {"fire", 0, 1.2f, 0x32ffffff},   {"fire", 350, 1.0f, 0xffffffff}, {"fire", 351, 1.0f, 0xff101010},
        {"fire", 399, 0.1f, 0x19101010}, {"burst", 0, 1.0f, 0xffffffff},  {"burst", 0, 0.5f, 0x80808080},
        {"burst", 0, 0.0f, 0x00000000},  {"tag", 0, 1.0f, 0xffffffff},    {"tag", 0, 0.5f, 0x7f7f7f7f},
        {"shockwave", 0, 0.7f, 0xb2ffffff},
    };
    ModelNode* node = Box();
    Probe fire(400);
    ParticleBurstEmitter burst(node, 0);
    TagEmitter tag(node, "", Vector(), 1.0f);
    ShockwaveEmitter shockwave(nullptr, Vector(), Vector(0.0f, 0.0f, 1.0f));
    for (const Case& c : cases) {
        const std::string kind = c.kind;
        ExplosionEmitter& e = kind == "fire" ? static_cast<ExplosionEmitter&>(fire)
                              : kind == "burst" ? static_cast<ExplosionEmitter&>(burst)
                              : kind == "tag"   ? static_cast<ExplosionEmitter&>(tag)
                                                : static_cast<ExplosionEmitter&>(shockwave);
        e.particles[std::size_t(c.index)].life = c.ratio * e.particle_lifetime;
        EXPECT_EQ(e.ColourParticle(c.index), c.colour) << kind << " " << c.index << " " << c.ratio;
    }
}

TEST_F(Emitter, DrawsOnlyInTheViewportOfItsCaptureAndSkipsBrokenBuffers)
{
    auto draws = [&] { return lines("DrawIndexedPrimitive").size(); };
    Probe e(3, 0.5f);
    e.use_captured_matrix = true;
    device->current_viewport = 2;
    e.CaptureWorldMatrix();
    device->current_viewport = 0;
    rec().ClearLog();
    e.Draw();
    EXPECT_EQ(draws(), 0u) << "captured in viewport 2";
    device->current_viewport = 2;
    e.CaptureWorldMatrix();
    e.Draw();
    ASSERT_EQ(draws(), 1u);
    EXPECT_EQ(lines("DrawIndexedPrimitive")[0], "DrawIndexedPrimitive(4, 0, 0, 12, 0, 6)");

    // Drawn already by the model drawing: the next draw is skipped, once.
    e.skip_next_draw = true;
    e.CaptureWorldMatrix();
    e.Draw();
    EXPECT_EQ(draws(), 1u);
    EXPECT_FALSE(e.skip_next_draw);

    // A vertex buffer that has gone cannot be locked: nothing is drawn, the particles still move.
    rec().Release(e.vertex_buffer);
    e.CaptureWorldMatrix();
    e.Draw();
    EXPECT_EQ(draws(), 1u);
    EXPECT_EQ(e.quad_count, 3);
    EXPECT_FALSE(e.buffers_filled);
    e.Update(0.25f);
    EXPECT_FLOAT_EQ(e.particles[0].life, 0.25f);
    device->current_viewport = 0;
}

TEST_F(Emitter, DeviceResetReleasesAndRemakesTheBuffersOfEmittersAndChildren)
{
    ModelNode* node = Box();
    auto* fireball = new FireballEmitter(node, nullptr, 1);
    fx().AddEmitter(fireball);
    ASSERT_EQ(fireball->children.size(), 1u);
    ExplosionEmitter* burst = fireball->children[0];
    ASSERT_TRUE(fireball->vertex_buffer && fireball->index_buffer && burst->vertex_buffer && burst->index_buffer);
    fx().ReleaseEmitterBuffers();
    EXPECT_FALSE(fireball->vertex_buffer || fireball->index_buffer || burst->vertex_buffer || burst->index_buffer);
    EXPECT_EQ(rec().LogLines("Release").size() >= 4, true);
    fx().RestoreEmitterBuffers();
    EXPECT_TRUE(fireball->vertex_buffer && fireball->index_buffer && burst->vertex_buffer && burst->index_buffer);

    // Drawn from the new buffers: the fireball and its burst.
    Matrix view;
    view.m[3][2] = 200.0f;
    device->SetWVM(view);
    fireball->CaptureWorldMatrix();
    rec().ClearLog();
    fireball->Draw();
    EXPECT_EQ(lines("DrawIndexedPrimitive").size(), 2u);
}

TEST_F(Emitter, DestructionLetsTheTagTheNodeTheParentAndTheChildrenGo)
{
    ModelNode* node = Box();
    ModelNodeTag tag;
    auto* e = new FireballEmitter(node, &tag, 1);
    tag.emitter = e;
    node->AttachEffect(e);
    ExplosionEmitter* child = e->children.at(0);
    // A child leaves its parent when deleted first.
    delete child;
    EXPECT_TRUE(e->children.empty());
    delete e;
    EXPECT_EQ(tag.emitter, nullptr);
    EXPECT_EQ(tag.finished, 1);
    EXPECT_TRUE(node->attached_effects.empty());
}

} // namespace
