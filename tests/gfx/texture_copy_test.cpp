// Copies, fills, blits and screenshots on the recording device, bit for bit.
#include "texture_files.h"

#include "hud/g2d.h"
#include "platform/image/png_codec.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Runs the texture and back buffer copies of a graphics device and compares the pixels they leave
// with values worked out in plain code. Most sources are numbered pictures, whose colours encode
// their positions, so a wrong offset shows up as a wrong value. Each test calls open() first,
// because the helpers here work through the device it makes. Results come back through pixels()
// for textures and screen() for the back buffer, and clear_screen() lays down a known colour so
// that untouched pixels can be told from copied ones.
class TextureCopy : public TextureFilesTest {
  protected:
    // A texture of the device filled with numbered pixels.
    int numbered(int w, int h, int format = kFormatA8R8G8B8, std::uint32_t alpha = 0xff000000u)
    {
        int id = device->CreateTexture(w, h, nullptr, format, kTexKeepFormat | kTexOneLevel);
        EXPECT_GE(id, 0);
        int f = 0, pitch = 0;
        // The lock reports the texture's format in f, and the conversion below uses that rather
        // than the format asked for, so the bytes written fit the texture as it really is.
        auto* bits = static_cast<std::uint8_t*>(device->LockTexture(id, &f, &pitch));
        EXPECT_NE(bits, nullptr);
        // EXPECT_NE does not stop the test, so a failed lock must also be kept from being written
        // through.
        if (bits) {
            std::vector<std::uint8_t> bgra = bgra_of(numbered_pixels(w, h, alpha));
            pixels_from_bgra(f, bgra.data(), w, h, bits, std::size_t(pitch));
            device->UnlockTexture(id);
        }
        return id;
    }

    // The back buffer as 0xAARRGGBB values (alpha forced to ff: the buffer keeps none).
    std::vector<std::uint32_t> screen()
    {
        SurfaceHandle bb;
        rec().GetBackBuffer(&bb);
        SurfaceDesc desc;
        rec().GetSurfaceDesc(bb, &desc);
        LockedRect lr;
        rec().LockRect(bb, nullptr, &lr, kLockReadOnly);
        std::vector<std::uint32_t> out;
        // Source rows are pitch bytes apart but out is packed, so pixel (x, y) ends up at index y
        // * width + x, which the tests rely on.
        for (std::uint32_t y = 0; y < desc.height; ++y)
            for (std::uint32_t x = 0; x < desc.width; ++x) {
                std::uint32_t v;
                std::memcpy(&v, static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch + x * 4, 4);
                out.push_back(v | 0xff000000u);
            }
        // The lock and the reference taken by GetBackBuffer are both given back, so screen() can
        // be called repeatedly within a test.
        rec().UnlockRect(bb);
        rec().Release(bb);
        return out;
    }

    void clear_screen(std::uint32_t colour)
    {
        device->SetClearValue(1, &colour);
        device->Clear(kClearTarget);
    }
};

TEST_F(TextureCopy, BlitsAreClippedToBothSurfaces)
{
    GfxDevice& d = open(64, 32);
    int tex = numbered(16, 8);
    std::vector<std::uint32_t> src = numbered_pixels(16, 8);
    clear_screen(0xff000000u);

    // A target x of -10 cuts off source columns 0 to 9; columns 10 to 15 land in screen columns 0
    // to 5, on rows 4 to 11. A size of -1 takes the whole source.
    d.BlitTextureToBackBuffer(tex, -10, 4, 0, 0, -1, -1, 0);
    std::vector<std::uint32_t> s = screen();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(s[(y + 4) * 64 + x], src[y * 16 + x + 10]) << x << "," << y;
    EXPECT_EQ(s[4 * 64 + 6], 0xff000000u) << "10 pixels narrower";

    clear_screen(0xff000000u);
    // Four ways to copy nothing: a target just past the right edge (64), a source start just past
    // the 16 columns of the texture, a width of 0, which unlike -1 is taken literally, and an id
    // of no texture.
    d.BlitTextureToBackBuffer(tex, 64, 0, 0, 0, -1, -1, 0);
    d.BlitTextureToBackBuffer(tex, 0, 0, 16, 0, -1, -1, 0);
    d.BlitTextureToBackBuffer(tex, 0, 0, 0, 0, 0, 5, 0);
    d.BlitTextureToBackBuffer(-1, 0, 0, 0, 0, -1, -1, 0);
    for (std::uint32_t v : screen()) ASSERT_EQ(v, 0xff000000u) << "nothing copied";

    // Only 4 of the 8 columns and 2 of the 8 rows fit on the screen, so the last pixel (63, 31)
    // comes from source (2 + 3, 3 + 1) = (5, 4).
    d.BlitTextureToBackBuffer(tex, 60, 30, 2, 3, 8, 8, 0);
    s = screen();
    EXPECT_EQ(s[30 * 64 + 60], src[3 * 16 + 2]);
    EXPECT_EQ(s[31 * 64 + 63], src[4 * 16 + 5]);
}

