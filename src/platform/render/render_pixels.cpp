/*
 * Answers which colour formats the device accepts, how large their rows are, and converts single
 * pixels to and from 0xAARRGGBB. The format knowledge sits in the platform/image helpers; this
 * code adds the list of accepted formats and the byte order in memory.
 */
#include "platform/render/render_pixels.h"

#include "platform/image/pixel_convert.h"
#include "platform/image/pixel_format.h"

bool render_format_supported(int format)
{
    switch (format) {
    case kFormatA8R8G8B8:
    case kFormatX8R8G8B8:
    case kFormatR5G6B5:
    case kFormatX1R5G5B5:
    case kFormatA1R5G5B5:
    case kFormatA4R4G4B4:
    case kFormatA8:
    case kFormatR8G8B8:
    case kFormatX4R4G4B4:
        return true;
    default:
        return pixel_format_is_dxt(format);
    }
}

std::size_t render_row_pitch(int format, std::uint32_t width)
{
    return pixel_row_bytes(format, static_cast<int>(width));
}

std::uint32_t render_row_count(int format, std::uint32_t height)
{
    return static_cast<std::uint32_t>(pixel_row_count(format, static_cast<int>(height)));
}

int render_pack_pixel(int format, std::uint32_t argb, std::uint8_t* out)
{
    int n = pixel_format_bytes_per_pixel(format);
    std::uint32_t v = pixel_pack_colour(format, argb);
    // The lowest byte goes first whatever the host's byte order: a 16-bit value 0xF800 is stored
    // as 00 F8.
    for (int i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return n;
}

std::uint32_t render_unpack_pixel(int format, const std::uint8_t* in)
{
    std::uint8_t bgra[4];
    int n = pixel_format_bytes_per_pixel(format);
    // The pixel is converted as a 1x1 image whose pitch and size are both n bytes. A format
    // without a per-pixel size, or a failed conversion, gives 0.
    if (n == 0 || !pixels_to_bgra(format, in, static_cast<std::size_t>(n), static_cast<std::size_t>(n), 1, 1, bgra))
        return 0;
    return std::uint32_t{bgra[3]} << 24 | std::uint32_t{bgra[2]} << 16 | std::uint32_t{bgra[1]} << 8 | bgra[0];
}
