#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/image/image.h"

// Windows BMP pictures: core and info headers up to version 5; 1-, 4- and 8-bit palette pictures,
// uncompressed or run-length (8 and 4 bits); 16- and 32-bit pictures with default or explicit channel
// masks; 24-bit pictures; rows bottom-up or top-down. Decodes to one A8R8G8B8 level, top row first.
// Pixels are opaque unless explicit channel masks include an alpha mask.
bool bmp_decode(std::span<const uint8_t> file, Image& out, std::string* error = nullptr);

struct BmpWriteOptions {
    bool alpha = false; // 32 bits with an alpha mask (version 4 header), else 24 bits (40-byte header)
};

// Writes width x height packed B, G, R, A pixels (top row first) as a bottom-up BMP file. Empty when
// the size is out of range.
std::vector<uint8_t> bmp_encode(const uint8_t* bgra, int width, int height, const BmpWriteOptions& options = {});
