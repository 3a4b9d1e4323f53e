/*
 * Runs the TGA, BMP, PNG and JPEG codecs over generated pictures, hand-built files and damaged
 * files. Pixels are four bytes in blue, green, red, alpha order, so a value read by pixel() has
 * the form 0xAARRGGBB. pattern() makes the source for most round trips, while tga_header() and
 * bmp_file() build layouts byte by byte to reach specific decoder paths. Lossless round trips must
 * match byte for byte, and JPEG is held to an average error. Damaged input must make a decoder
 * return false.
 */
#include "platform/image/bmp_codec.h"
#include "platform/image/image.h"
#include "platform/image/jpeg_codec.h"
#include "platform/image/pixel_format.h"
#include "platform/image/png_codec.h"
#include "platform/image/tga_codec.h"

#include "platform/byte_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Builds tightly packed rows, top row first. Without alpha the fourth byte is 255, which is what
// decoders fill in for opaque formats, so the same buffer serves as input and as expected output.
// Values wrap at 256: x = 7, y = 0 gives blue 259, stored as 3.
std::vector<uint8_t> pattern(int w, int h, bool alpha)
{
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 37 + y);
            p[1] = static_cast<uint8_t>(y * 53);
            p[2] = static_cast<uint8_t>(x < w / 2 ? 0 : 200); // runs for the RLE writer
            p[3] = alpha ? static_cast<uint8_t>(x * 16 + y * 3) : 255;
        }
    return px;
}

// Steps by the image's row pitch, not by width * 4. There is no bounds check, so x and y must lie
// inside the picture.
uint32_t pixel(const Image& img, int x, int y)
{
    const uint8_t* p = img.at(0, 0).data.data() + y * img.at(0, 0).row_pitch + x * 4;
    // The alpha byte is widened first because shifting a promoted int such as 255 left by 24 would
    // not fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}

// A TGA header (the 18 bytes) for hand-built files.
void tga_header(ByteWriter& w, int map_type, int type, int map_len, int map_bits, int width, int height, int depth,
                int descriptor)
{
    // The ID length is 0, so the colour map, or the pixels if there is no map, must follow
    // directly at byte 18. The three other fixed zeros are the first map entry and the x and y
    // origin.
    w.u8(0);
    w.u8(static_cast<uint8_t>(map_type));
    w.u8(static_cast<uint8_t>(type));
    w.u16(0);
    w.u16(static_cast<uint16_t>(map_len));
    w.u8(static_cast<uint8_t>(map_bits));
    w.u16(0);
    w.u16(0);
    w.u16(static_cast<uint16_t>(width));
    w.u16(static_cast<uint16_t>(height));
    w.u8(static_cast<uint8_t>(depth));
    w.u8(static_cast<uint8_t>(descriptor));
}

} // namespace

TEST(TgaCodec, RoundTripsEveryWriterOption)
{
    for (bool alpha : {true, false})
        for (bool rle : {false, true})
            for (bool top_down : {false, true}) {
                SCOPED_TRACE(testing::Message() << alpha << rle << top_down);
                auto px = pattern(13, 6, alpha);
                auto file = tga_encode(px.data(), 13, 6, {alpha, rle, top_down});
                ASSERT_FALSE(file.empty());
                EXPECT_EQ(image_detect(file), ImageFileType::kTga);
                Image img;
                std::string error;
                ASSERT_TRUE(tga_decode(file, img, &error)) << error;
                ASSERT_EQ(img.width(), 13);
                ASSERT_EQ(img.height(), 6);
                // Compares the whole buffer, so the decoder must deliver tightly packed rows from
                // the top whichever order the file used.
                EXPECT_EQ(img.at(0, 0).data, px);
                EXPECT_EQ(img.source_format, alpha ? kFormatA8R8G8B8 : kFormatR8G8B8);
            }
}

