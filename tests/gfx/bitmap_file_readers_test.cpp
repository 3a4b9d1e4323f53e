// The TGA and BMP row readers of the 2D bitmaps.
#include "gfx/bitmap_readers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, unsigned v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void put32(Bytes& b, std::uint32_t v)
{
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// A picture of width x height, its pixels 0xAARRGGBB given top row first.
struct Picture {
    int width, height;
    std::vector<std::uint32_t> px;
    std::uint32_t at(int x, int y) const { return px[std::size_t(y * width + x)]; }
};

Picture sample(int w, int h)
{
    Picture p{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.px.push_back(0x80000000u | std::uint32_t((x * 40) & 0xff) << 16 | std::uint32_t((y * 60) & 0xff) << 8 |
                           std::uint32_t(((x + y) * 25) & 0xf8));
    return p;
}

Bytes tga_header(int type, int w, int h, int depth, int descriptor)
{
    Bytes b{0, 0, std::uint8_t(type), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(b, unsigned(w));
    put16(b, unsigned(h));
    b.push_back(std::uint8_t(depth));
    b.push_back(std::uint8_t(descriptor));
    return b;
}

void put_pixel(Bytes& b, std::uint32_t p, int depth)
{
    b.push_back(std::uint8_t(p));
    b.push_back(std::uint8_t(p >> 8));
    b.push_back(std::uint8_t(p >> 16));
    if (depth == 32) b.push_back(std::uint8_t(p >> 24));
}

// Raw 24- or 32-bit TGA, stored bottom-up unless top_down.
Bytes raw_tga(const Picture& p, int depth, bool top_down)
{
    Bytes b = tga_header(2, p.width, p.height, depth, (depth == 32 ? 8 : 0) | (top_down ? 0x20 : 0));
    for (int r = 0; r < p.height; ++r) {
        int y = top_down ? r : p.height - 1 - r;
        for (int x = 0; x < p.width; ++x) put_pixel(b, p.at(x, y), depth);
    }
    return b;
}

// Run-length 32-bit TGA, top-down: each row as runs of equal pixels, literal packets otherwise.
Bytes rle_tga(const Picture& p)
{
    Bytes b = tga_header(10, p.width, p.height, 32, 8 | 0x20);
    for (int y = 0; y < p.height; ++y) {
        int x = 0;
        while (x < p.width) {
            int run = 1;
            while (x + run < p.width && run < 128 && p.at(x + run, y) == p.at(x, y)) ++run;
            if (run > 1) {
                b.push_back(std::uint8_t(0x80 | (run - 1)));
                put_pixel(b, p.at(x, y), 32);
                x += run;
            } else {
                b.push_back(0);
                put_pixel(b, p.at(x, y), 32);
                ++x;
            }
        }
    }
    return b;
}

std::vector<std::uint32_t> read_rows_8888(TgaReader& r, bool backwards)
{
    std::vector<std::uint32_t> out(std::size_t(r.width() * r.height()), 0xdeadbeef);
    for (int i = 0; i < r.height(); ++i) {
        int row = backwards ? r.height() - 1 - i : i;
        EXPECT_TRUE(r.ReadRow(out.data() + row * r.width(), row, kBitmapFormat8888)) << row;
    }
    return out;
}

TEST(TgaReader, BottomUpTopDownAndRunLengthGiveTheSameRows)
{
    Picture p = sample(7, 5);
    for (int depth : {24, 32}) {
        Bytes up = raw_tga(p, depth, false), down = raw_tga(p, depth, true);
        TgaReader a, b;
        ASSERT_TRUE(a.Open(up.data(), up.size()));
        ASSERT_TRUE(b.Open(down.data(), down.size()));
        EXPECT_EQ(a.width(), 7);
        EXPECT_EQ(a.height(), 5);
        auto ra = read_rows_8888(a, false), rb = read_rows_8888(b, false);
        EXPECT_EQ(ra, rb) << depth;
        for (int y = 0; y < 5; ++y) {
            std::uint32_t want = depth == 32 ? p.at(3, y) : p.at(3, y) | 0xff000000u;
            EXPECT_EQ(ra[std::size_t(y * 7 + 3)], want) << "row 0 is the top row";
        }
    }
    // Run-length rows in any order: last to first equals first to last.
    Picture q = sample(40, 6);
    for (int x = 5; x < 30; ++x) q.px[std::size_t(2 * 40 + x)] = 0xff112233u; // a long run
    Bytes rle = rle_tga(q);
    TgaReader f, g;
    ASSERT_TRUE(f.Open(rle.data(), rle.size()));
    ASSERT_TRUE(g.Open(rle.data(), rle.size()));
    auto forwards = read_rows_8888(f, false);
    EXPECT_EQ(read_rows_8888(g, true), forwards);
    EXPECT_EQ(forwards, q.px);
}

TEST(TgaReader, RunPacketsAreCutAtTheRowEnd)
{
    // One run packet of 8 pixels over a 4-pixel row: the row takes 4, and the next row starts after it.
    Bytes b = tga_header(10, 4, 2, 24, 0x20);
    b.insert(b.end(), {0x87, 1, 2, 3, 0x83, 9, 8, 7});
    TgaReader r;
    ASSERT_TRUE(r.Open(b.data(), b.size()));
    std::uint32_t row[4];
    ASSERT_TRUE(r.ReadRow(row, 1, kBitmapFormat8888));
    EXPECT_EQ(row[0], 0xff070809u);
    ASSERT_TRUE(r.ReadRow(row, 0, kBitmapFormat8888));
    EXPECT_EQ(row[3], 0xff030201u);
}

TEST(TgaReader, SixteenBitPixelsWidenAndTakeTheirAlphaBit)
{
    Bytes b = tga_header(2, 2, 1, 16, 0x21);
    put16(b, 0x8000 | 31 << 10 | 1 << 5 | 0); // opaque red-ish
    put16(b, 0x0000 | 0 << 10 | 0 << 5 | 16); // transparent blue
    TgaReader r;
    ASSERT_TRUE(r.Open(b.data(), b.size()));
    std::uint32_t row[2];
    ASSERT_TRUE(r.ReadRow(row, 0, kBitmapFormat8888));
    EXPECT_EQ(row[0], 0xffff0800u);
    EXPECT_EQ(row[1], 0x00000084u);
    // No alpha bit announced: alpha 255 whatever the top bit.
    b[17] = 0x20;
    ASSERT_TRUE(r.Open(b.data(), b.size()));
    ASSERT_TRUE(r.ReadRow(row, 0, kBitmapFormat8888));
    EXPECT_EQ(row[1] >> 24, 0xffu);
}

TEST(TgaReader, GreyPicturesUseARamp)
{
    Bytes b = tga_header(3, 3, 1, 8, 0x20);
    b.insert(b.end(), {0, 128, 255});
    TgaReader r;
    ASSERT_TRUE(r.Open(b.data(), b.size()));
    std::uint32_t row[3];
    ASSERT_TRUE(r.ReadRow(row, 0, kBitmapFormat8888));
    EXPECT_EQ(row[0], 0xff000000u);
    EXPECT_EQ(row[1], 0xff808080u);
    EXPECT_EQ(row[2], 0xffffffffu);
}

TEST(BitmapPacking, FormatsAndTheBlackRuleOf1555)
{
    struct Case {
        std::uint32_t pixel;
        unsigned p565, p1555;
    } cases[] = {
        {0xffff0000u, 0xf800, 0xfc00},
        {0x00ff0000u, 0xf800, 0x7c00},
        {0xff00ff00u, 0x07e0, 0x83e0},
        {0xff0000ffu, 0x001f, 0x801f},
        {0xff070707u, 0x0020, 0x0000}, // nearly black: transparent 0 in 1555 whatever
                                       // its alpha
        {0xff000000u, 0x0000, 0x0000},
        {0xff080000u, 0x0800, 0x8400},
    };
    for (const Case& c : cases) {
        std::uint8_t d[4] = {};
        ASSERT_TRUE(bitmap_pack_row(&c.pixel, 1, d, kBitmapFormat565));
        EXPECT_EQ(unsigned(d[0] | d[1] << 8), c.p565) << std::hex << c.pixel;
        ASSERT_TRUE(bitmap_pack_row(&c.pixel, 1, d, kBitmapFormat1555));
        EXPECT_EQ(unsigned(d[0] | d[1] << 8), c.p1555) << std::hex << c.pixel;
        ASSERT_TRUE(bitmap_pack_row(&c.pixel, 1, d, kBitmapFormat8888));
        std::uint32_t back;
        std::memcpy(&back, d, 4);
        EXPECT_EQ(back, c.pixel);
    }
    std::uint8_t d[2];
    std::uint32_t p = 1;
    EXPECT_FALSE(bitmap_pack_row(&p, 1, d, 4444));
}

TEST(TgaReader, RefusesAndFailsSafely)
{
    Bytes good = raw_tga(sample(4, 4), 24, false);
    TgaReader r;
    // Too short for a header; an unknown colour-map type; a zero size.
    EXPECT_FALSE(r.Open(good.data(), 17));
    Bytes bad = good;
    bad[1] = 2;
    EXPECT_FALSE(r.Open(bad.data(), bad.size()));
    bad = good;
    bad[12] = bad[13] = 0;
    EXPECT_FALSE(r.Open(bad.data(), bad.size()));

    // A raw picture one byte short of its rows is refused; rows outside the picture and format 0
    // fail and leave the destination alone.
    EXPECT_FALSE(r.Open(good.data(), good.size() - 1));
    ASSERT_TRUE(r.Open(good.data(), good.size()));
    std::uint32_t row[4] = {7, 7, 7, 7};
    EXPECT_FALSE(r.ReadRow(row, 4, kBitmapFormat8888));
    EXPECT_FALSE(r.ReadRow(row, -1, kBitmapFormat8888));
    EXPECT_FALSE(r.ReadRow(row, 0, 0)) << "format 0 is BMP only";
    EXPECT_EQ(row[0], 7u);

    // Pictures no row could be converted from are refused: colour-mapped ones, other image types
    // and other depths.
    Bytes mapped = tga_header(1, 2, 1, 8, 0);
    mapped[1] = 1;
    mapped[5] = 2; // two entries of 24 bits
    mapped[7] = 24;
    mapped.insert(mapped.end(), {1, 2, 3, 4, 5, 6, 0, 1});
    EXPECT_FALSE(r.Open(mapped.data(), mapped.size()));
    Bytes other = good;
    other[2] = 9;
    EXPECT_FALSE(r.Open(other.data(), other.size()));
    other = good;
    other[16] = 12;
    EXPECT_FALSE(r.Open(other.data(), other.size()));

    // A run-length picture cut inside a packet: the rows before it read, the broken one fails.
    Bytes rle = rle_tga(sample(6, 3));
    ASSERT_TRUE(r.Open(rle.data(), rle.size() - 2));
    EXPECT_TRUE(r.ReadRow(row, 0, kBitmapFormat1555));
    EXPECT_FALSE(r.ReadRow(row, 2, kBitmapFormat1555));

    // An extension area or scan-line table that points outside the file is ignored.
    Bytes footer = rle_tga(sample(3, 2));
    put32(footer, 0x7ffffff0u);
    put32(footer, 0);
    const char sig[] = "TRUEVISION-XFILE.";
    footer.insert(footer.end(), sig, sig + 18);
    ASSERT_TRUE(r.Open(footer.data(), footer.size()));
    std::uint32_t out[3];
    EXPECT_TRUE(r.ReadRow(out, 1, kBitmapFormat8888));
}

TEST(TgaReader, HeadersClaimingMoreThanTheirDataAreRefused)
{
    // A bare header claiming 16384 x 4096: nothing the size of the picture may be made from it.
    for (int type : {2, 3, 10, 11}) {
        Bytes b = tga_header(type, 16384, 4096, type == 3 || type == 11 ? 8 : 32, 0);
        b.resize(b.size() + 64, 0);
        TgaReader r;
        EXPECT_FALSE(r.Open(b.data(), b.size())) << type;
    }
    // Run-length rows need one packet per 128 pixels at least: two rows of 200 pixels, each one
    // run of 128 and one of 72, open with exactly those bytes and not with one fewer.
    Bytes b = tga_header(10, 200, 2, 24, 0x20);
    for (int y = 0; y < 2; ++y) b.insert(b.end(), {0xff, 1, 2, 3, 0xc7, 4, 5, std::uint8_t(y)});
    TgaReader r;
    EXPECT_FALSE(r.Open(b.data(), b.size() - 1));
    ASSERT_TRUE(r.Open(b.data(), b.size()));
    std::vector<std::uint32_t> row(200);
    ASSERT_TRUE(r.ReadRow(row.data(), 1, kBitmapFormat8888));
    EXPECT_EQ(row[127], 0xff030201u);
    EXPECT_EQ(row[199], 0xff010504u);
}

TEST(TgaReader, FifteenBitRowsTakeTwoBytesAPixel)
{
    // Eight pixels of 15 bits are 16 bytes a row; the second row's first pixel is pure red.
    Bytes b = tga_header(2, 8, 2, 15, 0x20);
    for (int i = 0; i < 8; ++i) put16(b, 31);
    put16(b, 31 << 10);
    for (int i = 1; i < 8; ++i) put16(b, 0);
    TgaReader r;
    ASSERT_TRUE(r.Open(b.data(), b.size()));
    std::uint32_t row[8];
    ASSERT_TRUE(r.ReadRow(row, 1, kBitmapFormat8888));
    EXPECT_EQ(row[0], 0xffff0000u);
    EXPECT_EQ(row[7], 0xff000000u);
}

// A BMP of width x height: 24-bit from pixels, or 8-bit with a palette and indices.
Bytes bmp24(const Picture& p, bool top_down)
{
    Bytes b{'B', 'M'};
    std::size_t stride = (std::size_t(p.width) * 3 + 3) & ~std::size_t(3);
    put32(b, std::uint32_t(54 + stride * std::size_t(p.height)));
    put32(b, 0);
    put32(b, 0); // data offset: not used by the reader
    put32(b, 40);
    put32(b, std::uint32_t(p.width));
    put32(b, std::uint32_t(top_down ? -p.height : p.height));
    put16(b, 1);
    put16(b, 24);
    for (int i = 0; i < 6; ++i) put32(b, 0);
    for (int r = 0; r < p.height; ++r) {
        int y = top_down ? r : p.height - 1 - r;
        for (int x = 0; x < p.width; ++x) put_pixel(b, p.at(x, y), 24);
        for (std::size_t pad = std::size_t(p.width) * 3; pad < stride; ++pad) b.push_back(0xee);
    }
    return b;
}

TEST(BmpReader, TwentyFourBitRowsWithPaddedStride)
{
    Picture p = sample(3, 4); // 9 bytes a row, stride 12
    for (bool top_down : {false, true}) {
        Bytes b = bmp24(p, top_down);
        BmpReader r;
        ASSERT_TRUE(r.Open(b.data(), b.size()));
        EXPECT_EQ(r.width(), 3);
        EXPECT_EQ(r.height(), 4);
        for (int y = 0; y < 4; ++y) {
            std::uint32_t row[3];
            ASSERT_TRUE(r.ReadRow(row, y, kBitmapFormat8888));
            for (int x = 0; x < 3; ++x) EXPECT_EQ(row[x], p.at(x, y) | 0xff000000u) << x << "," << y;
        }
        std::uint8_t idx[3];
        EXPECT_FALSE(r.ReadRow(idx, 0, kBitmapFormat8)) << "indices only from 8-bit pictures";
    }
}

TEST(BmpReader, EightBitPaletteKeepsIndexZeroBlackAndLiftsOtherBlacks)
{
    Bytes b{'B', 'M'};
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 40);
    put32(b, 2);
    put32(b, 1);
    put16(b, 1);
    put16(b, 8);
    for (int i = 0; i < 6; ++i) put32(b, 0);
    for (int i = 0; i < 256; ++i) {
        std::uint8_t v = i == 5 || i == 0 ? 0 : std::uint8_t(i);
        b.insert(b.end(), {v, std::uint8_t(v / 2), 0, 0});
    }
    b.insert(b.end(), {5, 0, 0, 0});
    BmpReader r;
    ASSERT_TRUE(r.Open(b.data(), b.size()));
    std::uint32_t row[2];
    ASSERT_TRUE(r.ReadRow(row, 0, kBitmapFormat8888));
    EXPECT_EQ(row[0], 0xff010101u);
    EXPECT_EQ(row[1], 0xff000000u);
    std::uint8_t idx[2];
    ASSERT_TRUE(r.ReadRow(idx, 0, kBitmapFormat8));
    EXPECT_EQ(idx[0], 5);
    EXPECT_EQ(idx[1], 0);
}

TEST(BmpReader, RefusesWhatItCannotRead)
{
    Bytes good = bmp24(sample(3, 2), false);
    BmpReader r;
    EXPECT_FALSE(r.Open(good.data(), good.size() - 1)) << "rows past the end of the file";
    struct Patch {
        std::size_t at;
        std::uint8_t value;
    } patches[] = {{0, 'X'}, {26, 2}, {28, 16}, {30, 1}, {18, 0}};
    for (const Patch& p : patches) {
        Bytes bad = good;
        bad[p.at] = p.value;
        EXPECT_FALSE(r.Open(bad.data(), bad.size())) << p.at;
    }
    Bytes negative = good;
    negative[21] = 0x80; // width below zero
    EXPECT_FALSE(r.Open(negative.data(), negative.size()));
    EXPECT_FALSE(r.Open(nullptr, 0));
    // A header claiming 16384 x 4096 pixels with no rows behind it.
    for (int bits : {8, 24}) {
        Bytes huge = good;
        huge.resize(54);
        huge[18] = 0, huge[19] = 0x40, huge[22] = 0, huge[23] = 0x10;
        huge[28] = std::uint8_t(bits);
        huge.resize(54 + (bits == 8 ? 1024 : 0) + 64, 0);
        EXPECT_FALSE(r.Open(huge.data(), huge.size())) << bits;
    }
}

} // namespace
