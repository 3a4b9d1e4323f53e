// The terrain's render modes and texture helpers on the recording device.
#include "terrain/terrain_engine.h"
#include "terrain/texture_helpers.h"

#include "gfx/gfx_test_device.h"
#include "platform/render/render_codes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The terrain functions under test get no device as an argument, so the fixture publishes its
// recording device through the global gfx_device. Results are then checked in three ways: texture
// stage values read back from the recorder, states read from the device, and texture pixels read
// through a lock.
class TerrainDrawingKit : public GfxDeviceTest {
  protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        make();
        gfx_device = device.get();
    }
    void TearDown() override
    {
        // The global pointer is cleared before the base class tears down, so it is not left
        // pointing at this test's device.
        gfx_device = nullptr;
        // The engine object outlives a single test. The fields changed here go back to 0, so that
        // a wrapped write or a refresh check in another test does not depend on the order of the
        // tests.
        TerrainEngine& e = terrain_engine_object();
        e.window_origin_x = e.window_origin_z = 0;
        e.refresh_pending = 0;
        GfxDeviceTest::TearDown();
    }
    // Asks the recorder itself for the value. The tests put their markers in through the same
    // recorder, so a marker that comes back means the mode did not send that stage state.
    std::uint32_t Stage(int stage, int type)
    {
        std::uint32_t v = 0;
        rec().GetTextureStageState(std::uint32_t(stage), std::uint32_t(type), &v);
        return v;
    }
    // A texture of the format kept as asked, its pixels filled from `pixels` (32 or 16 bits each).
    template <typename Pixel>
    int Texture(int size, int format, const std::vector<Pixel>& pixels)
    {
        // kTexKeepFormat matters because the tests depend on the exact pixel layout; the format
        // returned by the lock below confirms that it was kept.
        const int id = device->CreateTexture(size, size, "t", format, kTexKeepFormat);
        EXPECT_GE(id, 0);
        int f = 0, pitch = 0;
        auto* bits = static_cast<std::uint8_t*>(device->LockTexture(id, &f, &pitch));
        EXPECT_EQ(f, format);
        // Copied row by row because the pitch is a row's length in bytes as the lock reports it,
        // which need not equal size * sizeof(Pixel).
        for (int r = 0; r < size; ++r)
            std::memcpy(bits + r * pitch, pixels.data() + r * size, std::size_t(size) * sizeof(Pixel));
        device->UnlockTexture(id);
        return id;
    }
    // Reads one pixel back through a lock. Pixel must have the width of the texture's format,
    // since it sets both the column offset and the number of bytes copied.
    template <typename Pixel>
    Pixel Pixel_(int id, int x, int y)
    {
        int f = 0, pitch = 0;
        auto* bits = static_cast<std::uint8_t*>(device->LockTexture(id, &f, &pitch));
        Pixel p;
        std::memcpy(&p, bits + y * pitch + x * int(sizeof(Pixel)), sizeof p);
        device->UnlockTexture(id);
        return p;
    }
};

