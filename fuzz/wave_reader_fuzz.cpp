// Fuzz target: the WAV chunk walk over a file image in memory; every sample byte it hands out is read.
#include "audio/sound_system.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WaveData w;
    if (!parse_wave(data, size, w)) return 0;
    if (w.channels < 1 || w.channels > 2 || (w.bits != 8 && w.bits != 16) || w.rate <= 0) __builtin_trap();
    if (w.samples < data || w.samples + w.bytes > data + size) __builtin_trap();
    unsigned sum = 0;
    for (std::size_t i = 0; i < w.bytes; ++i) sum += w.samples[i];
    volatile unsigned keep = sum;
    (void)keep;
    return 0;
}
