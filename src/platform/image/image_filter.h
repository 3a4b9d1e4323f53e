#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/image/image.h"

// Filters over packed 32-bit B, G, R, A pixels. Every channel, alpha included, is filtered on its own.

enum class ImageFilter {
    kNone,     // nearest pixel (point sampling)
    kBox,      // mean of each 2x2 (2x2x2) block: the mip filter of file textures
    kTriangle, // tent filter that widens with the scale: resizes and the mip chain of created textures
};

// Scales a width x height picture to new_width x new_height. Equal sizes copy exactly.
std::vector<uint8_t> bgra_resize(const uint8_t* bgra, int width, int height, int new_width, int new_height,
                                 ImageFilter filter);

// The next level down of a width x height x depth picture: each size halved (at least 1), every pixel
// the rounded mean of the 2x2 (x2 in depth) block above it.
std::vector<uint8_t> bgra_box_halve(const uint8_t* bgra, int width, int height, int depth = 1);

// Rebuilds levels 1.. of every face of an A8R8G8B8 picture from its level 0, `levels` levels in all
// (0: the full chain). Volume pictures are halved in depth too.
bool image_build_mips(Image& image, int levels, ImageFilter filter);
