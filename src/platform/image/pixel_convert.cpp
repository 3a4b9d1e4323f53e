/*
 * Converts pixels between the formats of pixel_format.h and B, G, R, A bytes, passing each pixel
 * through one 0xAARRGGBB value. Reading goes through unpack, writing through pixel_pack_colour, so
 * the two switches must agree on the layout of each format. The picture-wide functions check their
 * arguments, hand DXT formats to the block codec whole, and walk the other formats row by row.
 * Nothing is kept between calls.
 */
#include "platform/image/pixel_convert.h"

#include <cstring>

#include "platform/image/dxt.h"
#include "platform/image/pixel_format.h"

namespace {

// The top bits refill the vacated low bits, so 0 stays 0 and 31 reaches 255; 16 becomes 128 | 4 =
// 132. The argument must already be masked to its width, here and in the helpers below, or it
// spills into the next channel.
inline uint32_t expand5(uint32_t v)
{
    return (v << 3) | (v >> 2);
}
inline uint32_t expand6(uint32_t v)
{
    return (v << 2) | (v >> 4);
}
// Three bits fill eight as 3 + 3 + 2: 5 (binary 101) becomes 160 | 20 | 2 = 182.
inline uint32_t expand3(uint32_t v)
{
    return (v << 5) | (v << 2) | (v >> 1);
}
// 17 is 0x11, so the product repeats the digit: 0xA becomes 0xAA.
inline uint32_t expand4(uint32_t v)
{
    return v * 17;
}

// Nothing is masked here: each part must lie in 0..255.
inline uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

inline uint32_t read16(const uint8_t* p)
{
    return p[0] | (p[1] << 8);
}

// One stored pixel (little-endian value of bytes_per_pixel bytes) as 0xAARRGGBB.
inline uint32_t unpack(int format, const uint8_t* p)
{
    switch (format) {
    case kFormatR8G8B8:
        return argb(255, p[2], p[1], p[0]);
    case kFormatA8R8G8B8:
        return argb(p[3], p[2], p[1], p[0]);
    case kFormatX8R8G8B8:
        return argb(255, p[2], p[1], p[0]);
    case kFormatA8B8G8R8:
        return argb(p[3], p[0], p[1], p[2]);
    case kFormatX8B8G8R8:
        return argb(255, p[0], p[1], p[2]);
    case kFormatR5G6B5: {
        const uint32_t v = read16(p);
        return argb(255, expand5(v >> 11), expand6((v >> 5) & 63), expand5(v & 31));
    }
    case kFormatX1R5G5B5:
    case kFormatA1R5G5B5: {
        const uint32_t v = read16(p);
        // The conditional binds more loosely than ||, so the whole "X1 or top bit set" test picks
        // 255; X1R5G5B5 is opaque whatever its spare bit holds.
        const uint32_t a = format == kFormatX1R5G5B5 || (v & 0x8000) ? 255 : 0;
        return argb(a, expand5((v >> 10) & 31), expand5((v >> 5) & 31), expand5(v & 31));
    }
    case kFormatA4R4G4B4:
    case kFormatX4R4G4B4: {
        const uint32_t v = read16(p);
        const uint32_t a = format == kFormatX4R4G4B4 ? 255 : expand4(v >> 12);
        return argb(a, expand4((v >> 8) & 15), expand4((v >> 4) & 15), expand4(v & 15));
    }
    case kFormatR3G3B2:
        // Blue has two bits, and 85 spreads them evenly: 0, 85, 170, 255.
        return argb(255, expand3(p[0] >> 5), expand3((p[0] >> 2) & 7), (p[0] & 3) * 85u);
    case kFormatA8R3G3B2:
        return argb(p[1], expand3(p[0] >> 5), expand3((p[0] >> 2) & 7), (p[0] & 3) * 85u);
    case kFormatA8:
        return argb(p[0], 0, 0, 0);
    case kFormatL8:
        return argb(255, p[0], p[0], p[0]);
    case kFormatA8L8:
        return argb(p[1], p[0], p[0], p[0]);
    case kFormatA4L4: {
        const uint32_t l = expand4(p[0] & 15);
        return argb(expand4(p[0] >> 4), l, l, l);
    }
    default:
        return 0;
    }
}

// The weights add up to 256, so a grey pixel keeps its level exactly (255 gives 65408 >> 8 = 255).
// The round trip of the L formats depends on that sum.
inline uint32_t luminance(uint32_t r, uint32_t g, uint32_t b)
{
    return (r * 54 + g * 183 + b * 19 + 128) >> 8;
}

} // namespace

// Inverse of unpack. The result sits in the low bytes, in the order pixels_from_bgra stores them;
// bits above the pixel size are zero.
uint32_t pixel_pack_colour(int format, uint32_t c)
{
    const uint32_t a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    switch (format) {
    case kFormatR8G8B8:
        return c & 0xffffff;
    case kFormatA8R8G8B8:
    case kFormatX8R8G8B8:
        return c;
    case kFormatA8B8G8R8:
    case kFormatX8B8G8R8:
        return (a << 24) | (b << 16) | (g << 8) | r;
    case kFormatR5G6B5:
        return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    case kFormatX1R5G5B5:
    case kFormatA1R5G5B5:
        // Alpha of 128 or more sets the top bit. X1R5G5B5 gets that bit too, and unpack ignores it
        // there.
        return ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case kFormatA4R4G4B4:
    case kFormatX4R4G4B4:
        return ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
    case kFormatR3G3B2:
        return ((r >> 5) << 5) | ((g >> 5) << 2) | (b >> 6);
    case kFormatA8R3G3B2:
        return (a << 8) | ((r >> 5) << 5) | ((g >> 5) << 2) | (b >> 6);
    case kFormatA8:
        return a;
    case kFormatL8:
        return luminance(r, g, b);
    case kFormatA8L8:
        return (a << 8) | luminance(r, g, b);
    case kFormatA4L4:
        return ((a >> 4) << 4) | (luminance(r, g, b) >> 4);
    default:
        return 0;
    }
}

