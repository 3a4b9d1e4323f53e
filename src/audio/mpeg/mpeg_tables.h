#pragma once
#include <cstdint>

// The audio standard's tables, generated at build time from the JSON files of src/audio/mpeg/tables/
// (src/audio/mpeg/generate_tables.cmake).

// Bit rates in kbit/s by [0 MPEG-1, 1 MPEG-2 and 2.5][layer I, II, III][bit-rate index 0..14]; index 0
// is free format (0), index 15 is not listed.
extern const std::int16_t mpeg_bitrate_kbps[2][3][15];
// Sample rates in Hz by [version: MPEG-1, MPEG-2, MPEG 2.5][sampling-frequency index 0..2].
extern const std::int32_t mpeg_sampling_hz[3][3];
// Layers I and II: the first shared subband of joint stereo by mode extension.
extern const std::int8_t layer12_joint_stereo_bound[4];
// Layers I and II: the scale factors as the standard prints them, index 0..62.
extern const double layer12_scalefactor_table[63];
// The 17 layer II quantisation classes in the standard's order (steps 3, 5, 7, 9, 15, 31, ...).
extern const std::int32_t layer2_class_steps[17];
extern const std::int32_t layer2_class_bits_per_codeword[17];
extern const std::int32_t layer2_class_samples_per_codeword[17];
// The layer II allocation tables a, b, c, d and the lower-sampling-frequency table: coded subbands,
// bits of the allocation field per subband, and the steps of each allocation value (0: none).
extern const std::int32_t layer2_sblimit[5];
extern const std::int8_t layer2_allocation_bits[5][32];
extern const std::int32_t layer2_allocation_steps[5][32][16];

// The standard's synthesis window D[i], i = 0..511, as printed (the decoder uses its own formula; the
// analysis window of an encoder is D / 32).
extern const double mpeg_standard_synthesis_window[512];

// Layer III Huffman codeword lists; the first character of a codeword is the first bit read.
struct Layer3Codeword {
    std::int8_t x, y, length;
    const char* bits;
};
struct Layer3Count1Codeword {
    std::int8_t v, w, x, y, length;
    const char* bits;
};
// Tables 17..23 share the codewords of 16, and 25..31 those of 24; tables 0, 4 and 14 have none.
struct Layer3BigValueTable {
    std::int32_t linbits;
    std::int32_t count;
    const Layer3Codeword* codes;
};
struct Layer3Count1Table {
    std::int32_t count;
    const Layer3Count1Codeword* codes;
};
extern const Layer3BigValueTable layer3_big_value_tables[32];
extern const Layer3Count1Table layer3_count1_tables[2];
// Scale-factor band boundaries by sampling frequency (the rates in layer3_band_rates' order): 22 long
// bands over 576 lines, 13 short bands over the 192 lines of one window.
extern const std::int32_t layer3_band_rates[9];
extern const std::int16_t layer3_long_bands[9][23];
extern const std::int16_t layer3_short_bands[9][14];
extern const std::int8_t layer3_pretab[21];
// MPEG-1 scale-factor lengths [slen1, slen2] by scalefac_compress, and the long-band bounds of the
// four scfsi groups.
extern const std::int8_t layer3_slen_mpeg1[16][2];
extern const std::int8_t layer3_scfsi_bands[5];
// Scale factors per group by [row][long, short, mixed][group]: rows 0..5 for MPEG-2 and 2.5 (3..5 for
// the intensity-stereo right channel), row 6 for MPEG-1 (its groups use slen1, slen1, slen2, slen2).
extern const std::int8_t layer3_nr_of_sfb[7][3][4];
// MPEG-2 and 2.5 scalefac_compress: [slen1..slen4, row, preflag], and for the intensity-stereo right
// channel by scalefac_compress >> 1: [slen1..slen4, row].
extern const std::int8_t layer3_lsf_slen[512][6];
extern const std::int8_t layer3_lsf_intensity_slen[256][5];
// The anti-alias coefficients c0..c7.
extern const double layer3_antialias_c[8];