TEST(TgaCodec, OriginsAndPacketsAcrossRows)
{
    // The same 2x2 picture stored from each corner; the second one as one run-length stream whose
    // packets cross the row boundary.
    const uint32_t want[2][2] = {{0xff0000ff, 0xff00ff00}, {0xffff0000, 0xffffffff}}; // [y][x]
    for (int descriptor : {0x00, 0x10, 0x20, 0x30}) {
        ByteWriter w;
        tga_header(w, 0, 2, 0, 0, 2, 2, 24, descriptor);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                // Bit 0x20 means the top row comes first, and bit 0x10 means each row runs right
                // to left. With 0x00 the first stored pixel is x = 0, y = 1; with 0x30 it is x =
                // 1, y = 0.
                const int y = descriptor & 0x20 ? r : 1 - r;
                const int x = descriptor & 0x10 ? 1 - c : c;
                const uint32_t v = want[y][x];
                // Only blue, green and red are stored. The decoder supplies alpha 0xff, which is
                // why every wanted value has it.
                w.u8(static_cast<uint8_t>(v));
                w.u8(static_cast<uint8_t>(v >> 8));
                w.u8(static_cast<uint8_t>(v >> 16));
            }
        Image img;
        ASSERT_TRUE(tga_decode(w.buffer(), img)) << descriptor;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) EXPECT_EQ(pixel(img, x, y), want[y][x]) << descriptor << " " << x << y;
    }

    // 3x2 grey run-length, bottom-up: a run of 4 (row 0 and the start of row 1), then 2 literals.
    ByteWriter w;
    tga_header(w, 0, 11, 0, 0, 3, 2, 8, 0);
    // The top bit marks a run and the low seven bits hold the count minus one, so 0x83 repeats the
    // next byte 4 times.
    w.u8(0x83);
    w.u8(50);
    // With the top bit clear, 0x01 announces two literal pixels, 60 (0x3c) and 70 (0x46).
    w.u8(0x01);
    w.u8(60);
    w.u8(70);
    Image img;
    ASSERT_TRUE(tga_decode(w.buffer(), img));
    EXPECT_EQ(pixel(img, 0, 1), 0xff323232u); // bottom row, file row 0
    EXPECT_EQ(pixel(img, 2, 1), 0xff323232u);
    // The fourth pixel of the run. It fits only if the decoder carries a packet on into the next
    // row.
    EXPECT_EQ(pixel(img, 0, 0), 0xff323232u);
    EXPECT_EQ(pixel(img, 1, 0), 0xff3c3c3cu);
    EXPECT_EQ(pixel(img, 2, 0), 0xff464646u);
    EXPECT_EQ(img.source_format, kFormatL8);
}

TEST(TgaCodec, ColourMapsAndSixteenBitAlpha)
{
    // Type 1 with a 24-bit map starting at entry 0; index 5 lies past the map and reads as transparent black.
    ByteWriter w;
    tga_header(w, 1, 1, 2, 24, 3, 1, 8, 0x20);
    // Two map entries in blue, green, red order: entry 0 reads back as 0x302010 and entry 1 as
    // 0x605040.
    w.bytes("\x10\x20\x30\x40\x50\x60", 6);
    w.u8(1);
    w.u8(0);
    w.u8(5);
    Image img;
    ASSERT_TRUE(tga_decode(w.buffer(), img));
    EXPECT_EQ(pixel(img, 0, 0), 0xff605040u);
    EXPECT_EQ(pixel(img, 1, 0), 0xff302010u);
    EXPECT_EQ(pixel(img, 2, 0), 0u);

    // 16-bit: the top bit is alpha only with one alpha bit announced.
    for (int descriptor : {0x21, 0x20}) {
        ByteWriter v;
        // The low four descriptor bits give the number of alpha bits: 0x21 announces one, 0x20
        // none. Both store the top row first.
        tga_header(v, 0, 2, 0, 0, 2, 1, 16, descriptor);
        v.u16(0x7c00); // red, alpha bit clear
        v.u16(0x801f); // blue, alpha bit set
        ASSERT_TRUE(tga_decode(v.buffer(), img));
        // With an alpha bit announced, the clear top bit makes red fully transparent; otherwise
        // the pixel is opaque. The five red bits, 31, widen to 0xff.
        EXPECT_EQ(pixel(img, 0, 0), descriptor == 0x21 ? 0x00ff0000u : 0xffff0000u);
        EXPECT_EQ(pixel(img, 1, 0), 0xff0000ffu);
    }
}

