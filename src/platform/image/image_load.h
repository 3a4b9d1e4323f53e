#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "platform/image/image.h"
#include "platform/image/image_filter.h"
#include "platform/image/pixel_format.h"

// Reading a file into the levels of a texture, surface, cube or volume of the render device: the
// decoded picture is colour-keyed, scaled, given its mip chain and converted to the wanted format.

// The colour key of textures loaded with the black-key flag: opaque black becomes transparent black.
constexpr uint32_t kColourKeyBlack = 0xff000000u;

struct TextureLoadOptions {
    int format = kFormatA8R8G8B8;           // 0: keep the file's format
    int width = 0, height = 0;              // 0: the file's size
    int levels = 0;                         // 0: a full chain down to 1 x 1; else at most this many
    uint32_t colour_key = 0;                // 0: none; else pixels equal to it (0xAARRGGBB) become transparent black
    ImageFilter filter = ImageFilter::kBox; // when the size changes
    ImageFilter mip_filter = ImageFilter::kBox; // for levels the file does not hold
    ImageKind kind = ImageKind::k2D;            // a cube needs a cube file; a volume takes any picture
};

// Reads the file into `out` as the options ask. Levels the file holds are used as they are when the
// size stays and no key applies (block-compressed levels are then not re-encoded); the others are
// filtered from the level above. False, with a reason in `error` when given, when the file cannot be
// read or the options cannot be met.
bool image_load_texture(std::span<const uint8_t> file, const TextureLoadOptions& options, Image& out,
                        std::string* error = nullptr);
