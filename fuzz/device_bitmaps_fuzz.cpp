// The graphics device base's BMP, PCX and TGA readers on arbitrary bytes, then halving the result.
#include <cstddef>
#include <cstdint>

#include "gfx/gfx_device_base.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bool has_alpha = false;
    auto bitmap = load_bitmap_from_memory(data, size, &has_alpha);
    if (bitmap && bitmap->width <= 256 && bitmap->height <= 256) HalveBitmap(bitmap.get());
    return 0;
}