// Runs each mode over marked states, so the table checks both what a mode sets and what it must
// not touch. In mode 8, for example, depth writing must become 0 while the cull mode must still
// hold the marker.
TEST_F(TerrainDrawingKit, EachModeSetsItsStagesAndBlends)
{
    constexpr std::uint32_t M = kTopModulate, OFF = kTopDisable, SEL = kTopSelectArg1, T = kTaTexture,
                            D = kTaDiffuse, C = kTaCurrent, F = kTaTFactor, X = 99;
    // In the column names the digit after c or a is the texture stage, c is colour and a is alpha;
    // op is the operation, a1 and a2 its arguments. A column compared without want() must hold a
    // real value in every row, because X there would be taken literally as 99.
    struct Case {
        int mode;
        std::uint32_t c0op, c0a1, c0a2, a0op, a0a1, c1op, c1a1, c1a2, a1op, a1a1;
        int dest, alpha_blend, cull, z_write; // X: left as it was
    } cases[] = {
        {1, M, T, D, M, T, OFF, X, X, OFF, X, kBlendOne, 1, kCullNone, X},
        {2, M, T, D, M, T, OFF, X, X, OFF, X, kBlendOne, X, X, X},
        {3, M, T, D, OFF, D, OFF, X, X, OFF, X, kBlendInvSrcAlpha, X, X, X},
        {4, M, T, D, M, T, M, C, T, OFF, X, kBlendInvSrcAlpha, X, X, X},
        {5, M, T, D, M, T, M, T, D, OFF, X, kBlendInvSrcAlpha, X, X, X},
        {6, M, T, D, OFF, X, OFF, X, X, OFF, X, kBlendOne, X, X, X},
        {7, M, T, D, M, T, M, T, D, SEL, C, kBlendOne, X, X, X},
        {8, M, T, D, M, T, M, T, D, OFF, X, kBlendOne, 1, X, 0},
        {9, M, T, D, X, D, M, C, T, OFF, X, kBlendInvSrcAlpha, X, X, X},
        {10, M, T, D, M, T, OFF, X, X, OFF, X, kBlendInvSrcAlpha, X, X, X},
        {11, M, T, F, SEL, T, OFF, X, X, OFF, X, kBlendInvSrcAlpha, X, X, X},
    };
    // Differs from the values expected in the table, so an untouched state cannot pass for one
    // that was set.
    constexpr std::uint32_t marker = 77;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Marked values show what a mode leaves alone.
        for (int stage = 0; stage < 2; ++stage)
            for (int type : {kTssColorOp, kTssColorArg1, kTssColorArg2, kTssAlphaOp, kTssAlphaArg1})
                rec().SetTextureStageState(std::uint32_t(stage), std::uint32_t(type), marker);
        for (int s : {kStateSrcBlend, kStateDestBlend, kStateAlphaBlend, kStateCullMode, kStateZWrite})
            device->SetState(s, int(marker));
        terrain_engine_object().SetCommonStates(c.mode);
        // Turns X into the marker: an entry of 99 expects 77 to be still there, and other entries
        // are expected as they stand.
        const auto want = [&](std::uint32_t v) { return v == X ? marker : v; };
        EXPECT_EQ(Stage(0, kTssColorOp), c.c0op);
        EXPECT_EQ(Stage(0, kTssColorArg1), c.c0a1);
        EXPECT_EQ(Stage(0, kTssColorArg2), c.c0a2);
        EXPECT_EQ(Stage(0, kTssAlphaOp), want(c.a0op));
        EXPECT_EQ(Stage(0, kTssAlphaArg1), want(c.a0a1));
        EXPECT_EQ(Stage(1, kTssColorOp), c.c1op);
        EXPECT_EQ(Stage(1, kTssColorArg1), want(c.c1a1));
        EXPECT_EQ(Stage(1, kTssColorArg2), want(c.c1a2));
        EXPECT_EQ(Stage(1, kTssAlphaOp), c.a1op);
        EXPECT_EQ(Stage(1, kTssAlphaArg1), want(c.a1a1));
        EXPECT_EQ(Stage(0, kTssTexCoordIndex), 0u);
        EXPECT_EQ(Stage(1, kTssTexCoordIndex), 1u);
        // The source blend has no column because every mode sets the same one. It held the marker
        // before the call, so the value comes from the mode.
        EXPECT_EQ(device->GetState(kStateSrcBlend), kBlendSrcAlpha);
        EXPECT_EQ(device->GetState(kStateDestBlend), c.dest);
        EXPECT_EQ(device->GetState(kStateAlphaBlend), int(want(std::uint32_t(c.alpha_blend))));
        EXPECT_EQ(device->GetState(kStateCullMode), int(want(std::uint32_t(c.cull))));
        EXPECT_EQ(device->GetState(kStateZWrite), int(want(std::uint32_t(c.z_write))));
    }
}

