// Fuzz target: the AVI reader over a file image in memory, every frame it finds read.
#include "platform/video/avi_reader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    AviOpenResult result = AviOpenResult::NoStream;
    auto reader = AviReader::OpenMemory(std::vector<std::uint8_t>(data, data + size), result);
    if (!reader) return 0;
    // The audio stream, whole: its length stays within what the chunks hold, in whole sample frames.
    const std::vector<std::uint8_t> audio = reader->ReadAudio();
    const AviAudioInfo& a = reader->audio();
    if (!audio.empty() && (audio.size() > reader->audio_bytes() ||
                           audio.size() % (std::size_t(a.channels) * std::size_t(a.bits / 8)) != 0))
        __builtin_trap();
    const AviStreamInfo& info = reader->info();
    if (info.width < 1 || info.height < 1) __builtin_trap();
    for (std::uint32_t n = 0; n < reader->frame_count() && n < 64; ++n) {
        const std::uint8_t* frame = reader->Frame(n);
        if (!frame) continue;
        // Touch the last byte of the picture.
        volatile std::uint8_t last = frame[reader->frame_bytes() - 1];
        (void)last;
    }
    return 0;
}
