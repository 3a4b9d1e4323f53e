#include "core/block_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

// Blocks over several chunks keep what is written in them apart from every other block, given back in
// any order they are taken again (the last given first), and the sizes round up to whole cache lines.
TEST(BlockPool, BlocksStayApartAcrossChunksAndAreTakenAgain)
{
    BlockPool pool(5000);
    EXPECT_EQ(pool.block_size(), 5056u);
    const std::size_t per_chunk = BlockPool::chunk_bytes / pool.block_size();
    std::vector<unsigned char*> blocks;
    for (std::size_t i = 0; i < per_chunk * 2 + 3; ++i) {
        auto* b = static_cast<unsigned char*>(pool.Take());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 64, 0u);
        std::memset(b, static_cast<int>(i & 0xff), 5000);
        blocks.push_back(b);
    }
    // No two blocks overlap.
    std::vector<unsigned char*> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < sorted.size(); ++i) EXPECT_GE(sorted[i] - sorted[i - 1], 5000);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        for (std::size_t j = 0; j < 5000; j += 999) ASSERT_EQ(blocks[i][j], static_cast<unsigned char>(i & 0xff));

    // Every other block back, then as many taken: the same blocks, the last given first.
    std::vector<unsigned char*> given;
    for (std::size_t i = 0; i < blocks.size(); i += 2) {
        pool.Give(blocks[i]);
        given.push_back(blocks[i]);
    }
    pool.Give(nullptr);
    for (auto it = given.rbegin(); it != given.rend(); ++it) EXPECT_EQ(pool.Take(), *it);
    // The odd blocks kept their contents through all that.
    for (std::size_t i = 1; i < blocks.size(); i += 2) ASSERT_EQ(blocks[i][4999], static_cast<unsigned char>(i & 0xff));
}

TEST(BlockPool, TinyAndOversizedBlocks)
{
    BlockPool tiny(1);
    EXPECT_EQ(tiny.block_size(), 64u);
    std::set<void*> seen;
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(seen.insert(tiny.Take()).second);

    BlockPool huge(BlockPool::chunk_bytes + 1);
    EXPECT_EQ(huge.Take(), nullptr);
}
