#pragma once
#include <cstdint>
#include <vector>

// Orders float keys without moving them: four counting passes over the bytes of the keys' bit patterns
// give a rank list, the indices of the keys in ascending order (negative keys first, the most negative
// first; -0 before +0; NaN keys have no defined place). A sort first checks whether the ranks of the
// previous sort still order the keys and then does nothing else.
class RadixSorter {
  public:
    // Makes room for n ranks (both arrays), dropping the old ones, and resets the ranks to 0..n-1. False
    // when the memory cannot be had: the sorter is then empty (capacity 0, no ranks).
    bool Resize(std::uint32_t n);
    // ranks[i] := i for every i below the capacity.
    void ResetRanks();
    // Sorts n keys; the result is Ranks(). After a failed Resize the sort gives no ranks (Ranks() is null)
    // and the next sort tries again.
    RadixSorter& SortFloats(const float* keys, std::uint32_t n);

    // The ranks of the last sort (ranks[0] the index of the smallest key); null when there are none.
    const std::uint32_t* Ranks() const { return ranks.empty() ? nullptr : ranks.data(); }

    std::uint32_t capacity = 0;
    std::uint32_t previous_count = 0;
    std::vector<std::uint32_t> ranks, scratch_ranks;
    std::int32_t call_count = 0;
    std::int32_t hit_count = 0;
};

// Tests set this to make the next Resize find no memory (it clears itself).
extern bool radix_sorter_refuse_next_resize;
