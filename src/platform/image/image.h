#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A decoded picture: one or six faces, each a chain of levels; a level of a volume picture holds
// `depth` slices. Pixels are in `format` (pixel_format.h); for the block formats a "row" is one row
// of 4x4 blocks.

enum class ImageKind { k2D, kCube, kVolume };

struct ImageLevel {
    int width = 0, height = 0, depth = 1;
    size_t row_pitch = 0;   // bytes from one row (of blocks) to the next
    size_t slice_pitch = 0; // bytes from one slice to the next
    std::vector<uint8_t> data;
};

struct Image {
    int format = 0;
    ImageKind kind = ImageKind::k2D;
    int faces = 1;  // 6 for a cube, in the order +X, -X, +Y, -Y, +Z, -Z
    int levels = 1; // levels of every face
    // The format the file stored before conversion (for example R8G8B8 for a 24-bit TGA).
    int source_format = 0;
    std::vector<ImageLevel> surfaces; // surfaces[face * levels + level]

    ImageLevel& at(int face, int level) { return surfaces[static_cast<size_t>(face) * levels + level]; }
    const ImageLevel& at(int face, int level) const { return surfaces[static_cast<size_t>(face) * levels + level]; }
    int width() const { return surfaces.empty() ? 0 : surfaces[0].width; }
    int height() const { return surfaces.empty() ? 0 : surfaces[0].height; }
    int depth() const { return surfaces.empty() ? 0 : surfaces[0].depth; }
};

enum class ImageFileType { kUnknown, kDds, kTga, kBmp, kPng, kJpeg };

// A level of width x height x depth pixels of the format with packed rows and zeroed pixels.
ImageLevel image_level_make(int format, int width, int height, int depth = 1);

// Size of level `level` of a chain starting at `size` (halved, at least 1).
inline int image_mip_size(int size, int level)
{
    const int s = size >> level;
    return s < 1 ? 1 : s;
}
// Number of levels of a full chain down to 1 x 1 x 1.
int image_full_chain(int width, int height, int depth = 1);

// The file type from the first bytes (signatures; a TGA has none and is tried last by its header).
ImageFileType image_detect(std::span<const uint8_t> file);

// Decodes any supported file: DDS keeps its stored format, levels, faces and slices; the others give
// one A8R8G8B8 level. False, with a short reason in `error` when given, for anything it cannot read.
bool image_decode(std::span<const uint8_t> file, Image& out, std::string* error = nullptr);

// The whole picture in another format (every face, level and slice). False when either format is
// not convertible. Identical formats copy.
bool image_convert(const Image& in, int format, Image& out);
