// Shared body of the picture-reader fuzz targets: the reader on arbitrary bytes, then the texture path
// over what it decoded.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/image/image_load.h"
#include "platform/image/pixel_format.h"

template <typename Decode> int fuzz_image_reader(const std::uint8_t* data, std::size_t size, Decode decode)
{
    std::span<const std::uint8_t> file(data, size);
    Image image;
    if (!decode(file, image)) return 0;
    // Keep the scaling work small: the decoder is what is under test.
    if (image.width() <= 256 && image.height() <= 256) {
        TextureLoadOptions options;
        options.format = kFormatR5G6B5;
        options.colour_key = kColourKeyBlack;
        Image texture;
        image_load_texture(file, options, texture);
    }
    return 0;
}
