/*
 * Ranks float keys through their bit patterns, least significant byte first, each pass reading
 * ranks and writing scratch_ranks before the two are swapped. A sort starts from the ranks the
 * last one left, which is why an unchanged order can be spotted during the counting and why a
 * change of key count resets them. Each pass keeps the order of equal bytes, so the last one,
 * which also handles the sign, completes the order.
 */
#include "terrain/radix_sorter.h"

#include <bit>
#include <cstring>
#include <new>
#include <utility>

bool radix_sorter_refuse_next_resize = false;

bool RadixSorter::Resize(std::uint32_t n)
{
    // The old arrays go before the new ones are requested, so both sets are never held at once.
    ranks = std::vector<std::uint32_t>();
    scratch_ranks = std::vector<std::uint32_t>();
    const bool refused = std::exchange(radix_sorter_refuse_next_resize, false);
    try {
        if (refused) throw std::bad_alloc();
        ranks.resize(n);
        scratch_ranks.resize(n);
    } catch (const std::bad_alloc&) {
        // Nothing is kept that could be read as ranks: the capacity goes with the arrays.
        ranks = std::vector<std::uint32_t>();
        scratch_ranks = std::vector<std::uint32_t>();
        capacity = 0;
        return false;
    }
    capacity = n;
    ResetRanks();
    return true;
}

void RadixSorter::ResetRanks()
{
    for (std::uint32_t i = 0; i < capacity && i < ranks.size(); ++i) ranks[i] = i;
}

RadixSorter& RadixSorter::SortFloats(const float* keys, std::uint32_t n)
{
    if (!keys || n == 0) return *this;
    ++call_count;
    if (n != previous_count) {
        if (n > capacity) {
            if (!Resize(n)) {
                // With the count at 0, the next call sees a different n and tries the allocation
                // again.
                previous_count = 0;
                return *this;
            }
        } else {
            ResetRanks();
        }
        previous_count = n;
    }
    // Resize can also be called directly and does not touch previous_count, so the array sizes are
    // checked before anything is indexed.
    if (ranks.size() < n || scratch_ranks.size() < n) return *this;

    std::uint32_t counts[4][256];
    std::memset(counts, 0, sizeof counts);
    const auto bits = [keys](std::uint32_t i) { return std::bit_cast<std::uint32_t>(keys[i]); };

    // Count every byte of every key and, along the way, check whether the previous ranks still order
    // the keys; at the first key out of order the check stops and the counting goes on alone.
    std::uint32_t i = 0;
    bool sorted = true;
    float previous = keys[ranks[0]];
    for (; i < n; ++i) {
        const std::uint32_t b = bits(i);
        ++counts[0][b & 255u];
        ++counts[1][(b >> 8) & 255u];
        ++counts[2][(b >> 16) & 255u];
        ++counts[3][b >> 24];
        const float k = keys[ranks[i]];
        if (k < previous) {
            sorted = false;
            ++i;
            break;
        }
        previous = k;
    }
    if (sorted) {
        ++hit_count;
        return *this;
    }
    for (; i < n; ++i) {
        const std::uint32_t b = bits(i);
        ++counts[0][b & 255u];
        ++counts[1][(b >> 8) & 255u];
        ++counts[2][(b >> 16) & 255u];
        ++counts[3][b >> 24];
    }

    std::uint32_t negatives = 0;
    for (int v = 128; v < 256; ++v) negatives += counts[3][v];

    std::uint32_t offset[256];
    for (int p = 0; p < 3; ++p) {
        const std::uint32_t* count = counts[p];
        const int shift = 8 * p;
        // When all keys share this byte, the pass would only copy the ranks in the same order.
        if (count[(bits(0) >> shift) & 255u] == n) continue;
        offset[0] = 0;
        for (int v = 1; v < 256; ++v) offset[v] = offset[v - 1] + count[v - 1];
        for (std::uint32_t r = 0; r < n; ++r) {
            const std::uint32_t index = ranks[r];
            scratch_ranks[offset[(bits(index) >> shift) & 255u]++] = index;
        }
        std::swap(ranks, scratch_ranks);
    }

    const std::uint32_t* count = counts[3];
    const std::uint32_t top = bits(0) >> 24;
    if (count[top] == n) {
        // Every key has the same sign and top byte: all negative ones are in reverse order.
        if (top >= 128) {
            for (std::uint32_t r = 0; r < n; ++r) scratch_ranks[r] = ranks[n - 1 - r];
            std::swap(ranks, scratch_ranks);
        }
        return *this;
    }
    // Non-negative keys start after all negative ones.
    offset[0] = negatives;
    for (int v = 1; v < 128; ++v) offset[v] = offset[v - 1] + count[v - 1];
    offset[255] = 0;
    for (int v = 254; v >= 128; --v) offset[v] = offset[v + 1] + count[v + 1];
    // Negative buckets run from 255 down to 128 and are filled from their ends, because larger
    // bits mean a smaller value. For keys 1, -2, -3 the low passes give ranks 1, 2, 0; bucket 192
    // ends at 2, so index 1 goes to slot 1, index 2 to slot 0, and index 0 to slot 2.
    for (int v = 128; v < 256; ++v) offset[v] += count[v];
    for (std::uint32_t r = 0; r < n; ++r) {
        const std::uint32_t index = ranks[r];
        const std::uint32_t b = bits(index) >> 24;
        if (b < 128)
            scratch_ranks[offset[b]++] = index;
        else
            scratch_ranks[--offset[b]] = index;
    }
    std::swap(ranks, scratch_ranks);
    return *this;
}
