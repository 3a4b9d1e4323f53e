/*
 * Hands out equal blocks from one free list under a mutex. Take cuts up a new chunk when the list
 * is empty, and Give pushes a block back to the front.
 */
#include "core/block_pool.h"

#include <algorithm>
#include <cstdlib>
#include <sys/mman.h>

// Rounds up to a multiple of 64 with room for the list link: 100 becomes 128, and 1 becomes 64.
BlockPool::BlockPool(std::size_t block_size)
    : block_size_((std::max(block_size, sizeof(FreeBlock)) + 63) & ~std::size_t{63})
{
}

BlockPool::~BlockPool()
{
    for (void* chunk : chunks_) std::free(chunk);
}

void* BlockPool::Take() noexcept
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!free_) {
        if (block_size_ > chunk_bytes) return nullptr;
        void* chunk = std::aligned_alloc(chunk_bytes, chunk_bytes);
        if (!chunk) return nullptr;
        // Take is noexcept, so a failed push_back must be caught here; the unrecorded chunk is
        // freed, as the destructor would not find it.
        try {
            chunks_.push_back(chunk);
        } catch (...) {
            std::free(chunk);
            return nullptr;
        }
        madvise(chunk, chunk_bytes, MADV_HUGEPAGE); // only advice: without huge pages it works the same
        // Listed so that the blocks are taken in address order.
        auto* bytes = static_cast<unsigned char*>(chunk);
        for (std::size_t n = chunk_bytes / block_size_; n > 0; --n) {
            auto* block = reinterpret_cast<FreeBlock*>(bytes + (n - 1) * block_size_);
            block->next = free_;
            free_ = block;
        }
    }
    FreeBlock* block = free_;
    free_ = block->next;
    return block;
}

void BlockPool::Give(void* block) noexcept
{
    if (!block) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    auto* free_block = static_cast<FreeBlock*>(block);
    free_block->next = free_;
    free_ = free_block;
}