TEST(TgaCodec, BadFilesFailCleanly)
{
    auto px = pattern(8, 8, true);
    const auto raw = tga_encode(px.data(), 8, 8, {true, false, false});
    const auto rle = tga_encode(px.data(), 8, 8, {true, true, false});
    Image img;
    // Truncated anywhere before the end of the pixels (the footer is optional).
    for (const auto* file : {&raw, &rle}) {
        // The footer takes the last 26 bytes of a written file.
        const size_t pixels_end = file->size() - 26;
        // 17 is one byte short of the header, 18 is a header with no pixels, and the last cut
        // lacks a single pixel byte.
        for (size_t cut : {size_t{0}, size_t{10}, size_t{17}, size_t{18}, size_t{19}, pixels_end / 2, pixels_end - 1})
            EXPECT_FALSE(tga_decode(std::span(file->data(), cut), img)) << cut;
        EXPECT_TRUE(tga_decode(std::span(file->data(), pixels_end), img));
    }
    struct Case {
        size_t at;
        uint8_t value;
    };
    // Offsets into the header: 1 is the map type, 2 the image type, 16 the depth, 12 and 13 the
    // width, 14 and 15 the height, low byte first. Setting byte 13 to 1 turns width 8 into 264,
    // far more than the 64 stored pixels can fill.
    const Case forged[] = {{1, 2}, {2, 4}, {2, 32}, {16, 12}, {12, 0}, {13, 1}, {14, 0}, {15, 1}};
    for (const Case& c : forged) {
        auto file = raw;
        file[c.at] = c.value;
        std::string error;
        EXPECT_FALSE(tga_decode(file, img, &error)) << c.at;
        EXPECT_FALSE(error.empty());
    }
    // 4096 x 4096 that a few hundred bytes of packets cannot cover fails before anything is allocated.
    auto file = rle;
    // 0x1000 in both size fields. A packet covers at most 128 pixels, so 16,777,216 pixels need at
    // least 131,072 packets.
    file[12] = 0x00;
    file[13] = 0x10;
    file[14] = 0x00;
    file[15] = 0x10;
    EXPECT_FALSE(tga_decode(file, img));
}

TEST(BmpCodec, RoundTripsAndStride)
{
    for (int w : {1, 2, 3, 4, 5, 17})
        for (bool alpha : {false, true}) {
            SCOPED_TRACE(testing::Message() << w << alpha);
            auto px = pattern(w, 3, alpha);
            auto file = bmp_encode(px.data(), w, 3, {alpha});
            // Rows are padded to a multiple of four bytes. Width 5 at 24 bits has 15 bytes and
            // takes 16; widths 1 to 4 cover each possible amount of padding.
            const size_t stride = alpha ? w * 4 : (w * 3 + 3) / 4 * 4;
            // Headers take 14 + 40 bytes without alpha and 14 + 108 with it.
            ASSERT_EQ(file.size(), (alpha ? 122u : 54u) + stride * 3);
            EXPECT_EQ(image_detect(file), ImageFileType::kBmp);
            Image img;
            std::string error;
            ASSERT_TRUE(bmp_decode(file, img, &error)) << error;
            EXPECT_EQ(img.at(0, 0).data, px);
            EXPECT_EQ(img.source_format, alpha ? kFormatA8R8G8B8 : kFormatR8G8B8);
        }
}

namespace {

// A BMP with a 40-byte header: `bits` per pixel, palette entries, compression, signed height.
std::vector<uint8_t> bmp_file(int width, int height, int bits, int compression, const std::vector<uint32_t>& palette,
                              const std::vector<uint8_t>& pixels)
{
    ByteWriter w;
    // Pixels start after the 14-byte file header, the 40-byte info header and four bytes per
    // palette entry, so two entries give 62. Callers must pass rows already padded to four bytes,
    // since nothing is added here.
    const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size()) * 4;
    w.u8('B');
    w.u8('M');
    w.u32(offset + static_cast<uint32_t>(pixels.size()));
    w.u32(0);
    w.u32(offset);
    w.u32(40);
    w.i32(width);
    w.i32(height);
    w.u16(1);
    w.u16(static_cast<uint16_t>(bits));
    w.u32(static_cast<uint32_t>(compression));
    w.u32(0);
    w.u32(0);
    w.u32(0);
    w.u32(static_cast<uint32_t>(palette.size()));
    w.u32(0);
    for (uint32_t c : palette) w.u32(c);
    w.bytes(pixels.data(), pixels.size());
    return std::move(w.buffer());
}

} // namespace

