/*
 * Checks how a TextureAtlas packs several textures into one: where each lands, how its pixels are
 * copied and who keeps it alive. Add only reserves a rectangle and takes a reference; the pixels
 * are copied later by Build, so a source must live until then. GetUV reports the rectangle in
 * texels. Reset gives the references back but leaves the atlas texture in place. Every test calls
 * open() first, because an atlas makes its texture on the device.
 */
#include "gfx/texture_atlas.h"

#include "texture_files.h"

namespace {

class Atlas : public TextureFilesTest {
  protected:
    // Passes no name and keeps the asked format, with a single level.
    int blank(int w, int h, int format = kFormatA8R8G8B8)
    {
        return device->CreateTexture(w, h, nullptr, format, kTexKeepFormat | kTexOneLevel);
    }
    std::string rect(const TextureAtlas& a, int id)
    {
        // The -1 values show whether GetUV wrote anything: an unplaced texture reads back as
        // "-1,-1--1,-1".
        float l = -1, t = -1, r = -1, b = -1;
        a.GetUV(id, l, t, r, b);
        return std::to_string(int(l)) + "," + std::to_string(int(t)) + "-" + std::to_string(int(r)) + "," +
               std::to_string(int(b));
    }
};

TEST_F(Atlas, PlacesTexturesInTheOrderAdded)
{
    open();
    TextureAtlas a(512, 512, kFormatA8R8G8B8);
    ASSERT_GE(a.texture, 0);
    TextureRecord* t = device->GetTextureRecord(a.texture);
    EXPECT_EQ(t->name, "packed texture");
    EXPECT_EQ(t->flags, kTexOneLevel | kTexKeepRecord);
    // Two 256 x 256 squares fill the top half and the 512 x 256 one the bottom half, so not even a
    // single texel is left for extra.
    int first = blank(256, 256), second = blank(256, 256), wide = blank(512, 256), extra = blank(1, 1);
    EXPECT_TRUE(a.Add(first));
    EXPECT_TRUE(a.Add(second));
    EXPECT_TRUE(a.Add(wide));
    EXPECT_FALSE(a.Add(extra)) << "the atlas is full";
    EXPECT_EQ(rect(a, first), "0,0-256,256");
    EXPECT_EQ(rect(a, second), "256,0-512,256");
    EXPECT_EQ(rect(a, wide), "0,256-512,512");
    EXPECT_EQ(rect(a, extra), "-1,-1--1,-1") << "outputs untouched for a texture not placed";

    TextureAtlas full(512, 512, kFormatA8R8G8B8);
    EXPECT_TRUE(full.Add(blank(512, 512)));
    EXPECT_FALSE(full.Add(extra));
    EXPECT_EQ(TextureAtlas(64, 64, kFormatA8R8G8B8).Build(), -1) << "nothing added";
}

TEST_F(Atlas, ALaterSmallTextureFillsAGapLeftBeside)
{
    open();
    TextureAtlas a(128, 128, kFormatA8R8G8B8);
    // The tall texture leaves a free strip 64 wide at x = 64. big needs 128 and is refused, which
    // must not spoil the strip for small.
    int tall = blank(64, 128), big = blank(128, 64), small = blank(32, 32);
    EXPECT_TRUE(a.Add(tall));
    EXPECT_FALSE(a.Add(big)) << "wider than any free region";
    EXPECT_TRUE(a.Add(small));
    EXPECT_EQ(rect(a, small), "64,0-96,32");
}

TEST_F(Atlas, BuildCopiesEveryTextureConvertingItsFormat)
{
    open();
    TextureAtlas a(16, 16, kFormatA1R5G5B5);
    int rgb = blank(8, 8, kFormatR5G6B5);
    int argb = blank(4, 4, kFormatA8R8G8B8);
    // Pure red and pure blue survive the conversion to five or six bits a channel exactly, so the
    // texels can be compared for equality.
    device->FillTexture(rgb, 0xffff0000u);
    device->FillTexture(argb, 0xff0000ffu);
    ASSERT_TRUE(a.Add(rgb));
    ASSERT_TRUE(a.Add(argb));
    EXPECT_EQ(a.Build(), a.texture);
    EXPECT_EQ(device->GetTextureFormat(a.texture), kFormatA1R5G5B5);
    std::vector<std::uint32_t> p = pixels(a.texture);
    EXPECT_EQ(p[0], 0xffff0000u);
    // Texel (7, 7) is the last one of the 8 x 8 texture; below, 3 * 16 + 11 is texel (11, 3), the
    // last of the 4 x 4 one placed at x = 8.
    EXPECT_EQ(p[7 * 16 + 7], 0xffff0000u);
    EXPECT_EQ(p[8], 0xff0000ffu) << "the second texture sits beside the first";
    EXPECT_EQ(p[3 * 16 + 11], 0xff0000ffu);
    EXPECT_EQ(p[15 * 16 + 15], 0u) << "free texels stay blank";
}

TEST_F(Atlas, HoldsItsOwnReferencesToPlacedTextures)
{
    open();
    int shared = blank(8, 8);
    int refs = device->GetTextureRecord(shared)->refs;
    {
        // The inner block ends the life of the atlas before the test does, so its destructor runs
        // too.
        TextureAtlas a(16, 16, kFormatA8R8G8B8);
        ASSERT_TRUE(a.Add(shared));
        EXPECT_EQ(device->GetTextureRecord(shared)->refs, refs + 1);
        device->FillTexture(shared, 0xff00ff00u);
        device->ReleaseTexture(shared); // the owner lets go before the atlas is built
        ASSERT_NE(device->GetTextureRecord(shared), nullptr) << "still in use by the atlas";
        a.Build();
        EXPECT_EQ(pixels(a.texture)[0], 0xff00ff00u);
        int atlas = a.texture;
        // Must come after the Build above, since it lets go of the source textures.
        a.Reset();
        EXPECT_EQ(device->GetTextureRecord(shared), nullptr) << "the last reference went with the tree";
        EXPECT_NE(device->GetTextureRecord(atlas), nullptr) << "the atlas texture stays";
        EXPECT_TRUE(a.Add(blank(4, 4)));
    } // the destructor gives back what Reset did not
    int kept = blank(4, 4);
    {
        TextureAtlas a(16, 16, kFormatA8R8G8B8);
        a.Add(kept);
        // The same texture added twice is counted twice: the owner's reference and two more make
        // 3, and the destructor returns both.
        a.Add(kept);
        EXPECT_EQ(device->GetTextureRecord(kept)->refs, 3);
    }
    EXPECT_EQ(device->GetTextureRecord(kept)->refs, 1);
}

} // namespace
