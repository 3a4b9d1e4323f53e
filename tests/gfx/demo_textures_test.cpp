// The demo textures that the data builder makes load through the texture cache.
#include "texture_files.h"

#include "tools/content/build_textures.h"
#include "tools/content/menu_picture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

class DemoTextures : public TextureFilesTest {
  protected:
    void SetUp() override
    {
        TextureFilesTest::SetUp();
        fs::path content = fs::path(ORVAX_SOURCE_DIR) / "content";
        ASSERT_TRUE(build_textures(content, dir / "stage"));
        std::error_code ec;
        fs::create_directories(dir / "four", ec);
        fs::create_directories(dir / "one", ec);
        for (const auto& e : fs::directory_iterator(dir / "stage/data/models/textures.zip"))
            fs::copy_file(e.path(), dir / "four" / e.path().filename());
        fs::copy_file(content / "game/data/models/textures.zip/TextureDB.ini", dir / "four/TextureDB.ini");
        fs::copy_file(dir / "stage/data/reslib1.zip/cursor01.tga", dir / "one/cursor01.tga");
    }
};

TEST_F(DemoTextures, LoadWithTheirHintsAndTheCursorIsSet)
{
    GfxDevice& d = open();
    int checker = d.LoadTexture("checker.tga", 0, 0, 0, 0);
    int gradient = d.LoadTexture("gradient.dds", 0, 0, 0, 0);
    int fence = d.LoadTexture("fence.tga", 0, 0, 0, 0);
    ASSERT_GE(checker, 0);
    ASSERT_GE(gradient, 0);
    ASSERT_GE(fence, 0);

    std::vector<std::uint32_t> p = pixels(checker);
    ASSERT_EQ(p.size(), 64u * 64u);
    EXPECT_EQ(p[0], 0xff303848u);
    EXPECT_EQ(p[8], 0xffd8d0c0u);
    EXPECT_EQ(p[8 * 64 + 8], 0xff303848u);

    EXPECT_EQ(rec().GetLevelCount(d.GetTextureRecord(gradient)->texture), 7u) << "a full chain";
    p = pixels(gradient);
    EXPECT_GT(p[0] & 0xff, p[0] >> 16 & 0xff) << "blue over red at the top";
    EXPECT_GT(p[63 * 64] >> 16 & 0xff, 0xc0u) << "orange bottom";
    EXPECT_TRUE(d.GetTextureGlow(gradient));

    EXPECT_TRUE(d.GetTextureAlphaTest(fence));
    p = pixels(fence);
    EXPECT_EQ(p[0] >> 24, 0xffu);
    EXPECT_EQ(p[8] >> 24, 0u) << "a transparent gap";

    EXPECT_EQ(d.SetCursorImage("cursor01.tga", 0, 0), 0);
    int cursor = d.LoadTexture("cursor01.tga", 0, kTexMainSet, 0, 0);
    p = pixels(cursor);
    EXPECT_EQ(p[0] >> 24, 0xffu) << "the tip is drawn";
    EXPECT_EQ(p[31] >> 24, 0u) << "transparent around the arrow";
}

// The models' surfaces: the hull plating has its dark panel lines along the plates' edges and plates
// of differing shades; the transport pad its marking colour in the border stripes and at the centre.
TEST_F(DemoTextures, PlatingAndThePadShowTheirMarkings)
{
    GfxDevice& d = open();
    int hull = d.LoadTexture("ks_hull.tga", 0, 0, 0, 0);
    int pad = d.LoadTexture("pad.tga", 0, 0, 0, 0);
    ASSERT_GE(hull, 0);
    ASSERT_GE(pad, 0);

    std::vector<std::uint32_t> p = pixels(hull);
    ASSERT_EQ(p.size(), 128u * 128u);
    EXPECT_EQ(p[5 * 128], 0xff2c3036u) << "a panel line down the first column";
    EXPECT_EQ(p[16 * 128 + 5], 0xff2c3036u) << "and across at the second row of plates";
    std::set<std::uint32_t> shades;
    for (int row = 0; row < 8; ++row) shades.insert(p[std::size_t(row * 16 + 8) * 128 + 40] >> 8 & 0xff);
    EXPECT_GE(shades.size(), 4u) << "plates of several shades";

    p = pixels(pad);
    ASSERT_EQ(p.size(), 64u * 64u);
    const auto yellow = [](std::uint32_t c) { return (c >> 16 & 0xff) > 0x90 && (c & 0xff) < 0x40; };
    EXPECT_TRUE(yellow(p[32 * 64 + 32])) << "the cross at the centre";
    EXPECT_FALSE(yellow(p[20 * 64 + 20])) << "plain concrete between the ring and the cross";
    int marked = 0;
    for (int x = 0; x < 64; ++x) marked += yellow(p[std::size_t(2 * 64 + x)]);
    EXPECT_GT(marked, 16) << "border stripes";
    EXPECT_LT(marked, 48);
}

// A recipe given arguments it cannot draw stops the build with the line's number, as any other wrong line.
TEST(DemoTextureRecipes, RefuseArgumentsTheyCannotDraw)
{
    TempDir dir;
    for (const char* line : {"a p.tga plates 64 64 24 8 ff808080 ff000000 1", "a p.tga plates 64 64 16 8 ff808080",
                             "a m.tga mottle 64 64 3 16 ff808080 ff000000 1", "a c.tga cloth 64 64 2 ff808080 1",
                             "a d.tga pad 64 64 ff808080", "a s.tga metal 64 64 ff808080"}) {
        SCOPED_TRACE(line);
        fs::remove_all(dir.path() / "content");
        fs::create_directories(dir.path() / "content");
        std::ofstream(dir.path() / "content/textures.txt") << line << "\n";
        EXPECT_FALSE(build_textures(dir.path() / "content", dir.path() / "stage"));
    }
}

// The planets' cloud map (its recipe's size and seed) has clouds with gaps between them even where they
// are thickest: no 8 x 8 window of it is dense throughout. Seen from space, an unbroken sheet of it lay
// over half the planet as a pale patch.
TEST(DemoCloudMap, TheThickestCloudsAreBrokenUp)
{
    std::vector<std::uint32_t> argb;
    draw_cloud_map(256, 128, 5, argb);
    ASSERT_EQ(argb.size(), 256u * 128u);
    unsigned densest = 0, thickest_window = 0;
    for (int y0 = 0; y0 + 8 <= 128; ++y0)
        for (int x0 = 0; x0 < 256; ++x0) {
            unsigned thinnest = 255;
            for (int y = y0; y < y0 + 8; ++y)
                for (int x = x0; x < x0 + 8; ++x) thinnest = std::min(thinnest, unsigned(argb[std::size_t(y * 256 + x % 256)] >> 24));
            thickest_window = std::max(thickest_window, thinnest);
        }
    for (std::uint32_t p : argb) densest = std::max(densest, unsigned(p >> 24));
    EXPECT_GT(densest, 200u) << "the map still has thick clouds";
    EXPECT_LT(thickest_window, 150u) << "an unbroken sheet of cloud";
}

} // namespace
