// The spiral: its birth schedule, the rebirth in whole lifetimes, the opening ring and the node that
// keeps it.
#include "effect_fixture.h"

#include "models/model_node.h"

#include <cmath>
#include <memory>

namespace {

using Spiral = EffectTest;

SpiralEffect* add_spiral(int count, const SpiralSettings& s)
{
    return static_cast<SpiralEffect*>(effect_list.Add(new SpiralEffect(count, Vector(0.0f, 0.7f, 0.0f), &s, 0, "", 20)));
}

TEST_F(Spiral, BirthsSpreadOverOneLifetimeOrFollowTheRate)
{
    SpiralEffect* e = add_spiral(600, SpiralSettings{});
    EXPECT_FLOAT_EQ(e->spawn_interval, 0.32f / 600.0f);
    Frame(1000);
    EXPECT_GE(e->particles.back().birth_time, 1.0f + 0.31f);
    EXPECT_LT(e->particles.back().birth_time, 1.0f + 0.32f) << "the whole set is born within a lifetime";
    Frame(1160);
    EXPECT_NEAR(e->live_count, 300, 2) << "half of them by half the lifetime";

    SpiralSettings fast;
    fast.birth_rate = 50.0f;
    for (int count : {3, 600}) {
        std::unique_ptr<SpiralEffect> r(new SpiralEffect(count, Vector(), &fast, 0, "", 20));
        EXPECT_FLOAT_EQ(r->spawn_interval, 0.02f) << count;
    }
}

TEST_F(Spiral, ParticlesOpenFromASmallRingTurnRiseAndFade)
{
    SpiralSettings s;
    SpiralEffect* e = add_spiral(1, s);
    Frame(1000);
    const Particle& p = e->particles[0];
    const Vector v = p.velocity;
    EXPECT_NEAR(v.Length(), 5.0f, 1e-4f);
    EXPECT_NEAR(p.start.Minus(Vector(0.0f, 0.7f, 0.0f)).Length(), 0.5f, 1e-4f) << "0.1 x speed off the centre";
    // At birth the particle shows on the far side of the axis from its velocity's horizontal direction.
    EXPECT_NEAR(p.position.x, -0.1f * v.x, 1e-4f);
    EXPECT_NEAR(p.position.z, -0.1f * v.z, 1e-4f);
    EXPECT_GE(p.alpha, 200.0f);
    const float r0 = std::hypot(p.position.x, p.position.z);
    const float a0 = std::atan2(p.position.x, p.position.z);
    Frame(1100);
    EXPECT_NEAR(std::hypot(p.position.x, p.position.z), r0 + 0.1f, 1e-4f) << "radial speed 1";
    EXPECT_NEAR(std::remainder(std::atan2(p.position.x, p.position.z) - a0 - 0.5f, 6.2831853f), 0.0f, 1e-3f)
        << "turning 5 radians per second";
    EXPECT_NEAR(p.position.y, p.start.y + v.y * 0.1f, 1e-4f);
    EXPECT_NEAR(p.alpha, 175.0f, 1e-3f) << "255 - 0.1 s x 800";
    EXPECT_EQ(e->quads[0].colour, 0xAFFFFFFFu);

    // Without `continuous` the effect ends in the first update after its last particle faded.
    SpiralEffect* slot = e;
    e->SetHolder(slot);
    Frame(1318);
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(slot->quads[0].colour, 0u);
    Frame(1319);
    EXPECT_EQ(slot, nullptr);
}

TEST_F(Spiral, AContinuousSpiralIsRebornInWholeLifetimes)
{
    SpiralSettings s;
    s.continuous = 0x101; // only the low byte counts
    SpiralEffect* e = add_spiral(4, s);
    Frame(1000);
    std::vector<float> births;
    for (const Particle& p : e->particles) births.push_back(p.birth_time);
    Frame(4000); // a frame far longer than a lifetime
    ASSERT_TRUE(effect_list.Contains(e));
    for (std::size_t i = 0; i < births.size(); ++i) {
        const float b = e->particles[i].birth_time;
        EXPECT_GT(b, 4.0f - 0.32f) << i;
        EXPECT_LE(b, 4.0f) << i;
        const float lifetimes = (b - births[i]) / 0.32f;
        EXPECT_NEAR(lifetimes, std::round(lifetimes), 1e-3f) << "phase kept, particle " << i;
    }
    EXPECT_EQ(e->live_count, 4);

    s.continuous = 0x100;
    SpiralEffect* off = add_spiral(1, s);
    SpiralEffect* slot = off;
    off->SetHolder(slot);
    Frame(5000);
    Frame(6000);
    EXPECT_EQ(slot, nullptr) << "a flag without its low byte is off";
}

TEST_F(Spiral, TheNodeForgetsItsSpiralWhenTheSpiralGoes)
{
    auto node = std::make_unique<ModelNode>();
    node->SpawnSpiral(true);
    SpiralEffect* spiral = node->spiral_effect;
    ASSERT_NE(spiral, nullptr);
    EXPECT_EQ(spiral->transform.parent_node, node.get());
    effect_list.Remove(spiral);
    EXPECT_EQ(node->spiral_effect, nullptr) << "no pointer to a deleted effect";

    // A spiral let go runs out on its own; the node going first takes it along instead of leaving it to
    // follow a node that no longer exists.
    node->SpawnSpiral(true);
    spiral = node->spiral_effect;
    node->SpawnSpiral(false);
    EXPECT_EQ(node->spiral_effect, nullptr);
    ASSERT_TRUE(effect_list.Contains(spiral));
    node.reset();
    EXPECT_FALSE(effect_list.Contains(spiral));
    Frame(2000);
}

} // namespace
