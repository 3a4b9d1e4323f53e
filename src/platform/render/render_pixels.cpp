#include "platform/render/render_pixels.h"

#include "platform/image/pixel_format.h"

namespace {

std::uint32_t widen(std::uint32_t v, int bits)
{
    // Repeat the bits down to 8 so that the largest value becomes 255.
    std::uint32_t out = v << (8 - bits);
    for (int have = bits; have < 8; have += bits) out |= out >> have;
    return out & 0xff;
}

std::uint16_t read16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

void write16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

} // namespace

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
    if (pixel_format_is_dxt(format)) return std::size_t{(width + 3) / 4} * pixel_format_block_bytes(format);
    return std::size_t{width} * pixel_format_bytes_per_pixel(format);
}

std::uint32_t render_row_count(int format, std::uint32_t height)
{
    return pixel_format_is_dxt(format) ? (height + 3) / 4 : height;
}

int render_pack_pixel(int format, std::uint32_t argb, std::uint8_t* out)
{
    std::uint32_t a = argb >> 24, r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
    switch (format) {
    case kFormatA8R8G8B8:
    case kFormatX8R8G8B8:
        out[0] = static_cast<std::uint8_t>(b);
        out[1] = static_cast<std::uint8_t>(g);
        out[2] = static_cast<std::uint8_t>(r);
        out[3] = static_cast<std::uint8_t>(a);
        return 4;
    case kFormatR8G8B8:
        out[0] = static_cast<std::uint8_t>(b);
        out[1] = static_cast<std::uint8_t>(g);
        out[2] = static_cast<std::uint8_t>(r);
        return 3;
    case kFormatR5G6B5:
        write16(out, (r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
        return 2;
    case kFormatX1R5G5B5:
    case kFormatA1R5G5B5:
        write16(out, (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        return 2;
    case kFormatA4R4G4B4:
    case kFormatX4R4G4B4:
        write16(out, (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
        return 2;
    case kFormatA8:
        out[0] = static_cast<std::uint8_t>(a);
        return 1;
    default:
        return 0;
    }
}

std::uint32_t render_unpack_pixel(int format, const std::uint8_t* in)
{
    std::uint32_t a = 255, r = 0, g = 0, b = 0;
    switch (format) {
    case kFormatA8R8G8B8:
        a = in[3];
        [[fallthrough]];
    case kFormatX8R8G8B8:
    case kFormatR8G8B8:
        b = in[0];
        g = in[1];
        r = in[2];
        break;
    case kFormatR5G6B5: {
        std::uint32_t v = read16(in);
        r = widen(v >> 11, 5);
        g = widen((v >> 5) & 0x3f, 6);
        b = widen(v & 0x1f, 5);
        break;
    }
    case kFormatA1R5G5B5:
    case kFormatX1R5G5B5: {
        std::uint32_t v = read16(in);
        if (format == kFormatA1R5G5B5) a = (v & 0x8000) ? 255 : 0;
        r = widen((v >> 10) & 0x1f, 5);
        g = widen((v >> 5) & 0x1f, 5);
        b = widen(v & 0x1f, 5);
        break;
    }
    case kFormatA4R4G4B4:
    case kFormatX4R4G4B4: {
        std::uint32_t v = read16(in);
        if (format == kFormatA4R4G4B4) a = widen(v >> 12, 4);
        r = widen((v >> 8) & 0xf, 4);
        g = widen((v >> 4) & 0xf, 4);
        b = widen(v & 0xf, 4);
        break;
    }
    case kFormatA8:
        a = in[0];
        break;
    default:
        return 0;
    }
    return a << 24 | r << 16 | g << 8 | b;
}
