#pragma once
#include <cstdint>
#include <vector>

// The shared tables of layer III, computed once, the first time a layer III stream is set up.
struct Layer3Tables {
    float power43[8207];     // |q|^(4/3), q = 0..8206
    float global_gain[256];  // 2^(0.25 (g - 210))
    float half_power[65];    // 2^(-i/2)
    float intensity1[32][2]; // MPEG-1 intensity factors [kL, kR] by position
    float intensity2[2][32][2]; // MPEG-2 and 2.5, io = 2^(-1/4) and io = 2^(-1/2)
    float cs[8], ca[8];      // anti-alias butterflies
    float window[4][36];     // long inverse-transform windows by block type (2: the short window twice)
    float short_window[12];
    // The long inverse transform's 18-point DCT-IV through an 18-point DCT-II of its inputs divided by
    // 2 cos((2k + 1) pi / 72), which halves into two 9-point ones: those divisors' inverses, the
    // halving's 1 / (2 cos((2i + 1) pi / 36)), and the 9-point cosines cos(m (2i + 1) pi / 18), i < 4.
    float long_scales[18];
    float long_halving[9];
    float nine_point_cosines[9][4];
    // Cosines of the short inverse transform for the outputs that are not mirrors of others:
    // [input k][outputs 0..2 then 6..8].
    float short_cosines[6][6];
    float mid_side; // sqrt(0.5)
    // Decoding trees: an entry of 0 or more is a leaf (x * 16 + y; v * 8 + w * 4 + x * 2 + y for the
    // count1 tables 32 and 33); -k is a node whose 0 branch is the next entry and whose 1 branch lies
    // k + 1 entries ahead. Tables 0, 4 and 14 are the single leaf 0.
    std::vector<std::int32_t> trees[34];
    // Each tree as lookup tables, every codeword decoding as through the tree: the first
    // kLayer3LookupBits bits index the table's start, where an entry of 0 or more is a leaf: its code
    // length (bits 0..7) and value (bits 8..15); a negative entry e stands for a longer code, whose next
    // (~e & 15) bits index the part of the table that starts at ~e >> 4, with lengths counted from there
    // (layer3_codeword). A leaf at the start whose signs lie inside the looked-up bits, and whose values
    // need no linbits, also carries kLayer3Signed, the values' signs (bit 16 + i for the i-th value,
    // 1 negative) and the length of code and signs together (bits 21..25).
    static constexpr std::int32_t kLayer3Signed = 1 << 20;
    std::vector<std::int32_t> lookup[34];
};

constexpr int kLayer3LookupBits = 10;

// The codeword at the top of `bits` (at least its length of them valid) through a table of `lookup`:
// its leaf, and its length in *length.
inline int layer3_codeword(const std::int32_t* lookup, std::uint32_t bits, int* length)
{
    std::int32_t e = lookup[bits >> (32 - kLayer3LookupBits)];
    int used = 0;
    if (e < 0) {
        const int part = ~e;
        used = kLayer3LookupBits;
        e = lookup[(part >> 4) + ((bits << kLayer3LookupBits) >> (32 - (part & 15)))];
    }
    *length = used + (e & 255);
    return (e >> 8) & 255;
}

const Layer3Tables& layer3_tables();

// Builds a decoding tree from codewords ("0"/"1" strings) and their leaf values.
std::vector<std::int32_t> build_huffman_tree(const std::vector<const char*>& codes,
                                             const std::vector<std::int32_t>& leaves);
