#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/image/image.h"

// Truevision TGA pictures: colour-mapped, true-colour and grey (image types 1, 2, 3) and their
// run-length forms (9, 10, 11); 8-bit indices into 15-, 16-, 24- or 32-bit colour maps, 15-, 16-, 24-
// and 32-bit true colour, 8-bit grey and 16-bit grey with alpha; any of the four corner origins.
// Decodes to one A8R8G8B8 level, top row first. A 16-bit pixel takes its top bit as alpha only when the
// descriptor announces an alpha bit; 32-bit pixels keep the alpha they store.
bool tga_decode(std::span<const uint8_t> file, Image& out, std::string* error = nullptr);

// Whether the 18-byte header describes a picture this reader takes (TGA files have no signature).
bool tga_header_plausible(std::span<const uint8_t> file);

struct TgaWriteOptions {
    bool alpha = true;     // 32 bits with 8 alpha bits, else 24 bits
    bool rle = false;      // run-length packets (image type 10), never running past the end of a row
    bool top_down = false; // rows stored from the top (descriptor bit 5), else from the bottom
};

// Writes width x height packed B, G, R, A pixels (top row first) as a TGA file with the version 2
// footer. Empty when the size is out of range.
std::vector<uint8_t> tga_encode(const uint8_t* bgra, int width, int height, const TgaWriteOptions& options = {});