TEST(BmpCodec, PaletteDepthsAndRunLength)
{
    // Entries are 0x00RRGGBB and are written low byte first: index 1 is red, 2 is green, 3 is
    // blue.
    const std::vector<uint32_t> pal = {0x000000, 0xff0000, 0x00ff00, 0x0000ff};
    Image img;
    // 1-bit, 3 wide, top-down: bits 1 0 1 in one padded row.
    ASSERT_TRUE(bmp_decode(bmp_file(3, -1, 1, 0, {0x000000, 0xffffff}, {0xa0, 0, 0, 0}), img));
    // 0xa0 is 1010 0000, and the highest bit is the leftmost pixel.
    EXPECT_EQ(pixel(img, 0, 0), 0xffffffffu);
    EXPECT_EQ(pixel(img, 1, 0), 0xff000000u);
    EXPECT_EQ(pixel(img, 2, 0), 0xffffffffu);
    // 4-bit, 3 wide, 2 rows bottom-up.
    ASSERT_TRUE(bmp_decode(bmp_file(3, 2, 4, 0, pal, {0x12, 0x30, 0, 0, 0x33, 0x30, 0, 0}), img));
    // Bytes 0x12 0x30 hold indexes 1, 2, 3, high half first. The first stored row is the bottom
    // one, hence y = 1.
    EXPECT_EQ(pixel(img, 0, 1), 0xffff0000u);
    EXPECT_EQ(pixel(img, 1, 1), 0xff00ff00u);
    EXPECT_EQ(pixel(img, 2, 1), 0xff0000ffu);
    EXPECT_EQ(pixel(img, 0, 0), 0xff0000ffu);
    // 8-bit run-length: row 0 = run of 3 of index 1, end of line; row 1 = literal 2, 3, 0 (padded), end.
    const std::vector<uint8_t> rle8 = {3, 1, 0, 0, 0, 3, 2, 3, 0, 0, 0, 1};
    ASSERT_TRUE(bmp_decode(bmp_file(3, 2, 8, 1, pal, rle8), img));
    EXPECT_EQ(pixel(img, 0, 1), 0xffff0000u);
    EXPECT_EQ(pixel(img, 2, 1), 0xffff0000u);
    EXPECT_EQ(pixel(img, 0, 0), 0xff00ff00u);
    EXPECT_EQ(pixel(img, 1, 0), 0xff0000ffu);
    EXPECT_EQ(pixel(img, 2, 0), 0xff000000u);
    // 4-bit run-length: a run of 3 alternating 1, 2, 1, then a delta past the rest.
    const std::vector<uint8_t> rle4 = {3, 0x12, 0, 2, 0, 1, 0, 1};
    ASSERT_TRUE(bmp_decode(bmp_file(3, 2, 4, 2, pal, rle4), img));
    EXPECT_EQ(pixel(img, 0, 1), 0xffff0000u);
    EXPECT_EQ(pixel(img, 1, 1), 0xff00ff00u);
    EXPECT_EQ(pixel(img, 2, 1), 0xffff0000u);
    // 16-bit default masks are 5-5-5.
    ASSERT_TRUE(bmp_decode(bmp_file(1, 1, 16, 0, {}, {0x00, 0x7c, 0, 0}), img));
    EXPECT_EQ(pixel(img, 0, 0), 0xffff0000u);
    EXPECT_EQ(img.source_format, kFormatX1R5G5B5);
    // Uncompressed 32-bit pixels ignore their fourth byte.
    ASSERT_TRUE(bmp_decode(bmp_file(1, 1, 32, 0, {}, {1, 2, 3, 0}), img));
    EXPECT_EQ(pixel(img, 0, 0), 0xff030201u);
    EXPECT_EQ(img.source_format, kFormatX8R8G8B8);
}

