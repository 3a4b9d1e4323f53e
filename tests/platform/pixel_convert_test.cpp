/*
 * Checks the conversion between stored pixel formats and 32-bit pixels, both for whole pictures
 * and for single colour words. Bytes lie in memory as blue, green, red, alpha, which reads as
 * 0xAARRGGBB in a word. The round trip covers every value of the narrow formats, but two opposite
 * errors could cancel in it, so fixed expansions and separately written bit arithmetic pin down
 * each direction. The remaining tests cover row pitch, source length and the colour key.
 */
#include "platform/image/pixel_convert.h"
#include "platform/image/pixel_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The alpha byte is widened to unsigned before the shift; as a plain int, a value of 0x80 or more
// would be shifted into the sign bit.
uint32_t as_argb(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}

// The word is laid out low byte first in a four-byte buffer, so a narrower format reads just the
// leading bytes.
uint32_t one_to_argb(int format, uint32_t stored)
{
    uint8_t src[4] = {static_cast<uint8_t>(stored), static_cast<uint8_t>(stored >> 8),
                      static_cast<uint8_t>(stored >> 16), static_cast<uint8_t>(stored >> 24)};
    uint8_t out[4];
    // EXPECT is needed here, since a gtest ASSERT returns without a value and fits only void
    // functions.
    EXPECT_TRUE(pixels_to_bgra(format, src, 4, 4, 1, 1, out));
    return as_argb(out);
}

} // namespace

TEST(PixelConvert, NarrowFormatsSurviveATripThrough32Bits)
{
    // Every stored value of the 8- and 16-bit formats, out to 32 bits and back.
    const int formats[] = {kFormatR5G6B5,   kFormatX1R5G5B5, kFormatA1R5G5B5, kFormatA4R4G4B4,
                           kFormatX4R4G4B4, kFormatA8R3G3B2, kFormatR3G3B2,   kFormatA8,
                           kFormatL8,       kFormatA8L8,     kFormatA4L4};
    for (int format : formats) {
        const int bpp = pixel_format_bytes_per_pixel(format);
        // One row holds 256 pixels for a one-byte format and 65536 for a two-byte one, each pixel
        // being its own index.
        const int count = 1 << (8 * bpp);
        std::vector<uint8_t> src(static_cast<size_t>(count) * bpp), bgra(static_cast<size_t>(count) * 4),
            back(src.size());
        for (int v = 0; v < count; ++v)
            for (int k = 0; k < bpp; ++k) src[v * bpp + k] = static_cast<uint8_t>(v >> (8 * k));
        // With a single row the source size and the pitch are the same number.
        ASSERT_TRUE(pixels_to_bgra(format, src.data(), src.size(), src.size(), count, 1, bgra.data()));
        ASSERT_TRUE(pixels_from_bgra(format, bgra.data(), count, 1, back.data(), back.size()));
        for (int v = 0; v < count; ++v) {
            uint32_t got = 0;
            for (int k = 0; k < bpp; ++k) got |= static_cast<uint32_t>(back[v * bpp + k]) << (8 * k);
            uint32_t want = static_cast<uint32_t>(v);
            // Bits a format does not store come back as zero.
            if (format == kFormatX1R5G5B5) want &= 0x7fff, got &= 0x7fff;
            if (format == kFormatX4R4G4B4) want &= 0x0fff, got &= 0x0fff;
            ASSERT_EQ(got, want) << "format " << format << " value " << v;
        }
    }
}

TEST(PixelConvert, KnownExpansions)
{
    struct Case {
        int format;
        uint32_t stored, argb;
    };
    // Narrow channels are widened by repeating their top bits, so full scale reaches 255. For
    // 0x0841 red and blue are 1, giving 1 << 3 = 8, and green is 2, giving 2 << 2 = 8. Colour
    // formats without alpha read as opaque, and kFormatA8 reads as black with that alpha.
    const Case cases[] = {
        {kFormatR5G6B5, 0xffff, 0xffffffff},
        {kFormatR5G6B5, 0xf800, 0xffff0000},
        {kFormatR5G6B5, 0x0841, 0xff080808},
        {kFormatA1R5G5B5, 0x7fff, 0x00ffffff},
        {kFormatX1R5G5B5, 0x7c00, 0xffff0000},
        {kFormatA4R4G4B4, 0x8f00, 0x88ff0000},
        {kFormatR3G3B2, 0xe0, 0xffff0000},
        {kFormatR3G3B2, 0x03, 0xff0000ff},
        {kFormatA8, 0x80, 0x80000000},
        {kFormatL8, 0x40, 0xff404040},
        {kFormatA8L8, 0x2010, 0x20101010},
        {kFormatA8B8G8R8, 0x80332211, 0x80112233},
        {kFormatX8R8G8B8, 0x00123456, 0xff123456},
        {kFormatR8G8B8, 0x123456, 0xff123456},
    };
    for (const Case& c : cases) EXPECT_EQ(one_to_argb(c.format, c.stored), c.argb) << c.format;
}

