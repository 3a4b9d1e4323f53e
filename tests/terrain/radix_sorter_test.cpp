// The radix sorter: ranks of float keys (negatives, zeros, repeats), the already-sorted test and a sort
// after the memory for the ranks could not be had.
#include "terrain/radix_sorter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<std::uint32_t> ranks_of(const RadixSorter& s, std::size_t n)
{
    const std::uint32_t* r = s.Ranks();
    return r ? std::vector<std::uint32_t>(r, r + n) : std::vector<std::uint32_t>();
}

TEST(RadixSorter, RanksKeysInAscendingOrder)
{
    const struct {
        std::vector<float> keys;
        std::vector<std::uint32_t> ranks;
    } cases[] = {
        {{3.0f, -1.0f, 2.0f, -5.0f}, {3, 1, 2, 0}},
        // One top byte for all: the last pass only reverses the negatives' order.
        {{-2.0f, -3.0f, -2.5f}, {1, 2, 0}},
        // Keys that differ only in their top byte skip the first three passes.
        {{2.0f, -2.0f, 8.0f, 0.5f}, {1, 3, 0, 2}},
        {{1.0f, 0.0f, -0.0f}, {2, 1, 0}},
        {{7.0f}, {0}},
    };
    for (const auto& c : cases) {
        RadixSorter s;
        s.SortFloats(c.keys.data(), static_cast<std::uint32_t>(c.keys.size()));
        EXPECT_EQ(ranks_of(s, c.keys.size()), c.ranks) << c.keys.size() << " keys from " << c.keys[0];
    }
}

TEST(RadixSorter, RandomKeysComeOutNonDecreasingAndASecondSortIsAHit)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pick(-40, 40);
    for (int round = 0; round < 20; ++round) {
        std::vector<float> keys(static_cast<std::size_t>(50 + round * 37));
        for (float& k : keys) {
            const int v = pick(random);
            // Repeats, both zeros, small and large magnitudes of both signs.
            k = v == 0 ? (round % 2 ? -0.0f : 0.0f) : static_cast<float>(v) * (v % 3 ? 0.37f : 1000.5f);
        }
        const auto n = static_cast<std::uint32_t>(keys.size());
        RadixSorter s;
        s.SortFloats(keys.data(), n);
        const std::vector<std::uint32_t> r = ranks_of(s, n);
        ASSERT_EQ(r.size(), n);
        std::vector<bool> seen(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            ASSERT_LT(r[i], n);
            EXPECT_FALSE(seen[r[i]]) << "index " << r[i] << " twice";
            seen[r[i]] = true;
            if (i > 0) {
                EXPECT_LE(keys[r[i - 1]], keys[r[i]]) << "round " << round << " at " << i;
            }
        }
        EXPECT_EQ(s.hit_count, 0);
        s.SortFloats(keys.data(), n);
        EXPECT_EQ(s.hit_count, 1);
        EXPECT_EQ(s.call_count, 2);
        EXPECT_EQ(ranks_of(s, n), r);
        // A changed key is sorted again.
        keys[r[0]] = 1.0e9f;
        s.SortFloats(keys.data(), n);
        EXPECT_EQ(s.hit_count, 1);
        EXPECT_EQ(s.Ranks()[n - 1], r[0]);
    }
}

TEST(RadixSorter, ASortWithoutMemoryGivesNoRanksAndTheNextOneTriesAgain)
{
    const std::vector<float> keys = {2.0f, 1.0f, 3.0f};
    RadixSorter s;
    radix_sorter_refuse_next_resize = true;
    s.SortFloats(keys.data(), 3);
    EXPECT_EQ(s.Ranks(), nullptr);
    EXPECT_EQ(s.capacity, 0u);
    s.SortFloats(keys.data(), 3);
    EXPECT_EQ(ranks_of(s, 3), (std::vector<std::uint32_t>{1, 0, 2}));
    EXPECT_FALSE(radix_sorter_refuse_next_resize);
}

} // namespace
