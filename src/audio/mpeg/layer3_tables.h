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
    // Each tree's first 8 bits looked up at once: a leaf and its code length (1..8) as
    // value * 16 + length, or, for a longer code, -(tree entry reached after the 8 bits) - 1.
    std::vector<std::int32_t> fast[34];
};

const Layer3Tables& layer3_tables();

// Builds a decoding tree from codewords ("0"/"1" strings) and their leaf values.
std::vector<std::int32_t> build_huffman_tree(const std::vector<const char*>& codes,
                                             const std::vector<std::int32_t>& leaves);
