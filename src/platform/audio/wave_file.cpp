/*
 * Builds a complete PCM wave file in memory: a 44-byte header followed by the samples.
 * HeaderWriter appends little-endian fields at a moving position, so the order of the calls in
 * wave_file_bytes is the file layout. The overload for 16-bit samples splits them into bytes and
 * passes them on to the byte version.
 */
#include "platform/audio/wave_file.h"

#include <algorithm>
#include <array>

namespace {

// The 44-byte canonical header, written field by field into a fixed array.
class HeaderWriter {
public:
    void put32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i) bytes_[at_++] = std::uint8_t(v >> (8 * i));
    }
    void put16(std::uint32_t v)
    {
        bytes_[at_++] = std::uint8_t(v);
        bytes_[at_++] = std::uint8_t(v >> 8);
    }
    void put_id(const char* id)
    {
        for (int i = 0; i < 4; ++i) bytes_[at_++] = std::uint8_t(id[i]);
    }
    const std::array<std::uint8_t, 44>& bytes() const { return bytes_; }

private:
    std::array<std::uint8_t, 44> bytes_{};
    std::size_t at_ = 0;
};

} // namespace

std::vector<std::uint8_t> wave_file_bytes(int channels, int rate, int bits, const std::uint8_t* pcm,
                                          std::size_t bytes)
{
    const std::uint32_t block = std::uint32_t(channels) * std::uint32_t(bits / 8);
    HeaderWriter h;
    h.put_id("RIFF");
    // Counts everything after this field, so the 44-byte header less 8, plus the samples: 100
    // bytes of samples give 136.
    h.put32(std::uint32_t(36 + bytes));
    h.put_id("WAVE");
    h.put_id("fmt ");
    h.put32(16);
    h.put16(1);
    h.put16(std::uint32_t(channels));
    h.put32(std::uint32_t(rate));
    // Bytes per second: 44100 frames of 4-byte 16-bit stereo give 176400.
    h.put32(std::uint32_t(rate) * block);
    h.put16(block);
    h.put16(std::uint32_t(bits));
    h.put_id("data");
    h.put32(std::uint32_t(bytes));

    std::vector<std::uint8_t> out(h.bytes().size() + bytes);
    std::copy(h.bytes().begin(), h.bytes().end(), out.begin());
    // The guard lets a caller pass a null pointer with zero bytes.
    if (bytes) std::copy(pcm, pcm + bytes, out.begin() + std::ptrdiff_t(h.bytes().size()));
    return out;
}

std::vector<std::uint8_t> wave_file_bytes(int channels, int rate, const std::vector<std::int16_t>& samples)
{
    std::vector<std::uint8_t> pcm(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::uint16_t v = std::uint16_t(samples[i]);
        pcm[i * 2] = std::uint8_t(v & 0xff);
        pcm[i * 2 + 1] = std::uint8_t(v >> 8);
    }
    return wave_file_bytes(channels, rate, 16, pcm.data(), pcm.size());
}