// Takes the numbers on both sides of the valid range 1 to 11, and a negative one. The blends must
// keep the 9 set beforehand.
TEST_F(TerrainDrawingKit, ModesOutsideTheTableSetOnlyTheCoordinateIndices)
{
    for (int mode : {0, 12, -1}) {
        SCOPED_TRACE(mode);
        device->SetState(kStateDestBlend, 9);
        device->SetState(kStateSrcBlend, 9);
        rec().ClearLog();
        terrain_engine_object().SetCommonStates(mode);
        // Comparing the whole list of calls also shows that no other stage state was sent. The 11
        // is Direct3D's number for the texture coordinate index.
        EXPECT_EQ(lines("SetTextureStageState"),
                  (std::vector<std::string>{"SetTextureStageState(0, 11, 0)", "SetTextureStageState(1, 11, 1)"}));
        EXPECT_EQ(device->GetState(kStateDestBlend), 9);
        EXPECT_EQ(device->GetState(kStateSrcBlend), 9);
    }
}

TEST_F(TerrainDrawingKit, AverageColourWidensSixteenBitPixelsAndClipsToTheTexture)
{
    // A1R5G5B5: one pure red pixel among 255 black ones averages to 0 (255 / 256).
    std::vector<std::uint16_t> one_red(16 * 16, 0);
    one_red[0] = 0x7C00;
    const int red = Texture(16, 25, one_red);
    EXPECT_EQ(TextureAverageColour(red, 0, 0, 16, 16), 0x00000000u);
    // A rectangle of one pixel takes the red one alone: 31 in five bits widens to 31 << 3 | 31 >>
    // 2 = 255.
    EXPECT_EQ(TextureAverageColour(red, 0, 0, 1, 1), 0x00FF0000u);

    // Widening: 5 bits (c << 3 | c >> 2), 6 bits (g << 2 | g >> 4).
    struct Case {
        int format;
        std::uint16_t pixel;
        std::uint32_t colour;
    } cases[] = {
        {25, 0x4210, 0x00848484u}, // 16 in each 5-bit channel
        {25, 0x7FFF, 0x00FFFFFFu},
        {23, 0x8410, 0x00848284u}, // red 16, green 32 (6 bits), blue 16
        {23, 0x07E0, 0x0000FF00u},
        {26, 0x0FFF, 0x00808080u}, // another format: grey
    };
    // With all pixels alike the average is the widened pixel itself. 16 in five bits gives 128 | 4
    // = 0x84, and 32 in six bits gives 128 | 2 = 0x82.
    for (const Case& c : cases) {
        const int id = Texture(4, c.format, std::vector<std::uint16_t>(16, c.pixel));
        EXPECT_EQ(TextureAverageColour(id, 0, 0, 4, 4), c.colour) << c.format << " " << c.pixel;
    }

    // A8R8G8B8 and a tile rectangle reaching past a small texture: only the texture's own pixels count.
    std::vector<std::uint32_t> left_white(8 * 8, 0xFF000000u);
    // Only column 0 is white, 8 pixels of 64. Alpha is full everywhere, yet the expected colours
    // have a top byte of 0: alpha is not part of the result.
    for (int r = 0; r < 8; ++r) left_white[std::size_t(r * 8)] = 0xFFFFFFFFu;
    const int small = Texture(8, 21, left_white);
    // The sum is divided by the 64 pixels on the texture, 8 * 255 / 64 = 31 = 0x1F; dividing by
    // the 65536 of the rectangle would give 0.
    EXPECT_EQ(TextureAverageColour(small, 0, 0, 256, 256), 0x001F1F1Fu); // 255 / 8
    // Columns -16 to 0 overlap the texture in column 0 alone, so the average is pure white.
    EXPECT_EQ(TextureAverageColour(small, -16, 0, 17, 8), 0x00FFFFFFu);
    // With no pixel to count there is nothing to divide by, and the answer is the same grey as for
    // an invalid texture id.
    EXPECT_EQ(TextureAverageColour(small, 16, 16, 16, 16), 0x00808080u); // nothing of it on the texture
    EXPECT_EQ(TextureAverageColour(-1, 0, 0, 16, 16), 0x00808080u);
}

