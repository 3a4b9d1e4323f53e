/*
 * Checks the DXT decoder with blocks built by hand, whose pixels can be worked out on paper, and
 * then the encoder by a round trip. colour_block packs endpoints and indices, decode unpacks them
 * into four bytes per pixel with no padding between rows, and pixel_at reads one pixel back. The
 * round trip allows bounded errors, since the compression is lossy.
 */
#include "platform/image/dxt.h"
#include "platform/image/pixel_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace {

// One pixel as B, G, R, A packed into an integer for readable expectations (0xAARRGGBB).
uint32_t pixel_at(const std::vector<uint8_t>& bgra, int width, int x, int y)
{
    const uint8_t* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
    // Alpha is widened to unsigned before the shift, because 128 or more shifted by 24 doesn't fit
    // in a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}

// A colour block: two 565 endpoints and the 16 two-bit indices given in pixel order.
std::array<uint8_t, 8> colour_block(uint16_t c0, uint16_t c1, const std::array<int, 16>& idx)
{
    uint32_t bits = 0;
    // Pixel 0 takes the lowest two bits, so each row of four pixels fills one byte. Indices must
    // be 0 to 3, or they would spill into the next pixel. The pattern 0, 1, 2, 3 gives 0 + 4 + 32
    // + 192 = 0xE4.
    for (int i = 0; i < 16; ++i) bits |= static_cast<uint32_t>(idx[i]) << (2 * i);
    return {static_cast<uint8_t>(c0),         static_cast<uint8_t>(c0 >> 8),   static_cast<uint8_t>(c1),
            static_cast<uint8_t>(c1 >> 8),    static_cast<uint8_t>(bits),      static_cast<uint8_t>(bits >> 8),
            static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
}

std::vector<uint8_t> decode(int format, const std::vector<uint8_t>& blocks, int w, int h)
{
    // The 0xcd filling makes pixels that the decoder skipped show up as wrong values.
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4, 0xcd);
    EXPECT_TRUE(dxt_decode(format, blocks.data(), blocks.size(), w, h, out.data()));
    return out;
}

// Pixel x of the top row uses palette entry x, so four reads show the whole palette.
const std::array<int, 16> kFirstFour = {0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

} // namespace

TEST(Dxt, Dxt1FourAndThreeColourModes)
{
    // Red over blue: four colours, two interpolated at thirds.
    auto b = colour_block(0xF800, 0x001F, kFirstFour);
    auto px = decode(kFormatDXT1, {b.begin(), b.end()}, 4, 4);
    EXPECT_EQ(pixel_at(px, 4, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel_at(px, 4, 1, 0), 0xFF0000FFu);
    EXPECT_EQ(pixel_at(px, 4, 2, 0), 0xFFAA0055u);
    EXPECT_EQ(pixel_at(px, 4, 3, 0), 0xFF5500AAu);

    // Endpoints in the other order: the midpoint, then transparent black.
    b = colour_block(0x001F, 0xF800, kFirstFour);
    // The order of the endpoints as numbers selects the mode: 0x001F is not above 0xF800, so entry
    // 2 is the midpoint, 255 / 2 = 127 = 0x7F, and entry 3 has alpha 0.
    px = decode(kFormatDXT1, {b.begin(), b.end()}, 4, 4);
    EXPECT_EQ(pixel_at(px, 4, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(pixel_at(px, 4, 2, 0), 0xFF7F007Fu);
    EXPECT_EQ(pixel_at(px, 4, 3, 0), 0x00000000u);

    // Endpoint expansion repeats the top bits: 565 green 0x07E0 is exactly 255.
    b = colour_block(0x07E0, 0x0841, kFirstFour);
    px = decode(kFormatDXT1, {b.begin(), b.end()}, 4, 4);
    EXPECT_EQ(pixel_at(px, 4, 0, 0), 0xFF00FF00u);
    // 0x0841 holds red 1, green 2 and blue 1. The five-bit 1 becomes 1 << 3 = 8 and the six-bit 2
    // becomes 2 << 2 = 8; their top bits are zero, so repeating them adds nothing.
    EXPECT_EQ(pixel_at(px, 4, 1, 0), 0xFF080808u);
}

TEST(Dxt, Dxt3ExplicitAlphaAndAlwaysFourColours)
{
    std::vector<uint8_t> blocks = {0x0F, 0xA5, 0, 0, 0, 0, 0, 0}; // alphas 15,0,5,10 then zeros
    auto c = colour_block(0x001F, 0xF800, kFirstFour);            // c0 < c1 still means four colours
    blocks.insert(blocks.end(), c.begin(), c.end());
    // Both formats must give the same bytes, so DXT2 colours come out as stored, with no division
    // by alpha. Alpha is read low nibble first and multiplied by 17: 0xA5 gives 5 and then 10,
    // which become 0x55 and 0xAA.
    for (int format : {kFormatDXT3, kFormatDXT2}) {
        auto px = decode(format, blocks, 4, 4);
        EXPECT_EQ(pixel_at(px, 4, 0, 0), 0xFF0000FFu);
        EXPECT_EQ(pixel_at(px, 4, 1, 0), 0x00FF0000u);
        EXPECT_EQ(pixel_at(px, 4, 2, 0), 0x555500AAu);
        EXPECT_EQ(pixel_at(px, 4, 3, 0), 0xAAAA0055u);
    }
}

TEST(Dxt, Dxt5InterpolatedAlphaBothModes)
{
    struct Case {
        uint8_t a0, a1;
        std::array<uint8_t, 8> expected; // the value of each of the eight codes
    };
    // With a0 above a1 the codes 2 to 7 step in sevenths: code 2 is 6 * 255 / 7 = 218. Otherwise
    // codes 2 to 5 step in fifths, 255 / 5 = 51 for code 2 in the second row, and codes 6 and 7
    // are fixed at 0 and 255. Equal endpoints take the second mode, as the last row shows.
    const Case cases[] = {
        {255, 0, {255, 0, 218, 182, 145, 109, 72, 36}},
        {0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
        {100, 100, {100, 100, 100, 100, 100, 100, 0, 255}},
    };
    for (const Case& c : cases) {
        // Pixel i uses code i % 8.
        uint64_t bits = 0;
        // Sixteen codes of three bits make 48 bits, more than a 32-bit value holds. They are
        // stored below as six bytes, lowest first.
        for (int i = 0; i < 16; ++i) bits |= static_cast<uint64_t>(i % 8) << (3 * i);
        std::vector<uint8_t> blocks = {c.a0, c.a1};
        for (int i = 0; i < 6; ++i) blocks.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        // An all-white colour block, so the check on the low 24 bits shows whether alpha decoding
        // disturbs the colour.
        auto col = colour_block(0xFFFF, 0xFFFF, {});
        blocks.insert(blocks.end(), col.begin(), col.end());
        for (int format : {kFormatDXT5, kFormatDXT4}) {
            auto px = decode(format, blocks, 4, 4);
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(px[i * 4 + 3], c.expected[i % 8]) << "a0=" << int(c.a0) << " a1=" << int(c.a1) << " i=" << i;
            EXPECT_EQ(pixel_at(px, 4, 0, 0) & 0xFFFFFF, 0xFFFFFFu);
        }
    }
}

TEST(Dxt, PartialBlocksAtTheEdges)
{
    // 5x3: two blocks across, one down; only the first column and three rows of the right block show.
    std::vector<uint8_t> blocks;
    auto left = colour_block(0xF800, 0xF800, {});
    std::array<int, 16> right_idx{};
    // Only column 0 of the right block is blue. If the decoder took a wrong column for x = 4, the
    // pixel would come out red.
    for (int i = 0; i < 16; ++i) right_idx[i] = (i % 4 == 0) ? 1 : 0;
    auto right = colour_block(0xF800, 0x001F, right_idx);
    blocks.insert(blocks.end(), left.begin(), left.end());
    blocks.insert(blocks.end(), right.begin(), right.end());
    auto px = decode(kFormatDXT1, blocks, 5, 3);
    ASSERT_EQ(px.size(), 5u * 3 * 4);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel_at(px, 5, x, y), 0xFFFF0000u);
        EXPECT_EQ(pixel_at(px, 5, 4, y), 0xFF0000FFu);
    }
}

TEST(Dxt, RefusesBadInputWithoutTouchingTheOutput)
{
    // 64 bytes is exactly what 8x8 needs in DXT5: four blocks of 16. The short cases only pass a
    // smaller size, so the refusal has to come from that argument.
    std::vector<uint8_t> blocks(16 * 4, 0);
    std::vector<uint8_t> out(8 * 8 * 4, 0xcd);
    struct Case {
        int format, w, h;
        size_t size;
    };
    const Case cases[] = {
        {kFormatDXT5, 8, 8, 63},       // one byte short
        {kFormatDXT1, 8, 8, 31},       // one byte short
        {kFormatA8R8G8B8, 8, 8, 64},   // not a block format
        {kFormatDXT5, 0, 8, 64},       // empty
        {kFormatDXT5, 8, -4, 64},      // negative
        {kFormatDXT1, 1 << 20, 1, 64}, // absurd
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(dxt_decode(c.format, blocks.data(), c.size, c.w, c.h, out.data())) << c.format << " " << c.w;
        // The output must still be untouched, so the decoder has to check its arguments before
        // writing the first pixel.
        for (uint8_t v : out) ASSERT_EQ(v, 0xcd);
    }
    // DXT1 blocks take 8 bytes, so 32 is just enough, and the size check must not demand more.
    EXPECT_TRUE(dxt_decode(kFormatDXT1, blocks.data(), 32, 8, 8, out.data()));
}

TEST(Dxt, EncodeThenDecodeStaysClose)
{
    const int w = 13, h = 9; // partial blocks on both edges
    std::vector<uint8_t> src(static_cast<size_t>(w) * h * 4);
    // The factors keep each channel within a byte: at x = 12, y = 8 they give 228, 224, 116 and
    // 240. A wrapped gradient would put hard edges inside blocks and break the error limits below.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &src[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 19);
            p[1] = static_cast<uint8_t>(y * 28);
            p[2] = static_cast<uint8_t>(200 - x * 7);
            p[3] = static_cast<uint8_t>(x * 20);
        }
    for (int format : {kFormatDXT1, kFormatDXT3, kFormatDXT5}) {
        std::vector<uint8_t> blocks(dxt_image_bytes(format, w, h));
        ASSERT_EQ(blocks.size(), size_t{4 * 3} * (format == kFormatDXT1 ? 8 : 16));
        ASSERT_TRUE(dxt_encode(format, src.data(), w, h, blocks.data()));
        auto out = decode(format, blocks, w, h);
        long total_err = 0, samples = 0;
        for (size_t i = 0; i < src.size(); i += 4) {
            // DXT1 has only one bit of alpha. Columns 0 to 6 have alpha up to 120 and must decode
            // to transparent black; from column 7, with 140, pixels must be fully opaque.
            const bool clear = format == kFormatDXT1 && src[i + 3] < 128;
            if (clear) {
                for (int k = 0; k < 4; ++k) EXPECT_EQ(out[i + k], 0) << i;
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                // A 4x4 block holds one line of colours: a planar gradient loses some, never much.
                EXPECT_LE(std::abs(out[i + k] - src[i + k]), 48) << format << " at " << i;
                total_err += std::abs(out[i + k] - src[i + k]);
                ++samples;
            }
            const int alpha_err = format == kFormatDXT1 ? 255 - out[i + 3] : std::abs(out[i + 3] - src[i + 3]);
            // DXT3 stores alpha in steps of 17, so rounding to the nearest step is off by 8 at
            // most. DXT5 interpolates between two endpoints per block and gets a wider limit.
            EXPECT_LE(alpha_err, format == kFormatDXT3 ? 8 : 18) << format << " at " << i;
        }
        // Limits the mean colour error to 10 without dividing; the transparent DXT1 pixels were
        // skipped and don't count as samples.
        EXPECT_LE(total_err, samples * 10) << format;
    }
}
