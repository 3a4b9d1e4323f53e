#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/image/image.h"

// DDS files: block-compressed and uncompressed formats, mip chains, cube maps (faces +X, -X, +Y, -Y,
// +Z, -Z; faces the file leaves out read as zero pixels) and volume pictures. The pixels stay in the
// stored format; image_convert turns them into another.
bool dds_decode(std::span<const uint8_t> file, Image& out, std::string* error = nullptr);

// The picture as a DDS file (any format of pixel_format.h, every level, face and slice); empty when
// the picture cannot be written.
std::vector<uint8_t> dds_encode(const Image& image);