TEST_F(TextureCopy, KeyedBlitsSkipTheKeyColourWhateverItsAlpha)
{
    GfxDevice& d = open(16, 16);
    int tex = d.CreateTexture(4, 1, nullptr, kFormatA8R8G8B8, kTexKeepFormat | kTexOneLevel);
    int format, pitch;
    auto* p = static_cast<std::uint32_t*>(d.LockTexture(tex, &format, &pitch));
    ASSERT_NE(p, nullptr);
    // The first two texels differ in alpha alone, so a key test that looked at alpha would treat
    // them differently.
    p[0] = 0xffff00ffu;
    p[1] = 0x00ff00ffu;
    p[2] = 0xff000000u;
    p[3] = 0x80102030u;
    d.UnlockTexture(tex);

    // Expected values of 0xff777777 are the cleared background, meaning the texel was skipped. A
    // key of 0 turns keying off, so even the black texel is copied.
    struct Case {
        std::uint32_t key;
        std::uint32_t expect[4];
    } cases[] = {
        {0x00ff00ffu, {0xff777777u, 0xff777777u, 0xff000000u, 0xff102030u}},
        {0xffff00ffu, {0xff777777u, 0xff777777u, 0xff000000u, 0xff102030u}},
        {0xff000000u, {0xffff00ffu, 0xffff00ffu, 0xff777777u, 0xff102030u}}, // not 0, so keyed: black skipped
        {0, {0xffff00ffu, 0xffff00ffu, 0xff000000u, 0xff102030u}},
    };
    for (const Case& c : cases) {
        clear_screen(0xff777777u);
        d.BlitTextureToBackBuffer(tex, 0, 0, 0, 0, -1, -1, c.key);
        std::vector<std::uint32_t> s = screen();
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(s[std::size_t(x)], c.expect[x]) << "key " << std::hex << c.key << " x " << x;
    }

    // R5G6B5 sources compare against the key in their own format.
    int rgb = numbered(4, 4, kFormatR5G6B5);
    // The target starts out blue, a colour absent from the source, so the one texel that is
    // skipped stays recognisable.
    int target = d.CreateTexture(4, 4, nullptr, kFormatR5G6B5, kTexKeepFormat | kTexOneLevel);
    d.FillTexture(target, 0xff0000ffu);
    std::vector<std::uint32_t> before = pixels(rgb);
    // Index 5 is pixel (1, 1). Positions differ by 16 per channel, which survives the 5 and 6 bit
    // channels, so no other texel of the 4 x 4 picture matches this key.
    d.CopyTextureRect(target, rgb, 0, 0, 0, 0, -1, -1, before[5]);
    std::vector<std::uint32_t> after = pixels(target);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], i == 5 ? 0xff0000ffu : before[i]) << i;
}