TEST(BmpCodec, BadFilesFailCleanly)
{
    auto px = pattern(5, 4, false);
    const auto good = bmp_encode(px.data(), 5, 4);
    Image img;
    // 13 is one byte short of the file header, 30 falls inside the info header, 54 leaves no
    // pixels, and the last cut removes the end of the final row.
    for (size_t cut : {size_t{0}, size_t{1}, size_t{13}, size_t{30}, size_t{54}, good.size() - 4})
        EXPECT_FALSE(bmp_decode(std::span(good.data(), cut), img)) << cut;
    struct Case {
        size_t at;
        uint32_t value;
    };
    // Offsets: 10 is the pixel start, 14 the header size, 18 the width, 22 the height, 26 the
    // planes, 28 the bit depth, 30 the compression. Height 0x80000000 is the smallest signed
    // value, whose negation does not fit in 32 bits. Compression 1 is 8-bit run-length, which
    // contradicts the file's 24-bit depth.
    const Case forged[] = {
        {10, 0},          {10, 0x7fffffff}, {14, 41}, {14, 200}, {18, 0}, {18, 0x7fffffff},
        {22, 0x80000000}, {26, 2},          {28, 7},  {28, 0},   {30, 4}, {30, 1},
    };
    for (const Case& c : forged) {
        auto file = good;
        // Planes and depth are 16-bit fields. Writing four bytes at 26 would overwrite the depth
        // as well, and the case would no longer test planes alone.
        if (c.at == 26 || c.at == 28) {
            file[c.at] = static_cast<uint8_t>(c.value);
            file[c.at + 1] = static_cast<uint8_t>(c.value >> 8);
        } else {
            for (int i = 0; i < 4; ++i) file[c.at + i] = static_cast<uint8_t>(c.value >> (8 * i));
        }
        std::string error;
        EXPECT_FALSE(bmp_decode(file, img, &error)) << c.at << " " << c.value;
        EXPECT_FALSE(error.empty());
    }
    // Run-length data that stops early.
    EXPECT_FALSE(bmp_decode(bmp_file(3, 2, 8, 1, {0, 0}, {3, 1, 0}), img));
}

TEST(PngCodec, RoundTripsWithAndWithoutAlpha)
{
    for (bool alpha : {true, false}) {
        auto px = pattern(21, 9, alpha);
        // A pitch of 0 stands for tightly packed rows.
        auto file = png_encode(px.data(), 21, 9, 0, alpha);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(image_detect(file), ImageFileType::kPng);
        Image img;
        std::string error;
        ASSERT_TRUE(png_decode(file, img, &error)) << error;
        EXPECT_EQ(img.at(0, 0).data, px);
        EXPECT_EQ(img.source_format, alpha ? kFormatA8R8G8B8 : kFormatR8G8B8);
    }
    // Rows taken with a pitch; an opaque save drops alpha.
    auto px = pattern(4, 3, true);
    // Each 16-byte row sits in an 80-byte slot. An encoder that ignored the pitch would pick up
    // the 0xee filler.
    std::vector<uint8_t> padded(4 * 20 * 3, 0xee);
    for (int y = 0; y < 3; ++y) std::copy(px.begin() + y * 16, px.begin() + y * 16 + 16, padded.begin() + y * 80);
    Image img;
    ASSERT_TRUE(png_decode(png_encode(padded.data(), 4, 3, 80, false), img));
    // Pixel (3, 2) starts at byte 2 * 16 + 3 * 4 = 44. Alpha is masked off because the source
    // value is not 255; the next check covers it.
    EXPECT_EQ(pixel(img, 3, 2) & 0xffffff, (px[2 * 16 + 12] | (px[2 * 16 + 13] << 8) | (px[2 * 16 + 14] << 16)));
    EXPECT_EQ(pixel(img, 3, 2) >> 24, 255u);
}

