#pragma once
#include <cstddef>

// Limits every image reader checks before it allocates, whatever a file claims.
constexpr int kImageMaxDimension = 16384;
// 64 Mi pixels: 256 MiB as 32-bit pixels, well above any texture the game uses.
constexpr size_t kImageMaxPixels = size_t{64} * 1024 * 1024;

// True when a width x height (x depth) image is within the limits above.
constexpr bool image_size_ok(long long width, long long height, long long depth = 1)
{
    if (width <= 0 || height <= 0 || depth <= 0) return false;
    if (width > kImageMaxDimension || height > kImageMaxDimension || depth > kImageMaxDimension) return false;
    return static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) *
               static_cast<unsigned long long>(depth) <=
           kImageMaxPixels;
}
