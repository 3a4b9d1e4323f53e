#include "platform/audio/wave_file.h"

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void put_id(std::vector<std::uint8_t>& out, const char* id)
{
    out.insert(out.end(), id, id + 4);
}

} // namespace

std::vector<std::uint8_t> wave_file_bytes(int channels, int rate, int bits, const std::uint8_t* pcm,
                                          std::size_t bytes)
{
    std::vector<std::uint8_t> out;
    out.reserve(44 + bytes);
    const std::uint32_t block = std::uint32_t(channels) * std::uint32_t(bits / 8);
    put_id(out, "RIFF");
    put32(out, std::uint32_t(36 + bytes));
    put_id(out, "WAVE");
    put_id(out, "fmt ");
    put32(out, 16);
    put16(out, 1);
    put16(out, std::uint32_t(channels));
    put32(out, std::uint32_t(rate));
    put32(out, std::uint32_t(rate) * block);
    put16(out, block);
    put16(out, std::uint32_t(bits));
    put_id(out, "data");
    put32(out, std::uint32_t(bytes));
    if (bytes) out.insert(out.end(), pcm, pcm + bytes);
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