TEST(PixelConvert, PackColourKeepsTopBits)
{
    EXPECT_EQ(pixel_pack_colour(kFormatR5G6B5, 0xffffffff), 0xffffu);
    EXPECT_EQ(pixel_pack_colour(kFormatR5G6B5, 0x00f8fcf8), 0xffffu);
    // Packing drops the low bits without rounding: 7 >> 3 and 3 >> 2 are both 0, where rounding 7
    // to the nearest of 31 steps would give 1.
    EXPECT_EQ(pixel_pack_colour(kFormatR5G6B5, 0x00070307), 0u);
    EXPECT_EQ(pixel_pack_colour(kFormatA1R5G5B5, 0x80ff0000), 0xfc00u);
    // The top four bits of 12, 34, 56 and 78 are 1, 3, 5 and 7.
    EXPECT_EQ(pixel_pack_colour(kFormatA4R4G4B4, 0x12345678), 0x1357u);
    EXPECT_EQ(pixel_pack_colour(kFormatR8G8B8, 0xff123456), 0x123456u);
}

// The 16-bit packers the 2D layer and the bitmap readers used to carry on their own, as the
// reference the shared ones must match bit for bit.
TEST(PixelConvert, SixteenBitPackersMatchTheBitmapLayouts)
{
    // The top three bits fill the gap at the bottom: 31 becomes 248 | 7 = 255, and 16 becomes 128
    // | 4 = 132.
    auto widen5 = [](uint32_t c) { return c << 3 | c >> 2; };
    for (uint32_t v = 0; v < 0x10000; ++v) {
        uint32_t r = v >> 11 & 31, g = v >> 5 & 63, b = v & 31;
        uint32_t want565 = 0xff000000u | widen5(r) << 16 | (g << 2 | g >> 4) << 8 | widen5(b);
        ASSERT_EQ(pixel_unpack_colour(kFormatR5G6B5, v), want565) << v;
        r = v >> 10 & 31, g = v >> 5 & 31;
        uint32_t want1555 = ((v & 0x8000) ? 0xff000000u : 0u) | widen5(r) << 16 | widen5(g) << 8 | widen5(b);
        ASSERT_EQ(pixel_unpack_colour(kFormatA1R5G5B5, v), want1555) << v;
        // Narrowing what was widened gives the word back.
        ASSERT_EQ(pixel_pack_colour(kFormatR5G6B5, want565), v);
        ASSERT_EQ(pixel_pack_colour(kFormatA1R5G5B5, want1555), v);
    }
    // The counter is 64 bits wide because a 32-bit one would wrap and never exceed the limit. The
    // step samples 765 colours over the whole range.
    for (uint64_t p = 0; p <= 0xffffffffu; p += 0x01010101u / 3 + 7) {
        uint32_t c = uint32_t(p);
        // Red is in bits 16 to 23, so its top five start at bit 19; green keeps six bits from bit
        // 10 here and five from bit 11 in the format below.
        EXPECT_EQ(pixel_pack_colour(kFormatR5G6B5, c), (c >> 19 & 31) << 11 | (c >> 10 & 63) << 5 | (c >> 3 & 31));
        EXPECT_EQ(pixel_pack_colour(kFormatA1R5G5B5, c),
                  (c >> 31) << 15 | (c >> 19 & 31) << 10 | (c >> 11 & 31) << 5 | (c >> 3 & 31));
    }
    // A block-compressed format has no single-pixel word, and the answer is 0.
    EXPECT_EQ(pixel_unpack_colour(kFormatDXT1, 0x1234), 0u);
}

TEST(PixelConvert, PitchAndShortSource)
{
    // Two rows of 2 R5G6B5 pixels with 2 bytes of padding per row; the last row needs no padding.
    const uint8_t src[] = {0x00, 0xf8, 0x1f, 0x00, 0xaa, 0xaa, 0xe0, 0x07, 0xff, 0xff};
    uint8_t out[16];
    ASSERT_TRUE(pixels_to_bgra(kFormatR5G6B5, src, sizeof src, 6, 2, 2, out));
    EXPECT_EQ(as_argb(out + 0), 0xffff0000u);
    EXPECT_EQ(as_argb(out + 4), 0xff0000ffu);
    EXPECT_EQ(as_argb(out + 8), 0xff00ff00u);
    EXPECT_EQ(as_argb(out + 12), 0xffffffffu);
    // The source must hold 6 + 4 = 10 bytes, one full pitch and one bare row, which is exactly its
    // size; one byte less is refused.
    EXPECT_FALSE(pixels_to_bgra(kFormatR5G6B5, src, sizeof src - 1, 6, 2, 2, out));
    EXPECT_FALSE(pixels_to_bgra(kFormatR5G6B5, src, sizeof src, 3, 2, 2, out)); // pitch below a row
    EXPECT_FALSE(pixels_to_bgra(12345, src, sizeof src, 6, 2, 2, out));
}

TEST(PixelConvert, ColourKeyComparesAllFourChannels)
{
    // Opaque black goes; black with another alpha and near-black stay.
    std::vector<uint8_t> px = {0, 0, 0, 255, 0, 0, 0, 254, 1, 0, 0, 255, 10, 20, 30, 255};
    // The first pixel matches and becomes all zero, alpha included. The second differs from the
    // key only in alpha, the third only by 1 in blue.
    bgra_apply_colour_key(px.data(), 4, 0xff000000u);
    const std::vector<uint8_t> want = {0, 0, 0, 0, 0, 0, 0, 254, 1, 0, 0, 255, 10, 20, 30, 255};
    EXPECT_EQ(px, want);
}
