#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes an MPEG-1 layer II stream at 44.1 kHz, 96 kbit/s, stereo: each channel holds one subband at a
// steady level, which the decoder turns into a tone at that subband's middle frequency. The tune is a
// list of subbands (0..7), one per half second, for the left and the right channel.
struct MpegWriteOptions {
    double seconds = 2.0;
    std::vector<int> left_subbands{1}, right_subbands{2};
    double level = 0.5; // of full scale
    // A 128-byte ID3v1 block after the frames, with this title (none when empty).
    std::string id3v1_title;
};

std::vector<std::uint8_t> write_mpeg(const MpegWriteOptions& options);