TEST_F(TextureCopy, CopiesBetweenTexturesAndTheScreen)
{
    GfxDevice& d = open(32, 32);
    int src = numbered(8, 8);
    int dst = d.CreateTexture(4, 4, nullptr, kFormatA8R8G8B8, kTexKeepFormat | kTexOneLevel);
    d.CopyTextureRect(dst, src, 0, 0, 0, 0, -1, -1, 0);
    std::vector<std::uint32_t> got = pixels(dst);
    std::vector<std::uint32_t> want = numbered_pixels(8, 8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(got[y * 4 + x], want[y * 8 + x]) << "whole source, clipped";
    // Unknown ids on either side must be ignored; dst keeps the first copy, which the checks of
    // got[0] and got[15] below depend on.
    d.CopyTextureRect(-1, src, 0, 0, 0, 0, -1, -1, 0);
    d.CopyTextureRect(dst, 4242, 0, 0, 0, 0, -1, -1, 0);

    clear_screen(0xff123456u);
    // The 2 x 2 box at (1, 1) covers indices 5, 6, 9 and 10 of the 4 x 4 texture. Indices 0 and 15
    // lie outside it and keep their old pixels.
    d.CopyBackBufferToTexture(dst, 0, 0, 1, 1, 2, 2);
    got = pixels(dst);
    EXPECT_EQ(got[0], want[0]);
    EXPECT_EQ(got[5], 0xff123456u);
    EXPECT_EQ(got[10], 0xff123456u);
    EXPECT_EQ(got[15], want[3 * 8 + 3]);

    int big = d.CreateTexture(16, 16, nullptr, kFormatA8R8G8B8, kTexKeepFormat | kTexOneLevel);
    int flat = d.CreateTexture(2, 2, nullptr, kFormatA8R8G8B8, kTexKeepFormat | kTexOneLevel);
    // With a single colour the stretched result is the same whatever filter is used, so it can be
    // compared exactly.
    d.FillTexture(flat, 0xff20a040u);
    d.StretchTexture(big, flat);
    for (std::uint32_t v : pixels(big)) ASSERT_EQ(v, 0xff20a040u);
    // Source and target may be the same texture; the content must survive.
    d.StretchTexture(big, big);
    EXPECT_EQ(pixels(big)[0], 0xff20a040u);

    int target = d.CreateTexture(8, 8, "grab", 0, kTexRenderTarget);
    clear_screen(0xff00ff00u);
    d.StretchRenderTargetToTexture(target, 0, 0, 2, 2, 4, 4);
    got = pixels(target);
    EXPECT_EQ(got[2 * 8 + 2], 0xff00ff00u);
    EXPECT_EQ(got[0], 0xff000000u) << "blank before";
}

TEST_F(TextureCopy, FillsByFormat)
{
    GfxDevice& d = open(32, 32);
    // The word is the texel as stored, in its low bytes: opaque blue in R5G6B5 leaves just the
    // lowest five bits, 0x001f. X8R8G8B8 keeps the given top byte, R8G8B8 drops it, and a white
    // fill of A4R4G4B4 is expected to give 0.
    struct Case {
        int format;
        std::uint32_t colour, word;
        int bytes;
    } cases[] = {
        {kFormatR5G6B5, 0xffffffffu, 0xffff, 2},        {kFormatR5G6B5, 0xff0000ffu, 0x001f, 2},
        {kFormatA8R8G8B8, 0x80102030u, 0x80102030u, 4}, {kFormatX8R8G8B8, 0x80102030u, 0x80102030u, 4},
        {kFormatR8G8B8, 0xff102030u, 0x102030u, 3},     {kFormatA4R4G4B4, 0xffffffffu, 0, 2},
    };
    for (const Case& c : cases) {
        int id = d.CreateTexture(3, 2, nullptr, c.format, kTexKeepFormat | kTexOneLevel);
        ASSERT_GE(id, 0) << c.format;
        d.FillTexture(id, c.colour);
        int format, pitch;
        auto* bits = static_cast<std::uint8_t*>(d.LockTexture(id, &format, &pitch));
        ASSERT_NE(bits, nullptr);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // Texels of 2 or 3 bytes fill only part of v, so the rest has to be zero before
                // the comparison.
                std::uint32_t v = 0;
                std::memcpy(&v, bits + y * pitch + x * c.bytes, std::size_t(c.bytes));
                EXPECT_EQ(v, c.word) << "format " << c.format << " at " << x << "," << y;
            }
        d.UnlockTexture(id);
    }
    d.FillTexture(-1, 0);
    d.FillTexture(98765, 0);
}