TEST(PngCodec, BadFilesFailCleanly)
{
    auto px = pattern(16, 16, true);
    const auto good = png_encode(px.data(), 16, 16);
    Image img;
    // 8 keeps only the signature, and 33 ends right after the header chunk. The closing chunk
    // takes 12 bytes, so cutting 13 also damages the chunk before it.
    for (size_t cut : {size_t{0}, size_t{7}, size_t{8}, size_t{20}, size_t{33}, good.size() / 2, good.size() - 13})
        EXPECT_FALSE(png_decode(std::span(good.data(), cut), img)) << cut;
    // A wrong byte in the header chunk breaks its checksum.
    auto file = good;
    // Byte 17 belongs to the width, which occupies bytes 16 to 19.
    file[17] ^= 0x01;
    std::string error;
    EXPECT_FALSE(png_decode(file, img, &error));
    EXPECT_NE(error.find("PNG"), std::string::npos);
    // A header claiming 100000 x 100000 with a valid checksum is refused before any allocation.
    file = good;
    // 100000 is 0x000186a0, stored high byte first, for width and then height.
    file[16] = 0x00;
    file[17] = 0x01;
    file[18] = 0x86;
    file[19] = 0xa0;
    file[20] = 0x00;
    file[21] = 0x01;
    file[22] = 0x86;
    file[23] = 0xa0;
    // CRC over "IHDR" and the 13 data bytes.
    uint32_t crc = 0xffffffff;
    // Bytes 12 to 28 are the four type letters and the 13 data bytes. The checksum has to be
    // right, or the file would be refused for that and the size limit would go untested.
    for (size_t i = 12; i < 29; ++i) {
        crc ^= file[i];
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied only for set bits.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    crc ^= 0xffffffff;
    for (int i = 0; i < 4; ++i) file[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    EXPECT_FALSE(png_decode(file, img));
}

TEST(JpegCodec, RoundTripStaysClose)
{
    // Smooth gradients, so the comparison measures the codec rather than sharp edges.
    std::vector<uint8_t> px(40 * 24 * 4);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t* p = &px[(y * 40 + x) * 4];
            // None of the three gradients wraps: the extremes are 196 for blue, 85 for green and
            // 162 for red.
            p[0] = static_cast<uint8_t>(40 + x * 4);
            p[1] = static_cast<uint8_t>(200 - y * 5);
            p[2] = static_cast<uint8_t>(100 + x + y);
            p[3] = 255;
        }
    auto file = jpeg_encode(px.data(), 40, 24, 95);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(image_detect(file), ImageFileType::kJpeg);
    Image img;
    std::string error;
    ASSERT_TRUE(jpeg_decode(file, img, &error)) << error;
    ASSERT_EQ(img.width(), 40);
    ASSERT_EQ(img.height(), 24);
    long err = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        for (int c = 0; c < 3; ++c) err += std::abs(img.at(0, 0).data[i + c] - px[i + c]);
        EXPECT_EQ(img.at(0, 0).data[i + 3], 255);
    }
    // Averages over 40 * 24 * 3 = 2880 colour samples. The division drops the fraction, so any
    // total error below 17280 passes.
    EXPECT_LT(err / static_cast<long>(px.size() / 4 * 3), 6);
}

TEST(JpegCodec, BadFilesFailCleanly)
{
    auto px = pattern(32, 32, false);
    const auto good = jpeg_encode(px.data(), 32, 32, 80);
    Image img;
    // A cut of 2 leaves just the start marker. The later cuts lose compressed data, which must
    // count as failure and not yield a partly filled picture.
    for (size_t cut : {size_t{0}, size_t{2}, size_t{3}, size_t{100}, good.size() / 2, good.size() - 40}) {
        std::string error;
        EXPECT_FALSE(jpeg_decode(std::span(good.data(), cut), img, &error)) << cut;
        EXPECT_FALSE(error.empty()) << cut;
    }
    // Zero width in the frame header.
    auto file = good;
    // Starts after the two-byte start marker and looks for the baseline frame marker ff c0. The
    // bound i + 8 keeps both writes inside the file.
    for (size_t i = 2; i + 8 < file.size(); ++i)
        if (file[i] == 0xff && file[i + 1] == 0xc0) {
            // After the marker come two length bytes, one precision byte and two height bytes, so
            // the width sits at i + 7 and i + 8.
            file[i + 7] = 0;
            file[i + 8] = 0;
            break;
        }
    EXPECT_FALSE(jpeg_decode(file, img));
}

// The caller names no format: image_decode has to choose the decoder from the bytes alone.
TEST(ImageDecode, DetectsByContent)
{
    auto px = pattern(4, 4, true);
    Image img;
    EXPECT_TRUE(image_decode(tga_encode(px.data(), 4, 4), img));
    EXPECT_TRUE(image_decode(bmp_encode(px.data(), 4, 4), img));
    EXPECT_TRUE(image_decode(png_encode(px.data(), 4, 4), img));
    EXPECT_TRUE(image_decode(jpeg_encode(px.data(), 4, 4), img));
    std::string error;
    // 19 bytes is one more than a TGA header, so the junk cannot be turned away for being shorter
    // than that header.
    const std::vector<uint8_t> junk = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    EXPECT_FALSE(image_decode(junk, img, &error));
    EXPECT_EQ(image_detect(junk), ImageFileType::kUnknown);
    // Empty input must fail too, here without an error string to fill.
    EXPECT_FALSE(image_decode({}, img));
}
