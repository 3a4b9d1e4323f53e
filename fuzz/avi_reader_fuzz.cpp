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
