// PNG reader on arbitrary bytes, then the texture path over what it decoded.
#include "image_reader_fuzz.h"
#include "platform/image/png_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz_image_reader(data, size,
                             [](std::span<const std::uint8_t> file, Image& image) { return png_decode(file, image); });
}