TEST_F(TerrainDrawingKit, WritingPixelsConvertsToTheTexturesFormat)
{
    const std::vector<std::uint32_t> picture(256 * 256, 0x80FF8040u);
    struct Case {
        int format;
        std::uint32_t stored;
    } cases[] = {{21, 0x80FF8040u}, {25, 0xFE08u}, {23, 0xFC08u}};
    // Channels lose their low bits: red 0xFF becomes 31, blue 0x40 becomes 8, green 0x80 becomes
    // 16 in five bits or 32 in six. In format 25 the top bit is set from alpha 0x80, which gives
    // 0xFE08; format 23 has no alpha and gives 0xFC08.
    for (const Case& c : cases) {
        const int id = device->CreateTexture(16, 16, "w", c.format, kTexKeepFormat);
        TextureWritePixels(id, picture.data());
        if (c.format == 21)
            EXPECT_EQ(Pixel_<std::uint32_t>(id, 15, 15), c.stored);
        else
            EXPECT_EQ(Pixel_<std::uint16_t>(id, 15, 15), c.stored) << c.format;
    }
    // A texture larger than the picture: only 256 x 256 pixels are read and written.
    const std::vector<std::uint32_t> white(256 * 256, 0xFFFFFFFFu);
    const int big = device->CreateTexture(512, 512, "big", 21, kTexKeepFormat);
    TextureWritePixels(big, white.data());
    // Pixel (255, 255) is the last one written. Its neighbours past column 255 and row 255 must
    // stay 0, as the source holds no more than 256 * 256 values.
    EXPECT_EQ(Pixel_<std::uint32_t>(big, 255, 255), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel_<std::uint32_t>(big, 256, 0), 0u);
    EXPECT_EQ(Pixel_<std::uint32_t>(big, 0, 256), 0u);
}

TEST_F(TerrainDrawingKit, WrappedPixelsCentreThePictureOnTheWindowsOrigin)
{
    std::vector<std::uint32_t> picture(256 * 256);
    // Each source pixel carries its own row and column in its low 16 bits, so a pixel read back
    // tells where it came from.
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c) picture[std::size_t(r * 256 + c)] = 0xFF000000u | std::uint32_t(r << 8 | c);
    const int id = device->CreateTexture(256, 256, "wrap", 21, kTexKeepFormat);
    TerrainEngine& e = terrain_engine_object();
    struct Case {
        int origin_x, origin_z, x, y;
        std::uint32_t source; // (row << 8) | column of the source pixel
    } cases[] = {
        {128, 128, 0, 0, 0x0000}, {128, 128, 37, 200, 0xC825}, {0, 0, 0, 0, 0x8080},
        {0, 0, 200, 0, 0x8048},   {300, 10, 5, 5, 0x8FB1},
    };
    // The source column is (x + origin_x + 128) mod 256, and the row is the same with y and
    // origin_z. For origin (300, 10) and pixel (5, 5) the column is 433 - 256 = 177 = 0xB1 and the
    // row is 143 = 0x8F.
    for (const Case& c : cases) {
        e.window_origin_x = c.origin_x;
        e.window_origin_z = c.origin_z;
        TextureWritePixelsWrapped(id, picture.data());
        EXPECT_EQ(Pixel_<std::uint32_t>(id, c.x, c.y), 0xFF000000u | c.source) << c.origin_x << "," << c.origin_z;
    }
}

TEST_F(TerrainDrawingKit, ReloadingAsksForARefreshAndQuadsDrawTwoTriangles)
{
    // A file that cannot be found gives -1, the id that TextureAverageColour answers with grey.
    EXPECT_EQ(TerrainLoadTexture("missing.tga", 0, 0x101), -1);
    // Reloading asks the engine for a full refresh.
    terrain_engine_object().refresh_pending = 0;
    TerrainReloadTextures();
    EXPECT_EQ(terrain_engine_object().refresh_pending, 1);
    // A quad: two triangles of a fan from four 24-byte vertices.
    float quad[4 * 6] = {};
    rec().ClearLog();
    TerrainDrawQuad(quad, kPrimTriangleFan);
    const std::vector<std::string> draws = lines("DrawPrimitiveUP");
    ASSERT_EQ(draws.size(), 1u);
    // Six floats of 4 bytes for each vertex make the stride of 24.
    EXPECT_NE(draws[0].find("stride 24"), std::string::npos) << draws[0];
}

} // namespace
