/*
 * Checks the DDS writer and reader against each other and against files patched by hand. A picture
 * filled with a byte pattern is encoded, decoded again and compared surface by surface. The
 * failure tests begin with a good encoded file and overwrite single header fields, or cut the file
 * short. Offsets count from the start of the file, where 128 bytes of magic and header come before
 * the pixel data.
 */
#include "platform/image/dds_codec.h"
#include "platform/image/dxt.h"
#include "platform/image/image_filter.h"
#include "platform/image/pixel_convert.h"
#include "platform/image/pixel_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A picture of the format with every byte of every surface set from its face, level and offset.
Image make_image(int format, ImageKind kind, int w, int h, int d, int levels)
{
    Image img;
    img.format = format;
    img.kind = kind;
    img.faces = kind == ImageKind::kCube ? 6 : 1;
    img.levels = levels;
    for (int f = 0; f < img.faces; ++f)
        for (int l = 0; l < levels; ++l) {
            ImageLevel lv = image_level_make(format, image_mip_size(w, l), image_mip_size(h, l), image_mip_size(d, l));
            // Different factors for face, level and offset make swapped surfaces or shifted bytes
            // visible: byte 3 of face 1, level 2 is 40 + 14 + 39 = 93. Larger sums wrap at 256.
            for (size_t i = 0; i < lv.data.size(); ++i) lv.data[i] = static_cast<uint8_t>(f * 40 + l * 7 + i * 13);
            img.surfaces.push_back(std::move(lv));
        }
    return img;
}

// The surface counts are asserted before the loop, which indexes both lists with the same i. A
// failed ASSERT only leaves this helper; the calling test goes on.
void expect_same(const Image& a, const Image& b)
{
    ASSERT_EQ(a.format, b.format);
    ASSERT_EQ(a.kind, b.kind);
    ASSERT_EQ(a.faces, b.faces);
    ASSERT_EQ(a.levels, b.levels);
    ASSERT_EQ(a.surfaces.size(), b.surfaces.size());
    for (size_t i = 0; i < a.surfaces.size(); ++i) {
        EXPECT_EQ(a.surfaces[i].width, b.surfaces[i].width) << i;
        EXPECT_EQ(a.surfaces[i].height, b.surfaces[i].height) << i;
        EXPECT_EQ(a.surfaces[i].depth, b.surfaces[i].depth) << i;
        EXPECT_EQ(a.surfaces[i].data, b.surfaces[i].data) << i;
    }
}

