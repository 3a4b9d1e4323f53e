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
