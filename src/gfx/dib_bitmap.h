#pragma once
#include <cstdint>
#include <vector>

// A 32-bit picture in memory as the device's bitmap paths take it: `width` x `height` pixels stored
// bottom-up (the first row in memory is the bottom row of the picture), each an A8R8G8B8 word.
struct DibBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    DibBitmap() = default;
    // A blank (all-zero) picture; sizes below 0 count as 0.
    DibBitmap(int w, int h)
        : width(w > 0 ? w : 0), height(h > 0 ? h : 0),
          pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u)
    {
    }
    // The pixel at (x, y) counted from the top of the picture.
    std::uint32_t& At(int x, int y)
    {
        return pixels[static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    std::uint32_t At(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};