// Writes the value low byte first, as DDS headers store it. The caller must make sure that at + 3
// lies inside the file, since nothing is checked here.
void put32(std::vector<uint8_t>& f, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

TEST(DdsCodec, RoundTripsEveryFormatAndShape)
{
    struct Case {
        int format;
        ImageKind kind;
        int w, h, d, levels;
    };
    // Level counts go at most down to the 1x1 level: 16x8 has five (16x8, 8x4, 4x2, 2x1, 1x1).
    // Sizes such as 6x10 in DXT3 don't divide into 4x4 blocks, so they also cover partly used
    // blocks.
    const Case cases[] = {
        {kFormatA8R8G8B8, ImageKind::k2D, 16, 8, 1, 5},  {kFormatX8R8G8B8, ImageKind::k2D, 5, 3, 1, 1},
        {kFormatR8G8B8, ImageKind::k2D, 7, 7, 1, 3},     {kFormatR5G6B5, ImageKind::k2D, 8, 8, 1, 4},
        {kFormatA1R5G5B5, ImageKind::k2D, 4, 2, 1, 2},   {kFormatX1R5G5B5, ImageKind::k2D, 4, 2, 1, 1},
        {kFormatA4R4G4B4, ImageKind::k2D, 4, 4, 1, 3},   {kFormatX4R4G4B4, ImageKind::k2D, 2, 2, 1, 1},
        {kFormatR3G3B2, ImageKind::k2D, 3, 3, 1, 1},     {kFormatA8R3G3B2, ImageKind::k2D, 3, 3, 1, 1},
        {kFormatA8, ImageKind::k2D, 9, 1, 1, 4},         {kFormatL8, ImageKind::k2D, 1, 9, 1, 4},
        {kFormatA8L8, ImageKind::k2D, 4, 4, 1, 1},       {kFormatA4L4, ImageKind::k2D, 4, 4, 1, 1},
        {kFormatA8B8G8R8, ImageKind::k2D, 2, 2, 1, 2},   {kFormatX8B8G8R8, ImageKind::k2D, 2, 2, 1, 1},
        {kFormatDXT1, ImageKind::k2D, 16, 16, 1, 5},     {kFormatDXT3, ImageKind::k2D, 6, 10, 1, 4},
        {kFormatDXT5, ImageKind::k2D, 64, 32, 1, 7},     {kFormatDXT5, ImageKind::kCube, 8, 8, 1, 4},
        {kFormatA8R8G8B8, ImageKind::kCube, 4, 4, 1, 1}, {kFormatR5G6B5, ImageKind::kVolume, 8, 4, 4, 4},
        {kFormatDXT1, ImageKind::kVolume, 8, 8, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " kind " << static_cast<int>(c.kind));
        Image img = make_image(c.format, c.kind, c.w, c.h, c.d, c.levels);
        auto file = dds_encode(img);
        ASSERT_FALSE(file.empty());
        Image back;
        std::string error;
        ASSERT_TRUE(dds_decode(file, back, &error)) << error;
        expect_same(img, back);
        // Checked separately, because expect_same doesn't compare source_format.
        EXPECT_EQ(back.source_format, c.format);
    }
}

TEST(DdsCodec, CubeFacesKeepTheirOrder)
{
    // Each face a flat colour: +X red, -X green, +Y blue, -Y white, +Z grey, -Z black.
    const uint32_t colours[6] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff, 0xff808080, 0xff000000};
    Image img = make_image(kFormatA8R8G8B8, ImageKind::kCube, 4, 4, 1, 1);
    // Byte i % 4 of a pixel takes the matching byte of the colour, lowest first, so red 0xffff0000
    // is stored as 00 00 ff ff: blue, green, red, alpha.
    for (int f = 0; f < 6; ++f)
        for (size_t i = 0; i < img.at(f, 0).data.size(); ++i)
            img.at(f, 0).data[i] = static_cast<uint8_t>(colours[f] >> (8 * (i % 4)));
    Image back;
    ASSERT_TRUE(dds_decode(dds_encode(img), back));
    for (int f = 0; f < 6; ++f) {
        const uint8_t* p = back.at(f, 0).data.data();
        EXPECT_EQ(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24), colours[f]) << f;
    }

    // A cube file that stores only +Y: the other faces read as zero.
    auto file = dds_encode(img);
    const size_t face_bytes = 4 * 4 * 4;
    std::vector<uint8_t> partial(file.begin(), file.begin() + 128);
    // 0x200 marks a cube and 0x1000 says that the +Y face is present.
    put32(partial, 112, 0x200 | 0x1000);
    // +Y is face 2 and a face takes 64 bytes, so this copies bytes 256 to 319 of the full file.
    partial.insert(partial.end(), file.begin() + 128 + 2 * face_bytes, file.begin() + 128 + 3 * face_bytes);
    ASSERT_TRUE(dds_decode(partial, back));
    EXPECT_EQ(back.at(2, 0).data, img.at(2, 0).data);
    for (int f : {0, 1, 3, 4, 5})
        for (uint8_t v : back.at(f, 0).data) ASSERT_EQ(v, 0);
}

