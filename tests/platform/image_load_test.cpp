#include "platform/image/dds_codec.h"
#include "platform/image/dxt.h"
#include "platform/image/image_load.h"
#include "platform/image/pixel_convert.h"
#include "platform/image/png_codec.h"
#include "platform/image/tga_codec.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t pixel(const ImageLevel& lv, int x, int y)
{
    const uint8_t* p = lv.data.data() + y * lv.row_pitch + x * 4;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}

std::vector<uint8_t> solid(int w, int h, uint32_t argb)
{
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(argb >> (8 * (i % 4)));
    return px;
}

} // namespace

TEST(ImageLoad, BlackColourKeyAndFullChain)
{
    // Opaque black left half, grey right half; the key clears the black before the mips are built.
    auto px = solid(8, 4, 0xff808080);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c) px[(y * 8 + x) * 4 + c] = 0;
    const auto file = tga_encode(px.data(), 8, 4);
    TextureLoadOptions opt;
    opt.colour_key = kColourKeyBlack;
    Image tex;
    ASSERT_TRUE(image_load_texture(file, opt, tex));
    ASSERT_EQ(tex.format, kFormatA8R8G8B8);
    ASSERT_EQ(tex.levels, 4); // 8x4, 4x2, 2x1, 1x1
    EXPECT_EQ(pixel(tex.at(0, 0), 0, 0), 0u);
    EXPECT_EQ(pixel(tex.at(0, 0), 7, 3), 0xff808080u);
    EXPECT_EQ(pixel(tex.at(0, 1), 0, 0), 0u);
    EXPECT_EQ(pixel(tex.at(0, 2), 0, 0), 0u);
    EXPECT_EQ(pixel(tex.at(0, 2), 1, 0), 0xff808080u);
    EXPECT_EQ(pixel(tex.at(0, 3), 0, 0), 0x80404040u);

    // Without the key black stays opaque; one level only when asked.
    opt.colour_key = 0;
    opt.levels = 1;
    ASSERT_TRUE(image_load_texture(file, opt, tex));
    EXPECT_EQ(tex.levels, 1);
    EXPECT_EQ(pixel(tex.at(0, 0), 0, 0), 0xff000000u);
}

TEST(ImageLoad, FileLevelsAreKeptAndCompressedBlocksNotReencoded)
{
    // A DXT1 file with two levels whose second level is not the mean of the first.
    Image img;
    img.format = kFormatDXT1;
    img.levels = 2;
    img.surfaces.push_back(image_level_make(kFormatDXT1, 8, 8));
    img.surfaces.push_back(image_level_make(kFormatDXT1, 4, 4));
    for (auto& b : img.surfaces[0].data) b = 0x55;
    img.surfaces[1].data = {0x00, 0xf8, 0x00, 0xf8, 0, 0, 0, 0}; // flat red
    const auto file = dds_encode(img);

    TextureLoadOptions keep;
    keep.format = 0;
    Image tex;
    ASSERT_TRUE(image_load_texture(file, keep, tex));
    ASSERT_EQ(tex.format, kFormatDXT1);
    ASSERT_EQ(tex.levels, 4); // two from the file, two filtered from the second
    EXPECT_EQ(tex.at(0, 0).data, img.surfaces[0].data);
    EXPECT_EQ(tex.at(0, 1).data, img.surfaces[1].data);

    TextureLoadOptions argb;
    ASSERT_TRUE(image_load_texture(file, argb, tex));
    ASSERT_EQ(tex.levels, 4);
    EXPECT_EQ(pixel(tex.at(0, 1), 2, 2), 0xffff0000u); // the file's level, not a filtered one
    EXPECT_EQ(pixel(tex.at(0, 2), 0, 0), 0xffff0000u); // filtered from it
}

TEST(ImageLoad, SizesFormatsAndKinds)
{
    const auto png = png_encode(solid(6, 6, 0xff00ff00).data(), 6, 6, 0, false);
    TextureLoadOptions opt;
    opt.format = kFormatR5G6B5;
    opt.width = 16;
    opt.height = 8;
    opt.filter = ImageFilter::kTriangle;
    Image tex;
    ASSERT_TRUE(image_load_texture(png, opt, tex));
    EXPECT_EQ(tex.format, kFormatR5G6B5);
    EXPECT_EQ(tex.width(), 16);
    EXPECT_EQ(tex.height(), 8);
    EXPECT_EQ(tex.levels, 5);
    EXPECT_EQ(tex.at(0, 0).data[0] | (tex.at(0, 0).data[1] << 8), 0x07e0);
    EXPECT_EQ(tex.source_format, kFormatR8G8B8);

    // A volume from a flat picture has depth 1; a cube needs a cube file.
    opt = {};
    opt.kind = ImageKind::kVolume;
    opt.format = kFormatR5G6B5;
    ASSERT_TRUE(image_load_texture(png, opt, tex));
    EXPECT_EQ(tex.kind, ImageKind::kVolume);
    EXPECT_EQ(tex.depth(), 1);
    opt.kind = ImageKind::kCube;
    std::string error;
    EXPECT_FALSE(image_load_texture(png, opt, tex, &error));
    EXPECT_FALSE(error.empty());

    // A flat texture from a cube file is its +X face.
    Image cube;
    cube.format = kFormatA8R8G8B8;
    cube.kind = ImageKind::kCube;
    cube.faces = 6;
    for (int f = 0; f < 6; ++f) {
        ImageLevel lv = image_level_make(kFormatA8R8G8B8, 2, 2);
        lv.data = solid(2, 2, 0xff000000u + f);
        cube.surfaces.push_back(lv);
    }
    const auto dds = dds_encode(cube);
    opt = {};
    ASSERT_TRUE(image_load_texture(dds, opt, tex));
    EXPECT_EQ(tex.kind, ImageKind::k2D);
    EXPECT_EQ(pixel(tex.at(0, 0), 1, 1), 0xff000000u);
    opt.kind = ImageKind::kCube;
    opt.levels = 1;
    ASSERT_TRUE(image_load_texture(dds, opt, tex));
    EXPECT_EQ(tex.faces, 6);
    EXPECT_EQ(pixel(tex.at(5, 0), 0, 0), 0xff000005u);

    // Unreadable files and impossible options fail.
    EXPECT_FALSE(image_load_texture(std::vector<uint8_t>{1, 2, 3}, {}, tex));
    opt = {};
    opt.format = 999;
    EXPECT_FALSE(image_load_texture(png, opt, tex));
    opt = {};
    opt.width = 1 << 20;
    EXPECT_FALSE(image_load_texture(png, opt, tex));
}
