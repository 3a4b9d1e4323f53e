#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/image/image.h"

// PNG pictures of every colour type and bit depth (16-bit channels keep their top 8 bits; a tRNS
// chunk becomes alpha; interlaced files are read whole). Stored values are taken as they are, without
// gamma correction. Decodes to one A8R8G8B8 level.
bool png_decode(std::span<const uint8_t> file, Image& out, std::string* error = nullptr);

// Writes width x height B, G, R, A pixels (rows `pitch` bytes apart; 0 means width * 4) as an 8-bit
// RGBA PNG, or RGB when `alpha` is false (screenshots). Empty on failure.
std::vector<uint8_t> png_encode(const uint8_t* bgra, int width, int height, size_t pitch = 0, bool alpha = true);
