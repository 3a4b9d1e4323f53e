// DDS reader: header, payload bounds, and conversion of every surface (DXT blocks included) to 32 bits.
#include <cstddef>
#include <cstdint>

#include "platform/image/dds_codec.h"
#include "platform/image/image_load.h"
#include "platform/image/pixel_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> file(data, size);
    Image image;
    if (!dds_decode(file, image)) return 0;
    Image bgra;
    image_convert(image, kFormatA8R8G8B8, bgra);
    TextureLoadOptions options;
    options.kind = image.kind;
    options.colour_key = kColourKeyBlack;
    Image texture;
    image_load_texture(file, options, texture);
    return 0;
}
