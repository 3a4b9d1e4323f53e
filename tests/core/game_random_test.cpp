/*
 * Checks the game's pseudo-random generator: its seeding, its integer draws, its raw state and the
 * float draw built on it. The generator has one global state that a draw advances, so the tests
 * seed or set it before they draw. Since a result depends on that state alone, setting a saved
 * state again replays the same values.
 */
#include "core/game_random.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(GameRandom, FollowsTheClassicRecurrence)
{
    game_srand(4);
    // Seed 4 steps to 4 * 214013 + 2531011 = 3387063, and bits 16 to 30 of that are 51.
    EXPECT_EQ(game_rand(), 51);
    EXPECT_EQ(game_rand(), 17945);
    game_srand(1);
    const int first[] = {41, 18467, 6334, 26500, 19169};
    for (int v : first) EXPECT_EQ(game_rand(), v);
    // The state is the raw 32-bit value, and restoring it repeats the sequence.
    game_srand(0);
    EXPECT_EQ(game_rand_state(), 0u);
    game_rand();
    EXPECT_EQ(game_rand_state(), 2531011u);
    const std::uint32_t saved = game_rand_state();
    const int a = game_rand(), b = game_rand();
    game_rand_set_state(saved);
    EXPECT_EQ(game_rand(), a);
    EXPECT_EQ(game_rand(), b);
}

TEST(GameRandom, ValuesStayWithin15Bits)
{
    game_srand(0xdeadbeef);
    int lowest = GAME_RAND_MAX, highest = 0;
    for (int i = 0; i < 200000; ++i) {
        const int v = game_rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, GAME_RAND_MAX);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, GAME_RAND_MAX);
}

TEST(GameRandom, RandomFloatCoversZeroToXInclusive)
{
    // Find seeds whose next value is 0 and 32767 by stepping the state directly.
    bool saw_zero = false, saw_top = false;
    for (std::uint32_t s = 0; s < 2000000 && !(saw_zero && saw_top); s += 7) {
        game_rand_set_state(s);
        const std::uint32_t before = game_rand_state();
        const int r = game_rand();
        // The draw above advanced the state; putting it back makes random_float draw the same r.
        game_rand_set_state(before);
        const float f = random_float(250.0f);
        EXPECT_FLOAT_EQ(f, r * 250.0f / 32767.0f);
        if (r == 0) {
            saw_zero = true;
            EXPECT_EQ(f, 0.0f);
        }
        if (r == GAME_RAND_MAX) {
            saw_top = true;
            EXPECT_EQ(f, 250.0f);
        }
    }
    EXPECT_TRUE(saw_zero);
    EXPECT_TRUE(saw_top);
}

} // namespace