uint32_t pixel_unpack_colour(int format, uint32_t value)
{
    // Split by shifts, low byte first, so the result doesn't depend on the machine's byte order.
    // Unpack reads just the bytes its format uses.
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return unpack(format, bytes);
}

bool pixel_format_convertible(int format)
{
    return pixel_format_is_dxt(format) || pixel_format_bytes_per_pixel(format) != 0;
}

size_t pixel_row_bytes(int format, int width)
{
    if (width <= 0) return 0;
    // A partly covered block takes full storage: width 5 needs two blocks, 16 bytes in DXT1.
    if (pixel_format_is_dxt(format))
        return static_cast<size_t>((width + 3) / 4) * static_cast<size_t>(pixel_format_block_bytes(format));
    return static_cast<size_t>(width) * static_cast<size_t>(pixel_format_bytes_per_pixel(format));
}

int pixel_row_count(int format, int height)
{
    if (height <= 0) return 0;
    return pixel_format_is_dxt(format) ? (height + 3) / 4 : height;
}

bool pixels_to_bgra(int format, const uint8_t* src, size_t src_size, size_t src_pitch, int width, int height,
                    uint8_t* bgra)
{
    if (width <= 0 || height <= 0 || src == nullptr || bgra == nullptr) return false;
    if (pixel_format_is_dxt(format)) return dxt_decode(format, src, src_size, width, height, bgra);
    const int bpp = pixel_format_bytes_per_pixel(format);
    if (bpp == 0) return false;
    const size_t row = static_cast<size_t>(width) * bpp;
    // Also keeps the division below from dividing by zero, as row is positive here. Dividing
    // avoids a pitch * height product that could overflow. Three rows of 10 four-byte pixels at
    // pitch 64 need 168 bytes: (168 - 40) / 64 = 2, just enough.
    if (src_pitch < row) return false;
    // The last row need only be `row` bytes long.
    if ((src_size < row) || (src_size - row) / src_pitch < static_cast<size_t>(height - 1)) return false;
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * src_pitch;
        uint8_t* d = bgra + static_cast<size_t>(y) * width * 4;
        if (format == kFormatA8R8G8B8) {
            // Already in the target byte order, so the row is copied as it is; padding between
            // source rows is left out.
            for (size_t i = 0; i < row; ++i) d[i] = s[i];
            continue;
        }
        for (int x = 0; x < width; ++x, s += bpp, d += 4) {
            const uint32_t v = unpack(format, s);
            d[0] = static_cast<uint8_t>(v);
            d[1] = static_cast<uint8_t>(v >> 8);
            d[2] = static_cast<uint8_t>(v >> 16);
            d[3] = static_cast<uint8_t>(v >> 24);
        }
    }
    return true;
}

bool pixels_from_bgra(int format, const uint8_t* bgra, int width, int height, uint8_t* dst, size_t dst_pitch)
{
    // No destination size is passed, so the caller must provide room for pixel_row_count rows.
    if (width <= 0 || height <= 0 || bgra == nullptr || dst == nullptr) return false;
    if (pixel_format_is_dxt(format)) return dxt_encode(format, bgra, width, height, dst);
    const int bpp = pixel_format_bytes_per_pixel(format);
    if (bpp == 0 || dst_pitch < static_cast<size_t>(width) * bpp) return false;
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = bgra + static_cast<size_t>(y) * width * 4;
        uint8_t* d = dst + static_cast<size_t>(y) * dst_pitch;
        if (format == kFormatA8R8G8B8) {
            std::memcpy(d, s, static_cast<size_t>(width) * 4);
            continue;
        }
        for (int x = 0; x < width; ++x, s += 4, d += bpp) {
            const uint32_t c = argb(s[3], s[2], s[1], s[0]);
            const uint32_t v = pixel_pack_colour(format, c);
            // Low byte first, and no more than bpp bytes, so padding after a destination row stays
            // untouched.
            for (int k = 0; k < bpp; ++k) d[k] = static_cast<uint8_t>(v >> (8 * k));
        }
    }
    return true;
}

void bgra_apply_colour_key(uint8_t* bgra, size_t pixel_count, uint32_t key)
{
    // The key is split in memory order to compare bytes directly. As alpha counts, key 0xFF00FF00
    // leaves a green pixel of alpha 0 alone.
    const uint8_t kb = static_cast<uint8_t>(key), kg = static_cast<uint8_t>(key >> 8),
                  kr = static_cast<uint8_t>(key >> 16), ka = static_cast<uint8_t>(key >> 24);
    for (size_t i = 0; i < pixel_count; ++i, bgra += 4)
        if (bgra[0] == kb && bgra[1] == kg && bgra[2] == kr && bgra[3] == ka) bgra[0] = bgra[1] = bgra[2] = bgra[3] = 0;
}
