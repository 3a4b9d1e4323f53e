/*
 * Identifies a picture file by its leading bytes, hands it to the matching codec, and converts
 * whole pictures between pixel formats. image_decode goes by what image_detect finds in the data,
 * so it needs no file name. image_convert takes each slice through a temporary B, G, R, A buffer,
 * so a format needs one reader and one writer instead of a routine per pair. It gets its target
 * storage from image_level_make, which fixes the pitches that the writing loop then follows.
 */
#include "platform/image/image.h"

#include <cstring>

#include "platform/image/bmp_codec.h"
#include "platform/image/dds_codec.h"
#include "platform/image/jpeg_codec.h"
#include "platform/image/pixel_convert.h"
#include "platform/image/pixel_format.h"
#include "platform/image/png_codec.h"
#include "platform/image/tga_codec.h"

ImageLevel image_level_make(int format, int width, int height, int depth)
{
    ImageLevel lv;
    lv.width = width;
    lv.height = height;
    lv.depth = depth;
    lv.row_pitch = pixel_row_bytes(format, width);
    lv.slice_pitch = lv.row_pitch * static_cast<size_t>(pixel_row_count(format, height));
    // A depth of zero or less gives an empty buffer; cast directly, a negative one would become an
    // enormous size.
    lv.data.assign(lv.slice_pitch * static_cast<size_t>(depth > 0 ? depth : 0), 0);
    return lv;
}

int image_full_chain(int width, int height, int depth)
{
    // The longest side decides: 256 x 64 takes eight halvings to reach 1, so with level 0 it has 9
    // levels.
    int largest = width > height ? width : height;
    if (depth > largest) largest = depth;
    int levels = 1;
    while (largest > 1) largest >>= 1, ++levels;
    return levels;
}

ImageFileType image_detect(std::span<const uint8_t> file)
{
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Each length test comes before its compare, because the span may be shorter than the
    // signature.
    if (file.size() >= 4 && std::memcmp(file.data(), "DDS ", 4) == 0) return ImageFileType::kDds;
    if (file.size() >= 8 && std::memcmp(file.data(), kPng, 8) == 0) return ImageFileType::kPng;
    if (file.size() >= 3 && file[0] == 0xff && file[1] == 0xd8 && file[2] == 0xff) return ImageFileType::kJpeg;
    if (file.size() >= 2 && file[0] == 'B' && file[1] == 'M') return ImageFileType::kBmp;
    if (tga_header_plausible(file)) return ImageFileType::kTga;
    return ImageFileType::kUnknown;
}

bool image_decode(std::span<const uint8_t> file, Image& out, std::string* error)
{
    switch (image_detect(file)) {
    case ImageFileType::kDds:
        return dds_decode(file, out, error);
    case ImageFileType::kPng:
        return png_decode(file, out, error);
    case ImageFileType::kJpeg:
        return jpeg_decode(file, out, error);
    case ImageFileType::kBmp:
        return bmp_decode(file, out, error);
    case ImageFileType::kTga:
        return tga_decode(file, out, error);
    case ImageFileType::kUnknown:
        break;
    }
    if (error) *error = "unknown image file type";
    return false;
}

bool image_convert(const Image& in, int format, Image& out)
{
    if (!pixel_format_convertible(in.format) || !pixel_format_convertible(format)) return false;
    if (in.format == format) {
        out = in;
        return true;
    }
    // Built apart from `out`, so a failure midway leaves `out` as it was and `in` may be the same
    // object.
    Image result;
    result.format = format;
    result.kind = in.kind;
    result.faces = in.faces;
    result.levels = in.levels;
    result.source_format = in.source_format;
    result.surfaces.reserve(in.surfaces.size());
    std::vector<uint8_t> bgra;
    for (const ImageLevel& src : in.surfaces) {
        ImageLevel dst = image_level_make(format, src.width, src.height, src.depth);
        bgra.resize(static_cast<size_t>(src.width) * src.height * 4);
        for (int z = 0; z < src.depth; ++z) {
            const size_t offset = static_cast<size_t>(z) * src.slice_pitch;
            // Must come before the subtraction below, which is unsigned and would wrap to a huge
            // readable size.
            if (offset > src.data.size()) return false;
            if (!pixels_to_bgra(in.format, src.data.data() + offset, src.data.size() - offset, src.row_pitch, src.width,
                                src.height, bgra.data()))
                return false;
            if (!pixels_from_bgra(format, bgra.data(), src.width, src.height,
                                  dst.data.data() + static_cast<size_t>(z) * dst.slice_pitch, dst.row_pitch))
                return false;
        }
        result.surfaces.push_back(std::move(dst));
    }
    out = std::move(result);
    return true;
}
