#pragma once
#include <cstdint>
#include <vector>

// Writes an uncompressed AVI file with one video stream: the RIFF header list (main header, one stream
// list with its stream header and picture format), the frame list of "00db" chunks and the index.
// With audio samples a PCM audio stream follows the video stream ("01wb" chunks, one after each
// frame, the samples shared out evenly); without video the audio stream is the only one ("00wb").
struct AviWriteOptions {
    int width = 64, height = 64;
    // 16, 24 or 32; 16-bit frames are 5-6-5 with bit fields, or 5-5-5 without.
    int bits = 24;
    bool bit_fields = false;
    std::uint32_t rate = 8, scale = 1; // frames per second = rate / scale
    bool index = true;
    // PCM samples (8-bit unsigned or 16-bit signed little-endian) of an audio stream; none when empty.
    std::vector<std::uint8_t> audio;
    int audio_rate = 22050, audio_channels = 1, audio_bits = 16;
    bool video = true;
};

// Frames are A8R8G8B8 pixels, rows top down; the file stores them bottom row first.
std::vector<std::uint8_t> write_avi(const AviWriteOptions& options, const std::vector<std::vector<std::uint32_t>>& frames);
