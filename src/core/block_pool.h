#pragma once
#include <cstddef>
#include <mutex>
#include <vector>

// Blocks of one size carved out of large chunks, so that records walked together a great many times a
// frame lie side by side on few pages (each chunk is offered to the kernel for huge pages). A block
// given back is the first taken again. The chunks stay until the pool goes; safe to share between
// threads.
class BlockPool {
  public:
    explicit BlockPool(std::size_t block_size);
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A block of at least the pool's size, aligned for any record of up to 64 bytes' alignment; null
    // when no memory is left.
    void* Take() noexcept;
    // A block this pool gave out.
    void Give(void* block) noexcept;

    std::size_t block_size() const { return block_size_; }
    static constexpr std::size_t chunk_bytes = std::size_t{2} << 20;

  private:
    struct FreeBlock {
        FreeBlock* next;
    };
    const std::size_t block_size_;
    std::mutex mutex_;
    FreeBlock* free_ = nullptr;
    std::vector<void*> chunks_;
};
