#include "world_fixture.h"

#include "core/game_random.h"
#include "world/world_random.h"

#include <cmath>
#include <iterator>
#include <vector>

namespace {

class WorldRandom : public WorldTest {
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        world_random_forget();
    }
    void TearDown() override
    {
        world_random_forget();
        WorldTest::TearDown();
    }
};

} // namespace

TEST_F(WorldRandom, StartSeedsWithFourThenWithTheFirstResult)
{
    int a = 0, b = 0;
    randomise_start(&a, &b);
    EXPECT_EQ(a, 51);
    EXPECT_EQ(b, 17945);
    randomise(a);
    EXPECT_EQ(game_rand_state(), 51u);
}

// The table is a fixed set: filling it takes nothing from the world's generator, and it comes out the same
// whatever the generator's state at its first use, so a run does not depend on whether an earlier run in
// the process (or the game before a save) filled it already.
TEST_F(WorldRandom, UnitTableIsFixedAndEachVectorTakesOneDraw)
{
    game_srand(77);
    const std::uint64_t draws = game_rand_draws();
    Vector3d v;
    random_unit_vector(&v);
    EXPECT_EQ(game_rand_draws(), draws + 1);
    EXPECT_EQ(game_rand_state(), 77u * 214013u + 2531011u);
    EXPECT_EQ(v.x, unit_vector_table[(game_rand_state() >> 16) & 0xff].x);
    std::vector<Vector3d> first(std::begin(unit_vector_table), std::end(unit_vector_table));
    for (const Vector3d& entry : unit_vector_table) {
        EXPECT_NEAR(entry.Length(), 1.0, 1e-6);
        EXPECT_NE(entry.x, 0.0);
        EXPECT_NE(entry.y, 0.0);
        EXPECT_NE(entry.z, 0.0);
    }
    // Not one direction repeated: the set spreads over the sphere.
    for (std::size_t i = 1; i < first.size(); ++i) EXPECT_FALSE(first[i].x == first[0].x && first[i].y == first[0].y);
    world_random_forget();
    game_srand(12345);
    random_unit_vector(&v);
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(unit_vector_table[i].x, first[i].x) << i;
        EXPECT_EQ(unit_vector_table[i].y, first[i].y) << i;
        EXPECT_EQ(unit_vector_table[i].z, first[i].z) << i;
    }
    for (int i = 0; i < 2; ++i) {
        const std::uint32_t state = game_rand_state();
        game_rand_set_state(state);
        const int pick = game_rand() & 0xff;
        game_rand_set_state(state);
        random_unit_vector(&v);
        EXPECT_EQ(game_rand_state(), state * 214013u + 2531011u);
        EXPECT_EQ(v.x, unit_vector_table[pick].x);
        EXPECT_EQ(v.z, unit_vector_table[pick].z);
    }
}

TEST_F(WorldRandom, ScaledVectorLengthsFollowTheSteps)
{
    game_srand(5);
    Vector3d v;
    random_unit_vector(&v); // fills the table
    const float step = (3145727.0f - 65536.0f) / 65536.0f;
    EXPECT_EQ(step, 46.99998474121094f);
    for (int i = 0; i < 50; ++i) {
        const std::uint32_t state = game_rand_state();
        const int k = game_rand() % 65536; // drawn before the direction
        game_rand_set_state(state);
        random_vector_scaled(&v, 65536.0f, 3145727.0f, 65536);
        const double expected = static_cast<float>(k) * step + 65536.0f;
        EXPECT_NEAR(v.Length(), expected, expected * 1e-6);
    }
    // No steps at all is one step, not a division by zero.
    random_vector_scaled(&v, 10.0f, 20.0f, 0);
    EXPECT_NEAR(v.Length(), 10.0, 1e-4);
}

TEST_F(WorldRandom, FighterDefinitionsSkipTheEjectPod)
{
    EXPECT_EQ(random_fighter_definition(), 0); // no fighter at all
    world_random_forget();
    add_definition(23, 0);
    const int first = add_definition(22, 0);
    add_definition(22, 0, 0, "ejectpod.3d");
    const int last = add_definition(22, 0);
    add_definition(24, 0);
    for (int i = 0; i < 40; ++i) {
        const int d = random_fighter_definition();
        EXPECT_GE(d, first);
        EXPECT_LE(d, last);
    }
    EXPECT_EQ(fighter_definition_first, first);
    EXPECT_EQ(fighter_definition_last, last);
}
