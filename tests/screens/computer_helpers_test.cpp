// The computer screens' level colour, gauge, brightening, category pictures and ship-area names.
#include "gfx/gfx_test_device.h"
#include "gfx/texture_files.h"

#include "support/call_log.h"
#include "platform/image/bmp_codec.h"
#include "platform/image/pixel_format.h"
#include "screens/computer_helpers.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// image() fills this by position, so height comes before width. A texture of -1 means there is
// none, and a non-zero owned makes image_brighten leave the pixels as they are.
struct TestImage {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t texture = -1;
    std::uint8_t owned = 0;
};

// A device of 640 x 480 as the game's graphics device.
class ScreenDevice : public GfxDeviceTest {
  protected:
    // The base set-up comes first because make() and device belong to it. gfx_device is only a
    // borrowed pointer to the device the fixture holds, so it can be set only once make() has run.
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        make(640, 480);
        gfx_device = device.get();
        call_logging = true;
        logged_calls().clear();
    }
    // Runs in the reverse order of SetUp: the global pointer is cleared before the base class
    // tears down, so that gfx_device does not outlive the fixture's device.
    void TearDown() override
    {
        call_logging = false;
        logged_calls().clear();
        gfx_device = nullptr;
        GfxDeviceTest::TearDown();
    }
    // A texture of one colour (or of the pixels given), in the format given.
    TestImage image(int w, int h, int format, std::vector<std::uint32_t> pixels)
    {
        // The initialiser follows the field order of TestImage, height then width, while
        // CreateTexture takes width first. A failed creation is reported by the next line but does
        // not stop the helper.
        TestImage i{h, w, device->CreateTexture(w, h, nullptr, format, kTexKeepFormat | kTexOneLevel), 0};
        EXPECT_GE(i.texture, 0);
        write(i.texture, pixels);
        return i;
    }
    // Pixels in the texture's own width (2 or 4 bytes), row by row.
    void write(int texture, const std::vector<std::uint32_t>& pixels)
    {
        // The lock reports the format and the pitch, and both are needed to place a pixel. A
        // failed ASSERT_NE leaves only this helper; the calling test goes on.
        int format = 0, pitch = 0;
        auto* bits = static_cast<std::uint8_t*>(device->LockTexture(texture, &format, &pitch));
        ASSERT_NE(bits, nullptr);
        const int bytes = format == kFormatR5G6B5 ? 2 : 4;
        const int w = device->GetTextureWidth(texture);
        // The pitch can be wider than a row of pixels, so row and column are worked out
        // separately: in a texture 2 wide, pixel 3 goes to row 1, column 1. For 16-bit formats
        // only the first two bytes of the value are copied, which are its low half on a
        // little-endian machine.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            std::memcpy(bits + (int(i) / w) * pitch + (int(i) % w) * bytes, &pixels[i], std::size_t(bytes));
        device->UnlockTexture(texture);
    }
    // The reverse of write(). A failed lock gives an empty vector, which then differs from the
    // expected pixels and fails the comparison in the test.
    std::vector<std::uint32_t> read(int texture, int count)
    {
        int format = 0, pitch = 0;
        auto* bits = static_cast<std::uint8_t*>(device->LockTexture(texture, &format, &pitch));
        std::vector<std::uint32_t> out;
        if (!bits) return out;
        const int bytes = format == kFormatR5G6B5 ? 2 : 4;
        const int w = device->GetTextureWidth(texture);
        for (int i = 0; i < count; ++i) {
            // Cleared for each pixel, because a 16-bit format fills only two of the four bytes and
            // the rest must compare as zero.
            std::uint32_t v = 0;
            std::memcpy(&v, bits + (i / w) * pitch + (i % w) * bytes, std::size_t(bytes));
            out.push_back(v);
        }
        device->UnlockTexture(texture);
        return out;
    }
    // One row of the back buffer as 0xRRGGBB.
    std::vector<std::uint32_t> screen_row(int y)
    {
        // The back buffer is locked read-only, one row is copied out, and the handle is released
        // again at the end. The copy takes four bytes per pixel, so it relies on a 32-bit back
        // buffer; the top byte is masked off so that tests compare colour alone.
        SurfaceHandle bb;
        rec().GetBackBuffer(&bb);
        SurfaceDesc desc;
        rec().GetSurfaceDesc(bb, &desc);
        LockedRect lr;
        rec().LockRect(bb, nullptr, &lr, kLockReadOnly);
        std::vector<std::uint32_t> out(desc.width);
        std::memcpy(out.data(), static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch, desc.width * 4);
        rec().UnlockRect(bb);
        rec().Release(bb);
        for (std::uint32_t& v : out) v &= 0xffffffu;
        return out;
    }
};

} // namespace

