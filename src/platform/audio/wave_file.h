#pragma once
// A RIFF/WAVE image of PCM samples: "fmt " of 16 bytes, then "data".
#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<std::uint8_t> wave_file_bytes(int channels, int rate, int bits, const std::uint8_t* pcm,
                                          std::size_t bytes);
std::vector<std::uint8_t> wave_file_bytes(int channels, int rate, const std::vector<std::int16_t>& samples);
