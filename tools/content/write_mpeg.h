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

// A layer I or II stream of a test signal, as a small encoder writes it: the standard's analysis filter
// bank, a fixed greedy allocation by subband peak, scale factors by each block's peak. No CRC.
struct MpegSignalOptions {
    int layer = 2;            // 1 or 2
    int rate = 44100;         // 32000, 44100, 48000 (MPEG-1) or 16000, 22050, 24000 (MPEG-2)
    int mode = 0;             // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    int bitrate_kbps = 192;   // one of the version's and layer's bit rates
    double seconds = 2.0;
    std::string signal = "chord"; // "tone:HZ", "chord", "noise" or "sweep"
};

// False with the reason when the options name no stream the standard allows.
bool write_mpeg_signal(const MpegSignalOptions& options, std::vector<std::uint8_t>& out, std::string& error);
