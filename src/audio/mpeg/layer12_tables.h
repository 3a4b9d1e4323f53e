#pragma once
#include <cstdint>

// The shared tables of layers I and II, built at every open of a decoder stream.

// A layer II quantisation class. Classes 0..2 have 3, 5 and 9 steps and code three samples in one
// grouped codeword; classes 3..16 code one sample in i = 3..16 bits with 2^i - 1 steps.
struct Layer2QuantClass {
    std::int32_t steps;  // for splitting a grouped codeword; 0 for an ungrouped class
    std::int32_t bits;   // per codeword
    std::int32_t offset; // subtracted from each value
    float factor;        // 2 / number of steps
};

struct Layer12Tables {
    float scale[64];         // 2^(1 - i/3) for i = 0..62, and 0 for 63
    float layer1_factor[16]; // 2 / (2^(a+1) - 1) by allocation a
    Layer2QuantClass classes[17];
    // By allocation table (a, b, c, d, lower sampling frequencies), subband and allocation value: the
    // class, or null for no allocation.
    const Layer2QuantClass* allocation[5][32][16];
};

extern Layer12Tables layer12_tables;

void BuildLayer12Tables();

// The layer II allocation table of a header: 0..3 for tables a to d of MPEG-1, 4 for MPEG-2 and 2.5.
int layer2_table_index(int version, int sampling_index, int bitrate_index, int single_channel);