TEST(ComputerHelpers, RatioColourLevels)
{
    constexpr std::uint32_t green = 0xFF00AA00u, yellow = 0xFFFFFF00u, red = 0xFFAA0000u;
    struct Case {
        int value, full;
        std::uint32_t colour;
    };
    // The cases sit on the limits: 900 of 1000 is already green, 500 is still yellow and 499 is
    // red. With a full value of 0 there is no ratio to take, and the sign decides: 5 is green, 0
    // and -5 are red.
    for (const Case& c :
         {Case{950, 1000, green}, Case{900, 1000, green}, Case{500, 1000, yellow}, Case{499, 1000, red},
          Case{5, 0, green}, Case{0, 0, red}, Case{-5, 0, red}, Case{1500, 1000, green}, Case{-1, 1000, red}})
        EXPECT_EQ(ratio_colour(c.value, c.full), c.colour) << c.value << "/" << c.full;
}

TEST(ComputerHelpers, AreaNamesOfSystemsAndDuties)
{
    struct Case {
        int code;
        const char* name;
    };
    // The codes lie on both sides of each boundary. After the decks, which end at 64, each FC
    // takes 16 codes, each SC 12 and each OC 14, so the blocks end at 64 + 256 = 320, 320 + 192 =
    // 512 and 512 + 224 = 736. From 738 to 741 the four decks come once more as single codes, and
    // 737 and 742 on either side give the plain "DECK NAME".
    const Case cases[] = {
        {11, "DECK 1"},   {12, "DECK 2"},  {23, "DECK 2"},  {24, "DECK 3"},    {55, "DECK 3"},     {56, "SUB DECK"},
        {64, "SUB DECK"}, {65, "FC 1"},    {80, "FC 1"},    {81, "FC 2"},      {320, "FC 16"},     {321, "SC 1"},
        {332, "SC 1"},    {333, "SC 2"},   {512, "SC 16"},  {513, "OC 1"},     {736, "OC 16"},     {737, "DECK NAME"},
        {738, "DECK 1"},  {739, "DECK 2"}, {740, "DECK 3"}, {741, "SUB DECK"}, {742, "DECK NAME"},
    };
    for (const Case& c : cases) EXPECT_STREQ(location_area_name(c.code), c.name) << c.code;
}

TEST(ComputerHelpers, GaugeColumnsStayWithinTheFill)
{
    struct Case {
        int percent, width, columns;
    };
    // The results fit 4 + percent * (width - 4) / 100, held between 0 and the width. For 50 of 104
    // that is 4 + 50 = 54; -3 gives 1 and -10 would give -6, so 0. A width of 3 is less than the
    // four starting columns and caps them, and the huge percentage checks that the product does
    // not overflow into a wrong count.
    for (const Case& c : {Case{0, 104, 4}, Case{50, 104, 54}, Case{100, 104, 104}, Case{150, 104, 104},
                          Case{-10, 104, 0}, Case{-3, 104, 1}, Case{0, 3, 3}, Case{2000000000, 104, 104}})
        EXPECT_EQ(gauge_fill_columns(c.percent, c.width), c.columns) << c.percent << " of " << c.width;
}

TEST(ComputerHelpers, BrightenPixelsByFormat)
{
    // 16-bit: green sits at bits 6..10, so the lowest green bit is lost.
    std::uint16_t p565[] = {0xFFFF, 0x4208, 0x0000};
    // Each channel grows by half and stops at its maximum. In 0x4208 red, green and blue are each
    // 8 of 31 and become 12, which packs to 0x630C. White stays at 31 in each channel but loses
    // bit 5, hence 0xFFDF.
    EXPECT_TRUE(brighten_pixels(reinterpret_cast<std::uint8_t*>(p565), kFormatR5G6B5, sizeof p565, 3, 1));
    EXPECT_EQ(p565[0], 0xFFDF);
    EXPECT_EQ(p565[1], 0x630C);
    EXPECT_EQ(p565[2], 0x0000);

    // 32-bit: the fourth byte is kept, in both 32-bit formats; two rows a pitch apart.
    std::uint32_t p32[] = {0xFF806040u, 0x12FFAA01u, 0x33333333u, 0x00806040u};
    // The arguments after the format are pitch, width and height: 8 bytes hold two pixels, so the
    // fourth value is row 1, column 1. 0xAA is 170 and reaches 255 exactly, while 1 grows to 1.5
    // and is cut back to 1.
    EXPECT_TRUE(brighten_pixels(reinterpret_cast<std::uint8_t*>(p32), kFormatX8R8G8B8, 8, 2, 2));
    EXPECT_EQ(p32[0], 0xFFC09060u);
    EXPECT_EQ(p32[1], 0x12FFFF01u);
    EXPECT_EQ(p32[3], 0x00C09060u);

    std::uint8_t p24[] = {0x40, 0x60, 0x80, 0xF0, 0x00, 0x02};
    // Three bytes per pixel and no fourth byte to skip: 0xF0 would become 360 and stops at 0xFF,
    // and 2 becomes 3.
    EXPECT_TRUE(brighten_pixels(p24, kFormatR8G8B8, 6, 2, 1));
    EXPECT_EQ(std::vector<std::uint8_t>(p24, p24 + 6), (std::vector<std::uint8_t>{0x60, 0x90, 0xC0, 0xFF, 0x00, 0x03}));

    std::uint16_t other[] = {0x4444};
    // A format without a brightening rule is reported by false, and the pixels stay untouched.
    EXPECT_FALSE(brighten_pixels(reinterpret_cast<std::uint8_t*>(other), kFormatA4R4G4B4, 2, 1, 1));
    EXPECT_EQ(other[0], 0x4444);
}