TEST_F(TextureCopy, FillRectPaintsTheScreenAndLeavesNoTexture)
{
    GfxDevice& d = open(32, 16);
    clear_screen(0xff000000u);
    int count = d.GetTextureCount();
    rec().ClearLog();
    // The right and bottom edges are exclusive: columns 4 to 9 and rows 2 to 4 are painted.
    d.FillRect(4, 2, 10, 5, 0xffc08040u);
    // Collected before screen() is called, since that locks the back buffer too.
    auto locks = rec().LogLines("LockRect(");
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_NE(locks[0].find(", 0x2000)"), std::string::npos) << "every pixel is written: no read back";
    d.FillRect(10, 10, 10, 12, 0xffffffffu); // empty
    d.FillRect(20, 10, 2, 2, 0xffffffffu);   // inverted
    EXPECT_EQ(d.GetTextureCount(), count);
    std::vector<std::uint32_t> s = screen();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            bool inside = x >= 4 && x < 10 && y >= 2 && y < 5;
            ASSERT_EQ(s[y * 32 + x], inside ? 0xffc08040u : 0xff000000u) << x << "," << y;
        }
}

std::vector<std::uint8_t> file_bytes(const std::filesystem::path& p)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty vector,
    // which the size check of the caller catches.
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(TextureCopy, AScreenshotIsAPngOfTheBackBuffer)
{
    GfxDevice& d = open(24, 16);
    clear_screen(0xff204060u);
    d.FillRect(2, 2, 6, 6, 0xffff0000u);
    std::vector<std::uint32_t> s = screen();

    ASSERT_EQ(d.SaveScreenshot(".\\SHOTS\\PHOTO000.bmp"), 1) << "the folder is made when missing";
    std::vector<std::uint8_t> bytes = file_bytes(dir / "SHOTS/PHOTO000.bmp");
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], 'P') << "PNG data whatever the extension";
    Image image;
    ASSERT_TRUE(png_decode(bytes, image));
    ASSERT_EQ(image.width(), 24);
    ASSERT_EQ(image.height(), 16);
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::uint32_t v;
        // The decoded bytes are in B, G, R, A order, so four of them read as one 0xAARRGGBB value.
        // The size checks above keep 4 * i within the 24 * 16 pixels.
        std::memcpy(&v, image.at(0, 0).data.data() + 4 * i, 4);
        ASSERT_EQ(v, s[i]) << i;
    }

    // A file where the folder should be: nothing can be written, and that is reported.
    dir.write("blocked", "a file");
    EXPECT_EQ(d.SaveScreenshot("blocked\\PHOTO001.PNG"), 0);
    EXPECT_EQ(d.SaveScreenshot(""), 0);
}

TEST_F(TextureCopy, AFailedScreenshotIsReportedAsAFatalError)
{
    GfxDevice& d = open(8, 8);
    gfx_device = &d;
    // A plain file takes the folder's name, so the folder cannot be made and the capture has to
    // fail.
    dir.write("SHOTS", "not a folder");
    capture_screenshot(".\\SHOTS\\PHOTO000.PNG");
    std::vector<std::uint8_t> log = file_bytes(dir / "jxFatalError.log");
    std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("Attempt to capture screen shot failed!"), std::string::npos) << text;

    // Both files must go: the first would block the folder again, and the old log would make the
    // final check fail although the second capture succeeds.
    std::filesystem::remove(dir / "SHOTS");
    std::filesystem::remove(dir / "jxFatalError.log");
    capture_screenshot(".\\SHOTS\\PHOTO000.PNG");
    EXPECT_TRUE(std::filesystem::exists(dir / "SHOTS/PHOTO000.PNG"));
    EXPECT_FALSE(std::filesystem::exists(dir / "jxFatalError.log"));
}

} // namespace
