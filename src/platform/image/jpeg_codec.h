#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/image/image.h"

// JPEG pictures (baseline and progressive; grey, colour and CMYK). Decodes to one opaque A8R8G8B8 level.
bool jpeg_decode(std::span<const uint8_t> file, Image& out, std::string* error = nullptr);

// Writes width x height packed B, G, R, A pixels as a colour JPEG of the given quality (1..100); alpha is
// dropped. Used to make fixtures and by the data builder. Empty on failure.
std::vector<uint8_t> jpeg_encode(const uint8_t* bgra, int width, int height, int quality = 90);