TEST(DdsCodec, DxtPayloadDecodesToKnownPixels)
{
    // One DXT1 block, red over blue with the first four indices 0..3.
    Image img = make_image(kFormatDXT1, ImageKind::k2D, 4, 4, 1, 1);
    // The endpoints are 0xf800 and 0x001f, low byte first. 0xe4 is 11 10 01 00 in binary, so read
    // from the low bits the first row uses indices 0, 1, 2, 3. Index 2 is two thirds red and one
    // third blue: 170 and 85, or 0xaa and 0x55.
    img.at(0, 0).data = {0x00, 0xf8, 0x1f, 0x00, 0xe4, 0x00, 0x00, 0x00};
    Image back, bgra;
    ASSERT_TRUE(dds_decode(dds_encode(img), back));
    ASSERT_TRUE(image_convert(back, kFormatA8R8G8B8, bgra));
    const uint8_t* p = bgra.at(0, 0).data.data();
    const uint32_t want[4] = {0xffff0000, 0xff0000ff, 0xffaa0055, 0xff5500aa};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p[4 * i] | (p[4 * i + 1] << 8) | (p[4 * i + 2] << 16) | (uint32_t{p[4 * i + 3]} << 24), want[i]);
}

TEST(DdsCodec, ForgedAndTruncatedFilesFailCleanly)
{
    Image img = make_image(kFormatDXT5, ImageKind::k2D, 32, 32, 1, 6);
    // The levels take 1024, 256, 64, 16, 16 and 16 bytes, 1520 with the header. A cut at 500
    // therefore falls in the first level, and one byte less than the full size falls in the last.
    const auto good = dds_encode(img);
    Image out;
    ASSERT_TRUE(dds_decode(good, out));

    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // Each row breaks one header field. The changed fourcc differs from DXT1 in its second letter
    // only, and the last row claims a cube but sets no face bit.
    const Case forged[] = {
        {"magic", 0, 0x20534443},
        {"header size", 4, 100},
        {"height zero", 12, 0},
        {"width huge", 16, 0x7fffffff},
        {"height huge", 12, 70000},
        {"pixel format size", 76, 24},
        {"unknown fourcc", 84, 0x31545844 + 0x100},
        {"DX10 header", 84, 0x30315844},
        {"cube without faces", 112, 0x200},
    };
    for (const Case& c : forged) {
        // Starts from a fresh copy each time, so that one forged field alone has to cause the
        // failure.
        auto file = good;
        put32(file, c.at, c.value);
        std::string error;
        EXPECT_FALSE(dds_decode(file, out, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // Cut anywhere: inside the header, inside the first level, inside the last.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{64}, size_t{127}, size_t{128}, size_t{500}, good.size() - 1})
        EXPECT_FALSE(dds_decode(std::span(good.data(), cut), out)) << cut;

    // A mip count beyond the chain is cut to the chain (32x32 has 6 levels).
    auto many = good;
    put32(many, 28, 40);
    ASSERT_TRUE(dds_decode(many, out));
    EXPECT_EQ(out.levels, 6);
    // A forged count does not make the reader allocate: billions of levels read as the chain.
    put32(many, 28, 0xffffffff);
    EXPECT_TRUE(dds_decode(many, out));

    // Uncompressed masks that match no format.
    Image rgb = make_image(kFormatA8R8G8B8, ImageKind::k2D, 2, 2, 1, 1);
    auto file = dds_encode(rgb);
    // Offset 92 holds the red mask. The new value also covers the low byte, which belongs to blue
    // in this format.
    put32(file, 92, 0x00ff00ff);
    EXPECT_FALSE(dds_decode(file, out));
}

TEST(DdsCodec, RefusesToWriteInconsistentPictures)
{
    Image img = make_image(kFormatA8R8G8B8, ImageKind::k2D, 4, 4, 1, 2);
    // Level 1 is 2x2 pixels and needs 16 bytes, so 3 bytes contradict its size. The writer reports
    // failure by returning an empty file.
    img.at(0, 1).data.resize(3);
    EXPECT_TRUE(dds_encode(img).empty());
    img = make_image(kFormatA8R8G8B8, ImageKind::k2D, 4, 4, 1, 2);
    // Claims three levels while only two surfaces are stored; the writer has to notice this before
    // it looks for the third.
    img.levels = 3;
    EXPECT_TRUE(dds_encode(img).empty());
    img = make_image(12345, ImageKind::k2D, 4, 4, 1, 1);
    EXPECT_TRUE(dds_encode(img).empty());
}
