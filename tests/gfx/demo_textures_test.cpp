// The demo textures that the data builder makes load through the texture cache.
#include "texture_files.h"

#include "tools/content/build_textures.h"

#include <filesystem>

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

} // namespace