TEST_F(ScreenDevice, ImageBrightenWorksOnTheTextureButLeavesOwnedImages)
{
    TestImage plain = image(2, 1, kFormatR5G6B5, {0xFFFF, 0x4208});
    // The result is 0 here as well as for an image without a texture, so it does not tell whether
    // pixels changed; the test reads the texture back for that.
    EXPECT_EQ(image_brighten(plain), 0);
    EXPECT_EQ(read(plain.texture, 2), (std::vector<std::uint32_t>{0xFFDF, 0x630C}));

    TestImage wide = image(1, 1, kFormatA8R8G8B8, {0xFF806040u});
    image_brighten(wide);
    EXPECT_EQ(read(wide.texture, 1), std::vector<std::uint32_t>{0xFFC09060u});

    TestImage owned = image(1, 1, kFormatA8R8G8B8, {0xFF806040u});
    // Set after the pixels are written, so the unchanged colour read back below shows that the
    // flag alone stopped the brightening.
    owned.owned = 1;
    image_brighten(owned);
    EXPECT_EQ(read(owned.texture, 1), std::vector<std::uint32_t>{0xFF806040u});

    // The default texture of -1 must be accepted without a lock being needed.
    TestImage none;
    EXPECT_EQ(image_brighten(none), 0);
}

TEST_F(ScreenDevice, GaugeDrawsItsFrameAndAClampedFill)
{
    const TestImage frame = image(60, 12, kFormatA8R8G8B8, std::vector<std::uint32_t>(60 * 12, 0xFF202020u));
    const TestImage fill = image(50, 6, kFormatA8R8G8B8, std::vector<std::uint32_t>(50 * 6, 0xFFFF0000u));
    struct Case {
        int percent, red_columns;
    };
    // The fill is 50 wide, so half is 4 + 46 / 2 = 27 columns. 150 percent stops at the full 50
    // and -40 leaves nothing.
    for (const Case& c : {Case{0, 4}, Case{150, 50}, Case{-40, 0}, Case{50, 27}}) {
        // Cleared for each case, or columns drawn by a longer fill before would still be counted.
        std::uint32_t black = 0xff000000u;
        device->SetClearValue(1, &black);
        device->Clear(kClearTarget);
        // The position is given as y then x: the frame covers rows 100 to 111 and columns 200 to
        // 259, and the fill begins at column 214.
        draw_gauge(frame, fill, 100, 200, c.percent);
        const std::vector<std::uint32_t> row = screen_row(104);
        int red = 0;
        // Counting starts where the fill starts and runs to the screen's edge, so columns drawn
        // too far right are counted too.
        for (int x = 214; x < 640; ++x) red += row[std::size_t(x)] == 0xFF0000u;
        EXPECT_EQ(red, c.red_columns) << c.percent;
        EXPECT_EQ(row[199], 0u);
        EXPECT_EQ(row[200], 0x202020u) << "the frame";
        // With no fill at all the frame's own colour shows at the fill's first column.
        EXPECT_EQ(row[214], c.red_columns ? 0xFF0000u : 0x202020u);
        EXPECT_EQ(row[270], 0x000000u) << "nothing past the frame and the fill";
    }
}

namespace {

// The picture table is global, so it is emptied before the base class tears down. The test has
// already freed it by then, so freeing must also cope with empty slots.
class CategoryButtons : public TextureFilesTest {
  protected:
    void TearDown() override
    {
        free_item_category_buttons();
        TextureFilesTest::TearDown();
    }
};

} // namespace

TEST_F(CategoryButtons, LoadedByCategoryAndVariantAndFreedAgain)
{
    const std::vector<std::uint8_t> bgra(24 * 12 * 4, 0x80);
    const std::vector<std::uint8_t> bmp = bmp_encode(bgra.data(), 24, 12);
    // The first digit is the category counted from 1 and the second the variant counted from 0: 11
    // lands in slot [0][1] and 80 in [7][0]. The other pictures are left out on purpose, to check
    // the empty slots.
    for (const char* name : {"one/lxbut11.bmp", "one/lxbut80.bmp"})
        dir.write(name, std::string(bmp.begin(), bmp.end()));
    open();
    load_item_category_buttons();
    // Loading again frees each slot first: the same pictures, nothing held twice.
    load_item_category_buttons();
    const CategoryImage& first = item_category_buttons[0][1];
    EXPECT_GE(first.texture, 0);
    EXPECT_EQ(first.width, 24);
    EXPECT_EQ(first.height, 12);
    EXPECT_GE(item_category_buttons[7][0].texture, 0);
    EXPECT_EQ(item_category_buttons[0][0].texture, -1) << "a missing picture leaves its slot empty";
    free_item_category_buttons();
    for (const auto& pair : item_category_buttons)
        for (const CategoryImage& image : pair) EXPECT_EQ(image.texture, -1);
}
