// The GL render device, headless (SDL's offscreen driver with Mesa's software rasterizer).
#include "platform/image/dxt.h"
#include "platform/image/pixel_convert.h"
#include "platform/image/pixel_format.h"
#include "platform/render/gl_render_device.h"
#include "platform/render/recording_device.h"
#include "platform/render/render_pixels.h"

#include "support/reference_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Width and height differ, so code that swaps them gives wrong pixels. Coverage() and
// d3d_coverage() both build kH rows of kW marks plus a newline from these, which lets the tests
// compare them as whole strings.
constexpr int kW = 64, kH = 48;

// 20 bytes: x and y are in pixels, and rhw is 1 throughout these tests. The layout has to agree
// with the format DrawTl() sets, and the recording test expects this size as the stride.
struct TlVertex { // pre-transformed, diffuse (0x44)
    float x, y, z, rhw;
    std::uint32_t color;
};
// 28 bytes, which the recording test also expects as a stride. The texture pair comes after the
// colour, in the order the vertex format requires.
struct TlTexVertex { // pre-transformed, diffuse, one texture pair (0x144)
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};
// 16 bytes. Without rhw the position still goes through the transforms or a vertex program, so the
// tests give it in clip space or model space, not in pixels.
struct ColorVertex { // position, diffuse (0x42)
    float x, y, z;
    std::uint32_t color;
};

// Gives each test a new device, the helpers to draw and read pixels, and a known starting state.
// Creation failure is recorded without stopping and leaves dev null, which is why the tests begin
// with ASSERT_TRUE(dev).
class GlDevice : public ::testing::Test {
  protected:
    void SetUp() override { dev = Make(PresentParams{kW, kH, kFormatA8R8G8B8, 0, true, true, kFormatD24S8}); }

    // Static and separate from SetUp(), so a test can make a second device with other parameters,
    // as the multisample test does.
    static std::unique_ptr<GlRenderDevice> Make(const PresentParams& pp)
    {
        std::string error;
        auto d = GlRenderDevice::Create(nullptr, pp, &error);
        EXPECT_TRUE(d) << error;
        if (d) {
            // With lighting, culling and depth off, a quad shows its own colours whatever its
            // winding or depth. Tests of culling and depth turn those states on themselves.
            d->SetRenderState(kRsLighting, 0);
            d->SetRenderState(kRsCullMode, kCullNone);
            d->SetRenderState(kRsZEnable, 0);
        }
        return d;
    }

    // The pixels of a surface as 0xAARRGGBB, rows top down.
    std::vector<std::uint32_t> Read(SurfaceHandle s)
    {
        SurfaceDesc desc;
        EXPECT_EQ(dev->GetSurfaceDesc(s, &desc), kRenderOk);
        LockedRect lr;
        // The read-only flag matters: a multisampled back buffer accepts no other kind of lock.
        EXPECT_EQ(dev->LockRect(s, nullptr, &lr, kLockReadOnly), kRenderOk);
        // Widening one factor first makes the product a size_t instead of a 32-bit value.
        std::vector<std::uint32_t> out(std::size_t{desc.width} * desc.height);
        // Rows are lr.pitch bytes apart, which need not equal width times pixel size, so the
        // address is y * pitch + x * bytes per pixel. Unpacking by the surface's own format lets
        // tests compare 0xAARRGGBB values whatever the format is.
        for (std::uint32_t y = 0; y < desc.height; ++y)
            for (std::uint32_t x = 0; x < desc.width; ++x)
                out[y * desc.width + x] = render_unpack_pixel(
                    desc.format, static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch +
                                     x * static_cast<std::uint32_t>(pixel_format_bytes_per_pixel(desc.format)));
        dev->UnlockRect(s);
        return out;
    }

    // GetBackBuffer() hands out a reference that must be given back, so the surface is released
    // once its pixels are copied. It reads the fixture's dev; a test with its own device has to
    // lock that one's buffer itself.
    std::vector<std::uint32_t> ReadBackBuffer()
    {
        SurfaceHandle bb;
        dev->GetBackBuffer(&bb);
        auto px = Read(bb);
        dev->Release(bb);
        return px;
    }

    // Which back-buffer pixels differ from the clear colour, as a string of rows ('#' lit, '.' not).
    std::string Coverage(std::uint32_t background = 0xFF000000)
    {
        auto px = ReadBackBuffer();
        std::string s;
        for (int y = 0; y < kH; ++y) {
            // The whole 32-bit value is compared, alpha included. A pixel drawn in exactly the
            // background colour would count as not lit, so draw in another colour.
            for (int x = 0; x < kW; ++x) s += px[y * kW + x] != background ? '#' : '.';
            s += '\n';
        }
        return s;
    }

    // Depth goes to 1.0, the far end, so later draws at a smaller depth pass a less-or-equal test.
    // Clear() stays inside the current viewport, so that has to cover the target when this is
    // called.
    void ClearBlack()
    {
        ASSERT_EQ(dev->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0), kRenderOk);
    }

    // Draws from user memory and shows the vertex colour alone. prims counts primitives, not
    // vertices: six vertices make 2 triangles as a list, and four make 2 as a strip.
    void DrawTl(std::uint32_t type, const std::vector<TlVertex>& v, std::uint32_t prims)
    {
        dev->SetFVF(kFvfXyzRhw | kFvfDiffuse);
        // Selecting the second argument, set to the diffuse colour, keeps a texture on stage 0 out
        // of the result. These states and the vertex format stay set afterwards, and the vertex
        // buffer test draws with them.
        dev->SetTextureStageState(0, kTssColorOp, kTopSelectArg2);
        dev->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
        dev->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg2);
        dev->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
        ASSERT_EQ(dev->DrawPrimitiveUP(type, prims, v.data(), sizeof(TlVertex)), kRenderOk);
    }

    std::unique_ptr<GlRenderDevice> dev;
};

// The pixels the original lights for a triangle of screen coordinates: pixel centres on integer
// coordinates, a centre on an edge belongs to the triangle when the edge is a top or a left edge.
std::string d3d_coverage(const std::vector<std::array<float, 2>>& tris)
{
    // Each row takes kW + 1 characters, the last being the newline, so pixel (x, y) is at y * (kW
    // + 1) + x.
    std::string s(static_cast<std::size_t>((kW + 1) * kH), '.');
    for (int y = 0; y < kH; ++y) s[static_cast<std::size_t>(y * (kW + 1) + kW)] = '\n';
    // Takes three points at a time; one or two left over at the end would be ignored.
    for (std::size_t t = 0; t + 2 < tris.size() + 0; t += 3) {
        std::array<float, 2> a = tris[t], b = tris[t + 1], c = tris[t + 2];
        // Cross product of the edge with the vector to the point: zero on the edge, otherwise the
        // sign tells the side. For the edge (20, 2) to (30, 2) and the point (20, 12) it is 10 *
        // 10 - 0 * 0 = 100, so below a rightward edge is positive.
        auto edge = [](std::array<float, 2> p, std::array<float, 2> q, float x, float y) {
            return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]);
        };
        if (edge(a, b, c[0], c[1]) < 0) std::swap(b, c); // interior on the positive side of every edge
        // With the interior on the positive side and y growing downward, the outline runs
        // clockwise on the screen. A horizontal edge going right is then a top edge, and an edge
        // going up is a left edge. The swap above must therefore come first.
        auto top_left = [](std::array<float, 2> p, std::array<float, 2> q) {
            return (p[1] == q[1] && q[0] > p[0]) || q[1] < p[1];
        };
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                bool in = true;
                std::array<float, 2> e[3][2] = {{a, b}, {b, c}, {c, a}};
                for (auto& ed : e) {
                    float v = edge(ed[0], ed[1], static_cast<float>(x), static_cast<float>(y));
                    // A centre exactly on an edge counts only for a top or left edge, so two
                    // triangles that share an edge don't both light it. For (20, 2), (30, 2), (20,
                    // 12), the pixel (20, 2) is lit, while (25, 7) on the slanted edge is not.
                    if (v < 0 || (v == 0 && !top_left(ed[0], ed[1]))) in = false;
                }
                // Marks are only added, so the result is the union of the triangles.
                if (in) s[static_cast<std::size_t>(y * (kW + 1) + x)] = '#';
            }
        }
    }
    return s;
}

} // namespace

TEST_F(GlDevice, ClearsTheViewportWithTheColour)
{
    ASSERT_TRUE(dev);
    // Cleared before the viewport is narrowed, so this colour fills the whole buffer.
    ASSERT_EQ(dev->Clear(0, nullptr, kClearTarget, 0xFF336699, 1.0f, 0), kRenderOk);
    // Columns 8 to 17 and rows 4 to 9. The clear rectangle below gives left, top, right and
    // bottom, so the overlap is columns 8 to 11 and rows 4 to 7. The checks take its two far
    // corners and pixels just beyond its right, lower and upper sides.
    RenderViewport vp{8, 4, 10, 6, 0, 1};
    ASSERT_EQ(dev->SetViewport(vp), kRenderOk);
    RenderRect r{0, 0, 12, 8}; // clipped to the viewport
    ASSERT_EQ(dev->Clear(1, &r, kClearTarget, 0x80FF0000, 1.0f, 0), kRenderOk);
    auto px = ReadBackBuffer();
    EXPECT_EQ(px[0], 0xFF336699u);
    // The 0x80 shows that a clear also writes alpha.
    EXPECT_EQ(px[4 * kW + 8], 0x80FF0000u);
    EXPECT_EQ(px[7 * kW + 11], 0x80FF0000u);
    EXPECT_EQ(px[8 * kW + 11], 0xFF336699u);
    EXPECT_EQ(px[7 * kW + 12], 0xFF336699u);
    EXPECT_EQ(px[3 * kW + 8], 0xFF336699u);
}

// Draws one list of triangles and compares the lit pixels with those d3d_coverage() works out from
// the same corners.
TEST_F(GlDevice, TrianglesLightTheOriginalsPixels)
{
    ASSERT_TRUE(dev);
    ClearBlack();
    // A quad placed half a pixel up and left covers exactly its pixels. The triangles on integer
    // coordinates (as the HUD draws them) have horizontal, vertical, diagonal and steep edges through
    // pixel centres, where the fill rule decides; the last one has fractional corners.
    std::vector<std::array<float, 2>> tris = {
        {3.5f, 2.5f},   {13.5f, 2.5f},  {3.5f, 9.5f},   {13.5f, 2.5f},  {13.5f, 9.5f},  {3.5f, 9.5f},   {20.0f, 2.0f},
        {30.0f, 2.0f},  {20.0f, 12.0f}, {40.0f, 4.0f},  {52.0f, 16.0f}, {46.0f, 20.0f}, {30.0f, 40.0f}, {60.0f, 30.0f},
        {60.0f, 40.0f}, {34.0f, 22.0f}, {38.0f, 30.0f}, {30.0f, 30.0f}, {5.25f, 20.7f}, {25.6f, 31.1f}, {9.9f, 44.3f},
    };
    std::vector<TlVertex> v;
    for (auto& p : tris) v.push_back(TlVertex{p[0], p[1], 0.5f, 1.0f, 0xFFFFFFFF});
    // 21 corners make 7 triangles. The first two form the quad from (3.5, 2.5) to (13.5, 9.5),
    // which holds the centres of columns 4 to 13 and rows 3 to 9, 70 pixels.
    DrawTl(kPrimTriangleList, v, static_cast<std::uint32_t>(tris.size() / 3));
    EXPECT_EQ(Coverage(), d3d_coverage(tris));
}

TEST_F(GlDevice, OnePixelLinesAtHalfCoordinatesLightOneColumnAndOneRow)
{
    ASSERT_TRUE(dev);
    ClearBlack();
    // A vertical line at x - 0.5 lights column x; a horizontal one at y - 0.5 lights row y.
    DrawTl(kPrimLineList,
           {{9.5f, 0.5f, 0.5f, 1, 0xFFFFFFFF},
            {9.5f, 20.5f, 0.5f, 1, 0xFFFFFFFF},
            {30.5f, 7.5f, 0.5f, 1, 0xFFFFFFFF},
            {50.5f, 7.5f, 0.5f, 1, 0xFFFFFFFF}},
           2);
    auto px = ReadBackBuffer();
    // The vertical line runs from y 0.5 to 20.5 and lights rows 1 to 20 of column 10. The
    // horizontal one lights columns 31 to 50 of row 8. Any other lit pixel goes into elsewhere, so
    // a doubled line or an extra end pixel fails too.
    int column = 0, row = 0, elsewhere = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            bool lit = px[y * kW + x] != 0xFF000000u;
            if (x == 10 && y >= 1 && y < 21)
                column += lit;
            else if (y == 8 && x >= 31 && x < 51)
                row += lit;
            else
                elsewhere += lit;
        }
    EXPECT_EQ(column, 20);
    EXPECT_EQ(row, 20);
    EXPECT_EQ(elsewhere, 0) << Coverage();
}

TEST_F(GlDevice, ClockwiseCullingRemovesClockwiseTriangles)
{
    ASSERT_TRUE(dev);
    // Left: clockwise on the screen (y grows downward). Right: counter-clockwise.
    std::vector<TlVertex> tris = {{4, 4, 0.5f, 1, 0xFFFF0000},   {24, 4, 0.5f, 1, 0xFFFF0000},
                                  {4, 24, 0.5f, 1, 0xFFFF0000},  {34, 4, 0.5f, 1, 0xFF00FF00},
                                  {34, 24, 0.5f, 1, 0xFF00FF00}, {54, 4, 0.5f, 1, 0xFF00FF00}};
    // The mode names the winding that is removed: kCullCw drops the left triangle, kCullCcw the
    // right one.
    struct {
        std::uint32_t cull;
        bool left, right;
    } cases[] = {{kCullNone, true, true}, {kCullCw, false, true}, {kCullCcw, true, false}};
    for (auto c : cases) {
        ClearBlack();
        dev->SetRenderState(kRsCullMode, c.cull);
        DrawTl(kPrimTriangleList, tris, 2);
        auto px = ReadBackBuffer();
        // Pixels (8, 8) and (38, 8) lie inside the left and right triangles. Each is compared with
        // its triangle's own colour, so the result is whether that triangle was drawn.
        EXPECT_EQ(px[8 * kW + 8] == 0xFFFF0000u, c.left) << c.cull;
        EXPECT_EQ(px[8 * kW + 38] == 0xFF00FF00u, c.right) << c.cull;
    }
}

TEST_F(GlDevice, RowVectorMatricesAndDepthFromZeroToOne)
{
    ASSERT_TRUE(dev);
    // Make() turned depth testing off, and the hidden quad below depends on it.
    dev->SetRenderState(kRsZEnable, 1);
    dev->SetRenderState(kRsZFunc, kCmpLessEqual);
    ClearBlack();
    // World: halve x and move by (-0.5, 0.5), the translation in the fourth row; view and projection
    // stay identity, so model space is clip space.
    RenderMatrix world;
    // Positions are row vectors multiplied from the left, so x' = 0.5x - 0.5 and y' = y + 0.5,
    // with the offsets in row 3. The GL program test passes the transposed form, with the offset
    // in column 3.
    world.at(0, 0) = 0.5f;
    world.at(3, 0) = -0.5f;
    world.at(3, 1) = 0.5f;
    world.at(3, 2) = 0.0f;
    dev->SetTransform(kTransformWorld, world);
    dev->SetFVF(kFvfXyz | kFvfDiffuse);
    dev->SetTextureStageState(0, kTssColorOp, kTopSelectArg2);
    dev->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    // A quad from (-1, -1) to (1, 1) in model space becomes x -1..0 (left half), y -0.5..1.5 (top
    // three quarters of the screen, clip y up), at depth 0.5.
    auto quad = [](float z, std::uint32_t c) {
        return std::vector<ColorVertex>{{-1, -1, z, c}, {-1, 1, z, c}, {1, -1, z, c}, {1, 1, z, c}};
    };
    auto q1 = quad(0.5f, 0xFFFF0000);
    ASSERT_EQ(dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, q1.data(), sizeof(ColorVertex)), kRenderOk);
    // Farther than the 0.5 already stored, so less-or-equal rejects it.
    auto q2 = quad(0.7f, 0xFF0000FF); // behind: hidden
    dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, q2.data(), sizeof(ColorVertex));
    // Its depth would win the comparison, so only clipping at the near plane can keep this quad
    // out of the picture.
    auto q3 = quad(-0.1f, 0xFF00FF00); // in front of the near plane: clipped away
    dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, q3.data(), sizeof(ColorVertex));
    auto px = ReadBackBuffer();
    // The quad covers columns 0 to 31 and rows 0 to 35, as y = -0.5 falls at (1 + 0.5) / 2 * 48 =
    // 36. The four pixels are two inside, at opposite ends, then one below the quad and one to its
    // right.
    EXPECT_EQ(px[2 * kW + 2], 0xFFFF0000u);
    EXPECT_EQ(px[(kH * 3 / 4 - 2) * kW + kW / 2 - 2], 0xFFFF0000u);
    EXPECT_EQ(px[(kH * 3 / 4 + 2) * kW + 2], 0xFF000000u);
    EXPECT_EQ(px[2 * kW + kW / 2 + 2], 0xFF000000u);
    // Depth 0 is the near plane, not the middle of the range.
    auto q4 = quad(0.0f, 0xFF00FF00);
    // Drawn over the first quad because 0 is nearer than 0.5, and kept because it lies on the near
    // plane and not in front of it.
    dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, q4.data(), sizeof(ColorVertex));
    EXPECT_EQ(ReadBackBuffer()[2 * kW + 2], 0xFF00FF00u);
}

TEST_F(GlDevice, EveryTextureFormatIsUploadedAndSampled)
{
    ASSERT_TRUE(dev);
    // Four alpha values, 0xFF, 0x80, 0x40 and 0, go with the colours, so formats with full, little
    // or no alpha give different results.
    const std::uint32_t colors[4] = {0xFFFF0000, 0x8000FF00, 0x400000FF, 0x00FFFFFF};
    int formats[] = {kFormatA8R8G8B8, kFormatX8R8G8B8, kFormatR5G6B5, kFormatX1R5G5B5,
                     kFormatA1R5G5B5, kFormatA4R4G4B4, kFormatA8,     kFormatR8G8B8,
                     kFormatX4R4G4B4, kFormatDXT1,     kFormatDXT3,   kFormatDXT5};
    for (int format : formats) {
        SCOPED_TRACE(format);
        TextureHandle tex;
        ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, format, kPoolManaged, &tex), kRenderOk);
        // Four 2x2 quadrants of the colours, converted into the format as the game would write them.
        std::uint8_t bgra[4 * 4 * 4];
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // Integer division picks the quadrant: x = 3, y = 1 gives 0 * 2 + 1, the second
                // colour. The 2 x 2 blocks keep neighbouring texels equal.
                std::uint32_t c = colors[(y / 2) * 2 + x / 2];
                std::uint8_t* p = bgra + (y * 4 + x) * 4;
                // Bytes go blue, green, red, alpha, lowest first. The channel loop at the end
                // counts in the same order.
                p[0] = static_cast<std::uint8_t>(c), p[1] = static_cast<std::uint8_t>(c >> 8);
                p[2] = static_cast<std::uint8_t>(c >> 16), p[3] = static_cast<std::uint8_t>(c >> 24);
            }
        SurfaceHandle level;
        dev->GetSurfaceLevel(tex, 0, &level);
        LockedRect lr;
        ASSERT_EQ(dev->LockRect(level, nullptr, &lr, 0), kRenderOk);
        ASSERT_TRUE(pixels_from_bgra(format, bgra, 4, 4, static_cast<std::uint8_t*>(lr.bits),
                                     static_cast<std::size_t>(lr.pitch)));
        // What a sampler should return: the stored texels read back to 32 bits.
        std::uint8_t expect[4 * 4 * 4];
        // The expected texels are decoded from what was stored, not taken from colors, so loss in
        // the small and compressed formats isn't blamed on the device. This has to happen before
        // the unlock, while lr.bits can still be read.
        ASSERT_TRUE(pixels_to_bgra(format, static_cast<std::uint8_t*>(lr.bits), std::size_t(lr.pitch) * 4,
                                   static_cast<std::size_t>(lr.pitch), 4, 4, expect));
        dev->UnlockRect(level);
        dev->Release(level);

        ClearBlack();
        dev->SetTexture(0, tex);
        // Point filtering returns single texels. Blending between neighbours would spoil the
        // comparison at the quadrant borders.
        dev->SetSamplerState(0, kSampMinFilter, kFilterPoint);
        dev->SetSamplerState(0, kSampMagFilter, kFilterPoint);
        dev->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
        dev->SetTextureStageState(0, kTssColorArg1, kTaTexture);
        // Alpha is taken from the texture as well, since all four channels are compared.
        dev->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
        dev->SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
        dev->SetFVF(kFvfXyzRhw | kFvfDiffuse | kFvfTex1);
        // 4x4 texels onto 8x8 pixels at (10, 10).
        TlTexVertex q[4] = {{9.5f, 9.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                            {17.5f, 9.5f, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                            {9.5f, 17.5f, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                            {17.5f, 17.5f, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
        ASSERT_EQ(dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, q, sizeof(TlTexVertex)), kRenderOk);
        auto px = ReadBackBuffer();
        for (int ty = 0; ty < 4; ++ty)
            for (int tx = 0; tx < 4; ++tx) {
                const std::uint8_t* e = expect + (ty * 4 + tx) * 4;
                // Each texel covers 2 x 2 pixels, and one of them is read. Texel (3, 1) starts at
                // pixel (16, 12) and is read at (16, 13).
                std::uint32_t got = px[(10 + ty * 2 + 1) * kW + 10 + tx * 2];
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(static_cast<int>((got >> (8 * c)) & 0xff), e[c], 1)
                        << "texel " << tx << "," << ty << " channel " << c << std::hex << " got " << got;
            }
        // The stage is emptied before the texture is released, and the next format brings a new
        // one.
        dev->SetTexture(0, TextureHandle());
        dev->Release(tex);
    }
}

// Draws into a texture, copies it enlarged to the back buffer, then reads the texture itself.
TEST_F(GlDevice, RenderToTextureThenStretchRect)
{
    ASSERT_TRUE(dev);
    TextureHandle target;
    ASSERT_EQ(dev->CreateTexture(16, 16, 1, kUsageRenderTarget, kFormatA8R8G8B8, kPoolDefault, &target), kRenderOk);
    SurfaceHandle ts, bb;
    dev->GetSurfaceLevel(target, 0, &ts);
    dev->GetBackBuffer(&bb);
    ClearBlack();
    ASSERT_EQ(dev->SetRenderTarget(0, ts), kRenderOk);
    RenderViewport vp;
    dev->GetViewport(&vp);
    EXPECT_EQ(vp.width, 16u); // a new target brings a viewport covering it
    dev->Clear(0, nullptr, kClearTarget, 0xFFFF0000, 1.0f, 0);
    // Corners at 3.5 and 7.5 cover texels 4 to 7 both ways. The rest of the texture keeps the red
    // of the clear.
    DrawTl(kPrimTriangleStrip,
           {{3.5f, 3.5f, 0.5f, 1, 0xFF00FF00},
            {7.5f, 3.5f, 0.5f, 1, 0xFF00FF00},
            {3.5f, 7.5f, 0.5f, 1, 0xFF00FF00},
            {7.5f, 7.5f, 0.5f, 1, 0xFF00FF00}},
           2);
    // The back buffer becomes the render target again before it receives the copy.
    ASSERT_EQ(dev->SetRenderTarget(0, bb), kRenderOk);
    // 16 texels go onto 32 pixels, so texel (4, 4) starts at 20 + 8 = 28, 10 + 8 = 18. The green
    // square ends at (35, 25), which makes (36, 26) red. Pixels (20, 9) and (52, 10) lie just
    // outside the rectangle and stay black.
    RenderRect dst{20, 10, 52, 42};
    // Point filtering keeps the colours unmixed, so the checks can ask for exact values.
    ASSERT_EQ(dev->StretchRect(ts, nullptr, bb, &dst, kFilterPoint), kRenderOk);
    auto px = ReadBackBuffer();
    EXPECT_EQ(px[10 * kW + 20], 0xFFFF0000u);
    EXPECT_EQ(px[18 * kW + 28], 0xFF00FF00u); // texel (4, 4) doubled
    EXPECT_EQ(px[25 * kW + 35], 0xFF00FF00u);
    EXPECT_EQ(px[26 * kW + 36], 0xFFFF0000u);
    EXPECT_EQ(px[9 * kW + 20], 0xFF000000u);
    EXPECT_EQ(px[10 * kW + 52], 0xFF000000u);
    // The texture itself can be read back and sampled.
    auto tp = Read(ts);
    EXPECT_EQ(tp[4 * 16 + 4], 0xFF00FF00u);
    EXPECT_EQ(tp[0], 0xFFFF0000u);
    // The texture and the surface of its level are separate references, and each is released.
    dev->Release(ts);
    dev->Release(bb);
    dev->Release(target);
}

TEST_F(GlDevice, LocksRoundTripThroughTheGpu)
{
    ASSERT_TRUE(dev);
    SurfaceHandle rt, plain;
    ASSERT_EQ(dev->CreateRenderTarget(8, 8, kFormatX8R8G8B8, 0, true, &rt), kRenderOk);
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(8, 8, kFormatA8R8G8B8, kPoolDefault, &plain), kRenderOk);
    RenderRect r{2, 2, 6, 6};
    ASSERT_EQ(dev->ColorFill(rt, nullptr, 0xFF0000FF), kRenderOk);
    ASSERT_EQ(dev->ColorFill(rt, &r, 0xFFFFFF00), kRenderOk);
    auto px = Read(rt);
    // The top byte of an X8 format carries no colour, so it is masked out of the comparison.
    EXPECT_EQ(px[0] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(px[2 * 8 + 2] & 0xFFFFFF, 0xFFFF00u);
    // Written through a lock, copied on the GPU, read back through a lock.
    LockedRect lr;
    ASSERT_EQ(dev->LockRect(plain, nullptr, &lr, 0), kRenderOk);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Red grows with the column and blue with the row, so a flipped or transposed copy
            // would show. The largest value, 7 * 30 = 210, still fits in a byte.
            std::uint32_t v =
                0xFF000000u | static_cast<std::uint32_t>(x * 30) << 16 | static_cast<std::uint32_t>(y * 30);
            std::memcpy(static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &v, 4);
        }
    dev->UnlockRect(plain);
    // Null rectangles stand for the whole surfaces. Both are 8 x 8, so nothing is scaled and no
    // filter is needed.
    ASSERT_EQ(dev->StretchRect(plain, nullptr, rt, nullptr, kFilterNone), kRenderOk);
    px = Read(rt);
    // Column 5, row 3: red 5 * 30 = 150 and blue 3 * 30 = 90.
    EXPECT_EQ(px[3 * 8 + 5] & 0xFFFFFF, static_cast<std::uint32_t>(150 << 16 | 90));
    dev->Release(rt);
    dev->Release(plain);
}

TEST_F(GlDevice, VertexBuffersAndUserMemoryDrawTheSame)
{
    ASSERT_TRUE(dev);
    std::vector<TlVertex> v;
    // Six triangles side by side, starting at x = 4, 13, 22 and so on. Each has its own red, so a
    // missing or misplaced one changes the picture.
    for (int i = 0; i < 6; ++i) {
        float x = 4.0f + i * 9.0f;
        std::uint32_t c = 0xFF000000u | static_cast<std::uint32_t>(40 * i) << 16 | 0x80;
        v.push_back({x, 5, 0.5f, 1, c});
        v.push_back({x + 8, 5, 0.5f, 1, c});
        v.push_back({x, 40, 0.5f, 1, c});
    }
    ClearBlack();
    // This picture is the reference for the buffer draws. The call also sets the vertex format and
    // colour states they use.
    DrawTl(kPrimTriangleList, v, 6);
    auto up = ReadBackBuffer();

    VertexBufferHandle vb;
    ASSERT_EQ(dev->CreateVertexBuffer(static_cast<std::uint32_t>(v.size() * sizeof(TlVertex)), kUsageWriteOnly, 0x44,
                                      kPoolManaged, &vb),
              kRenderOk);
    void* p;
    // Offset 0 with size 0 locks the whole buffer, which the copy below fills to its end.
    ASSERT_EQ(dev->LockVertexBuffer(vb, 0, 0, &p, 0), kRenderOk);
    std::memcpy(p, v.data(), v.size() * sizeof(TlVertex));
    dev->UnlockVertexBuffer(vb);
    IndexBufferHandle ib;
    ASSERT_EQ(dev->CreateIndexBuffer(18 * 2, kUsageWriteOnly, kFormatIndex16, kPoolManaged, &ib), kRenderOk);
    ASSERT_EQ(dev->LockIndexBuffer(ib, 0, 0, &p, 0), kRenderOk);
    for (std::uint16_t i = 0; i < 18; ++i) static_cast<std::uint16_t*>(p)[i] = i;
    dev->UnlockIndexBuffer(ib);

    ClearBlack();
    dev->SetStreamSource(0, vb, 0, sizeof(TlVertex));
    // The first three triangles come straight from the buffer and the other three through the
    // index buffer, starting at index 9. Together they must give the same picture as the single
    // draw from user memory.
    ASSERT_EQ(dev->DrawPrimitive(kPrimTriangleList, 0, 3), kRenderOk);
    dev->SetIndices(ib);
    ASSERT_EQ(dev->DrawIndexedPrimitive(kPrimTriangleList, 0, 0, 18, 9, 3), kRenderOk);
    EXPECT_EQ(ReadBackBuffer(), up);

    // A dynamic buffer written with DISCARD keeps only the new vertices.
    VertexBufferHandle dyn;
    ASSERT_EQ(dev->CreateVertexBuffer(static_cast<std::uint32_t>(v.size() * sizeof(TlVertex)),
                                      kUsageDynamic | kUsageWriteOnly, 0x44, kPoolDefault, &dyn),
              kRenderOk);
    // Each pass writes nine vertices, three triangles, at the start of the buffer. Pass 1 takes
    // them from v + 9, so triangles 3 to 5 replace 0 to 2.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(dev->LockVertexBuffer(dyn, 0, 0, &p, kLockDiscard), kRenderOk);
        std::memcpy(p, v.data() + pass * 9, 9 * sizeof(TlVertex));
        dev->UnlockVertexBuffer(dyn);
        dev->SetStreamSource(0, dyn, 0, sizeof(TlVertex));
        ClearBlack();
        ASSERT_EQ(dev->DrawPrimitive(kPrimTriangleList, 0, 3), kRenderOk);
    }
    auto second = ReadBackBuffer();
    EXPECT_EQ(second[20 * kW + 5], 0xFF000000u); // first triangle of the first pass: gone
    EXPECT_EQ(second[20 * kW + 32], v[9].color); // first triangle of the second pass

    // Appends send only the bytes written; what the buffer held before them stays for the draw.
    const std::uint32_t half = 9 * sizeof(TlVertex);
    ASSERT_EQ(dev->LockVertexBuffer(dyn, 0, 0, &p, kLockDiscard), kRenderOk);
    std::memcpy(p, v.data(), half);
    // The second argument gives the number of bytes written since the lock.
    dev->UnlockVertexBuffer(dyn, half);
    // Both flags are given together here. The data written first must survive, or the draw of six
    // triangles below would miss its first three.
    ASSERT_EQ(dev->LockVertexBuffer(dyn, half, 0, &p, kLockDiscard | kLockNoOverwrite), kRenderOk);
    std::memcpy(p, v.data() + 9, half);
    dev->UnlockVertexBuffer(dyn, half);
    ClearBlack();
    ASSERT_EQ(dev->DrawPrimitive(kPrimTriangleList, 0, 6), kRenderOk);
    EXPECT_EQ(ReadBackBuffer(), up);
}

TEST_F(GlDevice, ProgramsOfTheGameDrawAndBadOnesFail)
{
    ASSERT_TRUE(dev);
    VertexProgramHandle vp;
    PixelProgramHandle pp;
    // The position is scaled by constant register 0, so the quad appears only if the value set
    // through SetVertexProgramConstantF() arrives.
    ASSERT_EQ(dev->CreateVertexProgram("void vs_main() { gl_Position = a_position * orvax_vs_c[0].x; "
                                       "v_color0 = a_color0; }",
                                       &vp),
              kRenderOk);
    ASSERT_EQ(dev->CreatePixelProgram("uniform vec4 tint; void ps_main() { orvax_color = v_color0 * tint; }", &pp),
              kRenderOk);
    PixelProgramHandle broken;
    // A program that doesn't compile is refused when it is created, and the error text says which
    // stage it was.
    EXPECT_EQ(dev->CreatePixelProgram("void ps_main() { orvax_color = nonsense; }", &broken), kErrInvalidCall);
    EXPECT_NE(dev->GetLastErrorText().find("pixel program"), std::string::npos);

    ClearBlack();
    dev->SetVertexProgram(vp);
    dev->SetPixelProgram(pp);
    // The shader reads only x of this register. At 1 the quad keeps its size.
    float scale[4] = {1, 0, 0, 0};
    dev->SetVertexProgramConstantF(0, scale, 1);
    float tint[4] = {1, 0.5f, 1, 1};
    dev->SetProgramConstant(pp, "tint", tint, 4);
    dev->SetProgramConstant(pp, "not_there", tint, 4); // ignored
    dev->SetFVF(kFvfXyz | kFvfDiffuse);
    ColorVertex quad[4] = {
        {-1, -1, 0.5f, 0xFFFFFFFF}, {-1, 1, 0.5f, 0xFFFFFFFF}, {1, -1, 0.5f, 0xFFFFFFFF}, {1, 1, 0.5f, 0xFFFFFFFF}};
    // The stages were compiled when they were checked at their creation; the first draw only links them.
    const std::size_t compiled = dev->shader_compiles();
    ASSERT_EQ(dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, quad, sizeof(ColorVertex)), kRenderOk);
    EXPECT_EQ(dev->shader_compiles(), compiled);
    std::uint32_t c = ReadBackBuffer()[10 * kW + 10];
    // White times the tint leaves red and blue full and halves green: 127.5, checked as 128 give
    // or take one.
    EXPECT_EQ(c & 0xFF00FF, 0xFF00FFu);
    EXPECT_NEAR(static_cast<int>((c >> 8) & 0xff), 128, 1);

    // A pair whose stages are each sound but do not link together (one uniform of two types) fails
    // each draw, and is built only once.
    VertexProgramHandle clash_vp;
    PixelProgramHandle unlinked;
    // Taken before both stages are made. The count must rise by exactly two, one for each new
    // stage, with nothing recompiled for the checking.
    const std::size_t before_clash = dev->shader_compiles();
    ASSERT_EQ(dev->CreateVertexProgram("uniform float clash; void vs_main() { gl_Position = a_position * clash; "
                                       "v_color0 = a_color0; }",
                                       &clash_vp),
              kRenderOk);
    ASSERT_EQ(dev->CreatePixelProgram("uniform vec4 clash; void ps_main() { orvax_color = clash; }", &unlinked),
              kRenderOk);
    EXPECT_EQ(dev->shader_compiles(), before_clash + 2) << "the generated stages of the checks are compiled once";
    dev->SetVertexProgram(clash_vp);
    dev->SetPixelProgram(unlinked);
    std::size_t builds = dev->program_builds();
    // All three draws fail, yet program_builds() rises by one: a failed link is remembered and not
    // tried again at each draw.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, quad, sizeof(ColorVertex)), kErrInvalidCall);
    EXPECT_EQ(dev->program_builds(), builds + 1);
    dev->SetVertexProgram(vp);
    dev->SetPixelProgram(pp);
    // The earlier pair still draws, so the failed one leaves no lasting error in the device.
    EXPECT_EQ(dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, quad, sizeof(ColorVertex)), kRenderOk);
    dev->Release(unlinked);
    dev->Release(clash_vp);
}

// Constants set one at a time between draws all stay in effect, and a second program made with the
// same pixel stage takes every constant set before it existed.
TEST_F(GlDevice, NamedConstantsReachEveryProgramOfTheirStage)
{
    ASSERT_TRUE(dev);
    // Two vertex programs share one pixel program, which makes two linked pairs. A constant
    // belongs to its stage and must reach both.
    VertexProgramHandle plain, scaled;
    PixelProgramHandle pp;
    ASSERT_EQ(dev->CreateVertexProgram("void vs_main() { gl_Position = a_position; v_color0 = a_color0; }", &plain),
              kRenderOk);
    ASSERT_EQ(dev->CreateVertexProgram("uniform float scale; void vs_main() { gl_Position = a_position * scale; "
                                       "v_color0 = a_color0; }",
                                       &scaled),
              kRenderOk);
    ASSERT_EQ(dev->CreatePixelProgram("uniform vec4 tint; uniform vec4 add; uniform vec4 unused_here; "
                                      "void ps_main() { orvax_color = v_color0 * tint + add; }",
                                      &pp),
              kRenderOk);
    dev->SetFVF(kFvfXyz | kFvfDiffuse);
    ColorVertex quad[4] = {
        {-1, -1, 0.5f, 0xFFFFFFFF}, {-1, 1, 0.5f, 0xFFFFFFFF}, {1, -1, 0.5f, 0xFFFFFFFF}, {1, 1, 0.5f, 0xFFFFFFFF}};
    // Clears, draws with the given vertex program and the shared pixel program, and returns the
    // colour of one pixel without alpha.
    auto draw = [&](VertexProgramHandle vp) {
        ClearBlack();
        dev->SetVertexProgram(vp);
        dev->SetPixelProgram(pp);
        EXPECT_EQ(dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, quad, sizeof(ColorVertex)), kRenderOk);
        return ReadBackBuffer()[10 * kW + 10] & 0xFFFFFF;
    };
    const float red[4] = {1, 0, 0, 1}, none[4] = {0, 0, 0, 0}, blue[4] = {0, 0, 1, 0}, one = 1;
    dev->SetProgramConstant(pp, "tint", red, 4);
    dev->SetProgramConstant(pp, "add", none, 4);
    dev->SetProgramConstant(pp, "unused_here", none, 4);
    // White vertices times a red tint plus nothing.
    EXPECT_EQ(draw(plain), 0xFF0000u);
    dev->SetProgramConstant(pp, "add", blue, 4); // only this one changes
    // Red and blue together: tint must still hold the value it had before add was changed.
    EXPECT_EQ(draw(plain), 0xFF00FFu);
    // Set before this pair is first drawn. With scale left at GL's initial 0 the quad would shrink
    // to nothing.
    dev->SetProgramConstant(scaled, "scale", &one, 1);
    EXPECT_EQ(draw(scaled), 0xFF00FFu) << "a new pairing takes the constants set before it";
    // With tint at zero only the blue of add remains. The scaled pair is drawn first, so the plain
    // pair must still take up a change that was made while it wasn't in use.
    dev->SetProgramConstant(pp, "tint", none, 4);
    EXPECT_EQ(draw(scaled), 0x0000FFu);
    EXPECT_EQ(draw(plain), 0x0000FFu) << "the first pairing catches up too";
    dev->SetVertexProgram(VertexProgramHandle());
    dev->SetPixelProgram(PixelProgramHandle());
    dev->Release(pp);
    dev->Release(scaled);
    dev->Release(plain);
}

TEST_F(GlDevice, ResetBlanksDefaultPoolTexturesAndDrawsOn)
{
    ASSERT_TRUE(dev);
    // One texture from the default pool and one from the managed pool, both filled before the
    // loss, so the reset can be seen to treat them differently.
    TextureHandle target, managed;
    ASSERT_EQ(dev->CreateTexture(8, 8, 1, kUsageRenderTarget, kFormatA8R8G8B8, kPoolDefault, &target), kRenderOk);
    ASSERT_EQ(dev->CreateTexture(8, 8, 1, 0, kFormatA8R8G8B8, kPoolManaged, &managed), kRenderOk);
    SurfaceHandle ts, ms;
    dev->GetSurfaceLevel(target, 0, &ts);
    dev->GetSurfaceLevel(managed, 0, &ms);
    dev->ColorFill(ts, nullptr, 0xFFFF0000);
    LockedRect lr;
    ASSERT_EQ(dev->LockRect(ms, nullptr, &lr, 0), kRenderOk);
    std::memset(lr.bits, 0x7F, 8 * 8 * 4);
    dev->UnlockRect(ms);

    dev->SimulateDeviceLoss();
    // Present() reports the loss. The device is restored and then reset before anything is drawn
    // again.
    EXPECT_EQ(dev->Present(), kErrDeviceLost);
    dev->SimulateDeviceRestore();
    // Starts from the current parameters, so only the size changes.
    PresentParams pp = dev->GetPresentParams();
    pp.back_buffer_width = 32;
    pp.back_buffer_height = 24;
    ASSERT_EQ(dev->Reset(pp), kRenderOk);
    // The surface handles taken before the reset still work. The default pool's pixels are now
    // zero, while the managed texture keeps the 0x7F bytes written through the lock.
    EXPECT_EQ(Read(ts)[0], 0u);
    EXPECT_EQ(Read(ms)[0], 0x7F7F7F7Fu);
    dev->SetRenderState(kRsLighting, 0);
    dev->SetRenderState(kRsZEnable, 0);
    dev->Clear(0, nullptr, kClearTarget, 0xFF00FF00, 1.0f, 0);
    SurfaceHandle bb;
    dev->GetBackBuffer(&bb);
    SurfaceDesc desc;
    dev->GetSurfaceDesc(bb, &desc);
    EXPECT_EQ(desc.width, 32u);
    // The last pixel of the 32 x 24 buffer, so the clear must have reached the new size's far
    // corner.
    EXPECT_EQ(Read(bb)[23 * 32 + 31], 0xFF00FF00u);
    EXPECT_EQ(dev->Present(), kRenderOk);
    dev->Release(bb);
    dev->Release(ts);
    dev->Release(ms);
}

TEST_F(GlDevice, MultisampledBackBufferResolvesOnRead)
{
    // The fourth value is 4 here and 0 in the fixture's device. Read() uses the fixture's dev, so
    // this buffer is locked and read by hand.
    auto ms = Make(PresentParams{kW, kH, kFormatX8R8G8B8, 4, true, true, kFormatD24S8});
    ASSERT_TRUE(ms);
    ASSERT_EQ(ms->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF204060, 1.0f, 0), kRenderOk);
    SurfaceHandle bb;
    ms->GetBackBuffer(&bb);
    LockedRect lr;
    ASSERT_EQ(ms->LockRect(bb, nullptr, &lr, kLockReadOnly), kRenderOk);
    std::uint32_t v;
    // Reads pixel (5, 5) and then ignores the top byte, which an X8 format doesn't use.
    std::memcpy(&v, static_cast<std::uint8_t*>(lr.bits) + 5 * lr.pitch + 5 * 4, 4);
    EXPECT_EQ(v & 0xFFFFFF, 0x204060u);
    ms->UnlockRect(bb);
    EXPECT_EQ(ms->LockRect(bb, nullptr, &lr, 0), kErrInvalidCall); // never written through a lock
    ms->Release(bb);
    EXPECT_EQ(ms->Present(), kRenderOk);
}

namespace {

// A frame as the game mixes them: a vertex-coloured fan, then a textured strip blended over it with
// the alpha test on. Drawn by both devices.
void draw_reference_scene(RenderDevice& dev)
{
    // The scene sets its own starting states because the recording device doesn't go through
    // Make().
    dev.SetRenderState(kRsLighting, 0);
    dev.SetRenderState(kRsCullMode, kCullNone);
    dev.SetRenderState(kRsZEnable, 0);
    dev.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF102040, 1.0f, 0);
    dev.BeginScene();
    dev.SetFVF(kFvfXyzRhw | kFvfDiffuse);
    dev.SetTextureStageState(0, kTssColorOp, kTopSelectArg2);
    dev.SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    dev.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg2);
    dev.SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
    // The first vertex is shared by both triangles of the fan: 0-1-2 and 0-2-3.
    TlVertex fan[4] = {{32, 2, 0.5f, 1, 0xFFFF0000},
                       {60, 24, 0.5f, 1, 0xFF00FF00},
                       {32, 46, 0.5f, 1, 0xFF0000FF},
                       {4, 24, 0.5f, 1, 0xFFFFFF00}};
    dev.DrawPrimitiveUP(kPrimTriangleFan, 2, fan, sizeof(TlVertex));
    TextureHandle tex;
    dev.CreateTexture(8, 8, 1, 0, kFormatA8R8G8B8, kPoolManaged, &tex);
    SurfaceHandle level;
    dev.GetSurfaceLevel(tex, 0, &level);
    LockedRect lr;
    if (dev.LockRect(level, nullptr, &lr, 0) == kRenderOk) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Faint texels still pass the alpha test. Alpha 0x20 times the vertices' 0xC0 is
                // 32 * 192 / 255, about 24, above the reference of 0x10.
                std::uint32_t v = ((x + y) & 1) ? 0xFFFFFFFFu : 0x20FFFFFFu; // checker of opaque and faint
                std::memcpy(static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &v, 4);
            }
        dev.UnlockRect(level);
    }
    dev.Release(level);
    dev.SetTexture(0, tex);
    // The second argument is still the diffuse colour set for the fan, so texture and vertex
    // colour are multiplied.
    dev.SetTextureStageState(0, kTssColorOp, kTopModulate);
    dev.SetTextureStageState(0, kTssColorArg1, kTaTexture);
    dev.SetTextureStageState(0, kTssAlphaOp, kTopModulate);
    dev.SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    dev.SetRenderState(kRsAlphaBlendEnable, 1);
    dev.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    dev.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
    dev.SetRenderState(kRsAlphaTestEnable, 1);
    dev.SetRenderState(kRsAlphaFunc, kCmpGreater);
    dev.SetRenderState(kRsAlphaRef, 0x10);
    dev.SetSamplerState(0, kSampMagFilter, kFilterLinear);
    dev.SetSamplerState(0, kSampMinFilter, kFilterLinear);
    dev.SetFVF(kFvfXyzRhw | kFvfDiffuse | kFvfTex1);
    TlTexVertex q[4] = {{8, 8, 0.5f, 1, 0xC0FFFFFF, 0, 0},
                        {40, 12, 0.5f, 1, 0xC0FF8080, 2, 0},
                        {12, 40, 0.5f, 1, 0xC08080FF, 0, 2},
                        {44, 44, 0.5f, 1, 0xC080FF80, 2, 2}};
    dev.DrawPrimitiveUP(kPrimTriangleStrip, 2, q, sizeof(TlTexVertex));
    dev.EndScene();
    // Unbound first, so the release that follows drops the last reference. The recording test
    // expects that release as the final log entry, with a count of 0.
    dev.SetTexture(0, TextureHandle());
    dev.Release(tex);
}

} // namespace

// Compares the drawn scene with a stored picture. The comparison runs while the surface is still
// locked, since the pixels may be read only until the unlock.
TEST_F(GlDevice, ReferenceScene)
{
    ASSERT_TRUE(dev);
    draw_reference_scene(*dev);
    SurfaceHandle bb;
    dev->GetBackBuffer(&bb);
    LockedRect lr;
    ASSERT_EQ(dev->LockRect(bb, nullptr, &lr, kLockReadOnly), kRenderOk);
    ReferenceResult r =
        compare_test_reference("platform", "render_scene", static_cast<std::uint8_t*>(lr.bits), kW, kH, 2, 4);
    dev->UnlockRect(bb);
    dev->Release(bb);
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(dev->Present(), kRenderOk);
}

// Runs the same scene against the device that logs its calls, then checks the log's contents and
// order.
TEST(RecordingDevice, LogsTheReferenceScene)
{
    RecordingDevice rec(PresentParams{kW, kH, kFormatA8R8G8B8, 0, true, true, kFormatD24S8});
    // Drops what was logged while the device was made, so the log holds the scene alone.
    rec.ClearLog();
    draw_reference_scene(rec);
    for (const auto& line : rec.log()) EXPECT_EQ(line.find(" -> "), std::string::npos) << line; // no call failed
    // 6 is the fan and 5 the strip. The strides are the sizes of TlVertex and TlTexVertex.
    EXPECT_EQ(rec.LogLines("Draw"),
              (std::vector<std::string>{"DrawPrimitiveUP(6, 2, stride 20)", "DrawPrimitiveUP(5, 2, stride 28)"}));
    auto lines = rec.log();
    // Position of the first matching entry, or the log's length when there is none. A missing
    // setup call therefore fails the "less than" checks, and the draws they are compared with were
    // confirmed just above.
    auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
    auto created = rec.LogLines("CreateTexture(8, 8");
    ASSERT_EQ(created.size(), 1u);
    // The handle's text starts at the last '#' of the creation entry. Cutting it out here avoids
    // fixing a handle number in the test.
    std::string tex = created[0].substr(created[0].rfind('#'));
    EXPECT_LT(at("SetTexture(0, " + tex + ")"), at("DrawPrimitiveUP(5, 2, stride 28)"));
    EXPECT_LT(at("SetRenderState(27, 1)"), at("DrawPrimitiveUP(5, 2, stride 28)"));
    EXPECT_LT(at("BeginScene()"), at("DrawPrimitiveUP(6, 2, stride 20)"));
    EXPECT_EQ(lines.back(), "Release(" + tex + ") = 0");
    // The clear reached the recording device's own back-buffer pixels.
    SurfaceHandle bb;
    rec.GetBackBuffer(&bb);
    LockedRect lr;
    ASSERT_EQ(rec.LockRect(bb, nullptr, &lr, kLockReadOnly), kRenderOk);
    // The first pixel is the top left corner, which neither the fan nor the strip covers.
    std::uint32_t v;
    std::memcpy(&v, lr.bits, 4);
    EXPECT_EQ(v, 0xFF102040u);
    rec.UnlockRect(bb);
}

// Draws one colour over another with each blend factor, first on the source side and then on the
// destination side, and compares the pixel with the factor worked out in plain arithmetic.
TEST_F(GlDevice, BlendFactorsFollowTheTable)
{
    ASSERT_TRUE(dev);
    // Source and destination alpha differ, 0x90 and 0x60, and so do the colour channels, so mixing
    // up two factors gives a different result.
    const std::uint32_t dst = 0x60A04020, src = 0x90306080;
    auto ch = [](std::uint32_t c, int i) { return ((c >> (8 * i)) & 0xff) / 255.0; };
    // Factor of a channel i (0 blue .. 3 alpha) for blend code f.
    auto factor = [&](std::uint32_t f, int i) -> double {
        double sa = ch(src, 3), da = ch(dst, 3);
        switch (f) {
        case kBlendZero:
            return 0;
        case kBlendOne:
            return 1;
        case kBlendSrcColor:
            return ch(src, i);
        case kBlendInvSrcColor:
            return 1 - ch(src, i);
        case kBlendSrcAlpha:
            return sa;
        case kBlendInvSrcAlpha:
            return 1 - sa;
        case kBlendDestAlpha:
            return da;
        case kBlendInvDestAlpha:
            return 1 - da;
        case kBlendDestColor:
            return ch(dst, i);
        case kBlendInvDestColor:
            return 1 - ch(dst, i);
        default:
            // For colour this is the smaller of source alpha, 0.565, and one minus destination
            // alpha, 0.624, so 0.565 here. For alpha the factor is 1.
            return i == 3 ? 1 : std::min(sa, 1 - da); // source alpha, saturated
        }
    };
    dev->SetRenderState(kRsAlphaBlendEnable, 1);
    // Walks the blend codes as consecutive numbers from first to last, so a code without its own
    // case would get the saturated rule.
    for (std::uint32_t f = kBlendZero; f <= kBlendSrcAlphaSat; ++f) {
        for (int as_dest = 0; as_dest < 2; ++as_dest) {
            SCOPED_TRACE(testing::Message() << "factor " << f << (as_dest ? " as destination" : " as source"));
            // Needed in each round, because the previous draw changed the pixels that are blended
            // against.
            dev->Clear(0, nullptr, kClearTarget, dst, 1.0f, 0);
            // The opposite factor is zero, which leaves one product to check: source times factor,
            // or destination times factor.
            dev->SetRenderState(kRsSrcBlend, as_dest ? kBlendZero : f);
            dev->SetRenderState(kRsDestBlend, as_dest ? f : kBlendZero);
            DrawTl(kPrimTriangleStrip,
                   {{-0.5f, -0.5f, 0.5f, 1, src},
                    {8, -0.5f, 0.5f, 1, src},
                    {-0.5f, 8, 0.5f, 1, src},
                    {8, 8, 0.5f, 1, src}},
                   2);
            std::uint32_t got = ReadBackBuffer()[3 * kW + 3];
            for (int i = 0; i < 4; ++i) {
                // With source alpha as the source factor, red is 48 * 144 / 255 = 27.1.
                double want = as_dest ? ch(dst, i) * factor(f, i) : ch(src, i) * factor(f, i);
                EXPECT_NEAR(ch(got, i) * 255, want * 255, 1.01) << "channel " << i;
            }
        }
    }
}

TEST_F(GlDevice, DepthCompareFunctionsFollowTheTable)
{
    ASSERT_TRUE(dev);
    dev->SetRenderState(kRsZEnable, 1);
    // Without depth writes the three quads compare with the cleared 0.5 and don't change it for
    // the next function.
    dev->SetRenderState(kRsZWriteEnable, 0);
    // These values are exact in binary, so the equal case doesn't hang on rounding.
    const float depths[3] = {0.25f, 0.5f, 0.75f};
    // Which of the three quads (nearer, equal, farther than the cleared 0.5) each function passes.
    const char* expect[9] = {"", "...", "#..", ".#.", "##.", "..#", "#.#", ".##", "###"};
    // The function's code is also the index into expect. The codes start at 1, so the empty string
    // in slot 0 is a filler.
    for (std::uint32_t f = kCmpNever; f <= kCmpAlways; ++f) {
        dev->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 0.5f, 0);
        dev->SetRenderState(kRsZFunc, f);
        std::string seen;
        for (int q = 0; q < 3; ++q) {
            // The quads start at x = 4, 24 and 44. They are read at x = 8, 28 and 48, in the same
            // order as the marks in expect.
            float x = 4.0f + q * 20.0f, z = depths[q];
            DrawTl(kPrimTriangleStrip,
                   {{x, 4, z, 1, 0xFFFFFFFF},
                    {x + 10, 4, z, 1, 0xFFFFFFFF},
                    {x, 14, z, 1, 0xFFFFFFFF},
                    {x + 10, 14, z, 1, 0xFFFFFFFF}},
                   2);
        }
        auto px = ReadBackBuffer();
        for (int q = 0; q < 3; ++q) seen += px[8 * kW + 8 + q * 20] == 0xFFFFFFFFu ? '#' : '.';
        EXPECT_EQ(seen, expect[f]) << "function " << f;
    }
}

namespace {

// Fills one surface with a colour. The assertion requires a void function, and its failure doesn't
// stop the calling test.
void fill_level(RenderDevice& dev, SurfaceHandle s, std::uint32_t color)
{
    ASSERT_EQ(dev.ColorFill(s, nullptr, color), kRenderOk);
}

} // namespace

TEST_F(GlDevice, MipCubeAndVolumeTexturesAreSampledFromTheRightPlace)
{
    ASSERT_TRUE(dev);
    dev->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    dev->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    dev->SetSamplerState(0, kSampMinFilter, kFilterPoint);
    dev->SetSamplerState(0, kSampMagFilter, kFilterPoint);
    // Point filtering between levels picks one mip level and doesn't mix two, so the exact colour
    // can be expected.
    dev->SetSamplerState(0, kSampMipFilter, kFilterPoint);

    // Mip levels: a 16x16 texture drawn on 4x4 pixels reads level 2.
    TextureHandle mip;
    // A level count of 0 asks for the full chain: 16, 8, 4, 2 and 1, five levels.
    ASSERT_EQ(dev->CreateTexture(16, 16, 0, 0, kFormatA8R8G8B8, kPoolManaged, &mip), kRenderOk);
    ASSERT_EQ(dev->GetLevelCount(mip), 5u);
    const std::uint32_t level_colors[5] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};
    for (std::uint32_t l = 0; l < 5; ++l) {
        SurfaceHandle s;
        dev->GetSurfaceLevel(mip, l, &s);
        fill_level(*dev, s, level_colors[l]);
        dev->Release(s);
    }
    ClearBlack();
    dev->SetTexture(0, mip);
    dev->SetFVF(kFvfXyzRhw | kFvfDiffuse | kFvfTex1);
    // Covers pixels 2 to 5 both ways. 16 texels over 4 pixels is 4 texels per pixel, and log2 of 4
    // is level 2.
    TlTexVertex small[4] = {{1.5f, 1.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                            {5.5f, 1.5f, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                            {1.5f, 5.5f, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                            {5.5f, 5.5f, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
    ASSERT_EQ(dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, small, sizeof(TlTexVertex)), kRenderOk);
    EXPECT_EQ(ReadBackBuffer()[3 * kW + 3], level_colors[2]);

    // Cube faces in the order +X, -X, +Y, -Y, +Z, -Z, picked by the direction of three coordinates.
    struct CubeVertex {
        // Like TlTexVertex but with three texture coordinates, so the format must state size 3 for
        // set 0. The volume draw at the end uses the same layout.
        float x, y, z, rhw;
        std::uint32_t color;
        float u, v, w;
    };
    TextureHandle cube;
    ASSERT_EQ(dev->CreateCubeTexture(4, 1, 0, kFormatX8R8G8B8, kPoolManaged, &cube), kRenderOk);
    const std::uint32_t face_colors[6] = {0xFF110000, 0xFF220000, 0xFF003300, 0xFF004400, 0xFF000055, 0xFF000066};
    for (std::uint32_t f = 0; f < 6; ++f) {
        SurfaceHandle s;
        ASSERT_EQ(dev->GetCubeMapSurface(cube, f, 0, &s), kRenderOk);
        fill_level(*dev, s, face_colors[f]);
        dev->Release(s);
    }
    dev->SetTexture(0, cube);
    dev->SetFVF(kFvfXyzRhw | kFvfDiffuse | kFvfTex1 | fvf_texcoord_size(0, 3));
    // The longest component picks the face. The two components of 0.1 keep the direction off the
    // face's centre and well away from its edges.
    const float dirs[6][3] = {{1, 0.1f, 0.1f},  {-1, 0.1f, 0.1f}, {0.1f, 1, 0.1f},
                              {0.1f, -1, 0.1f}, {0.1f, 0.1f, 1},  {0.1f, 0.1f, -1}};
    for (int f = 0; f < 6; ++f) {
        ClearBlack();
        CubeVertex q[4];
        float xy[4][2] = {{1.5f, 1.5f}, {5.5f, 1.5f}, {1.5f, 5.5f}, {5.5f, 5.5f}};
        // All four corners carry the same direction, so the whole quad reads a single spot on one
        // face.
        for (int i = 0; i < 4; ++i)
            q[i] = {xy[i][0], xy[i][1], 0.5f, 1, 0xFFFFFFFF, dirs[f][0], dirs[f][1], dirs[f][2]};
        ASSERT_EQ(dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, q, sizeof(CubeVertex)), kRenderOk);
        EXPECT_EQ(ReadBackBuffer()[3 * kW + 3], face_colors[f]) << "face " << f;
    }

    // Volume slices: w = 0.6 of four slices reads slice 2.
    TextureHandle volume;
    ASSERT_EQ(dev->CreateVolumeTexture(2, 2, 4, 1, 0, kFormatA8R8G8B8, kPoolManaged, &volume), kRenderOk);
    LockedBox box;
    ASSERT_EQ(dev->LockBox(volume, 0, nullptr, &box, 0), kRenderOk);
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                // Slice z gets green 0x40 * z: 0, 0x40, 0x80 and 0xC0.
                std::uint32_t c = 0xFF000000u | static_cast<std::uint32_t>(0x40 * z) << 8;
                // A volume has two strides, one between slices and one between rows, and both come
                // from the lock.
                std::memcpy(static_cast<std::uint8_t*>(box.bits) + z * box.slice_pitch + y * box.row_pitch + x * 4, &c,
                            4);
            }
    ASSERT_EQ(dev->UnlockBox(volume, 0), kRenderOk);
    dev->SetTexture(0, volume);
    ClearBlack();
    // The vertex format from the cube draws is still set. 0.6 * 4 = 2.4 falls in slice 2, hence
    // green 0x80.
    CubeVertex q[4] = {{1.5f, 1.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0.6f},
                       {5.5f, 1.5f, 0.5f, 1, 0xFFFFFFFF, 1, 0, 0.6f},
                       {1.5f, 5.5f, 0.5f, 1, 0xFFFFFFFF, 0, 1, 0.6f},
                       {5.5f, 5.5f, 0.5f, 1, 0xFFFFFFFF, 1, 1, 0.6f}};
    ASSERT_EQ(dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, q, sizeof(CubeVertex)), kRenderOk);
    EXPECT_EQ(ReadBackBuffer()[3 * kW + 3], 0xFF008000u);
    dev->SetTexture(0, TextureHandle());
    dev->Release(mip);
    dev->Release(cube);
    dev->Release(volume);
}

TEST_F(GlDevice, NoOverwriteLocksAppendToADynamicBuffer)
{
    ASSERT_TRUE(dev);
    // As the text batches do: discard, draw, then append behind what was drawn and draw that.
    VertexBufferHandle vb;
    // Room for six vertices, exactly the two triangles written below.
    ASSERT_EQ(dev->CreateVertexBuffer(6 * sizeof(TlVertex), kUsageDynamic | kUsageWriteOnly, 0x44, kPoolDefault, &vb),
              kRenderOk);
    TlVertex a[3] = {{2, 2, 0.5f, 1, 0xFFFF0000}, {20, 2, 0.5f, 1, 0xFFFF0000}, {2, 20, 0.5f, 1, 0xFFFF0000}};
    TlVertex b[3] = {{30, 2, 0.5f, 1, 0xFF00FF00}, {48, 2, 0.5f, 1, 0xFF00FF00}, {30, 20, 0.5f, 1, 0xFF00FF00}};
    ClearBlack();
    // Set by hand because this test doesn't go through DrawTl(), which would otherwise set the
    // format and the colour stage.
    dev->SetFVF(0x44);
    dev->SetTextureStageState(0, kTssColorOp, kTopSelectArg2);
    dev->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    dev->SetStreamSource(0, vb, 0, sizeof(TlVertex));
    void* p;
    ASSERT_EQ(dev->LockVertexBuffer(vb, 0, sizeof a, &p, kLockDiscard), kRenderOk);
    std::memcpy(p, a, sizeof a);
    dev->UnlockVertexBuffer(vb);
    ASSERT_EQ(dev->DrawPrimitive(kPrimTriangleList, 0, 1), kRenderOk);
    // Begins right behind the first triangle, 3 * 20 = 60 bytes in, so the vertices of the draw
    // already issued are left alone.
    ASSERT_EQ(dev->LockVertexBuffer(vb, sizeof a, sizeof b, &p, kLockNoOverwrite), kRenderOk);
    std::memcpy(p, b, sizeof b);
    dev->UnlockVertexBuffer(vb);
    // Starts at vertex 3, the first of the appended ones.
    ASSERT_EQ(dev->DrawPrimitive(kPrimTriangleList, 3, 1), kRenderOk);
    auto px = ReadBackBuffer();
    // Both triangles must be visible: the second write must neither disturb the first draw nor be
    // missed by the second.
    EXPECT_EQ(px[5 * kW + 5], 0xFFFF0000u);
    EXPECT_EQ(px[5 * kW + 33], 0xFF00FF00u);
}

// Checks the running count of pixels that draws write, including what depth rejects and what falls
// outside the screen.
TEST_F(GlDevice, CoveredPixelsCountWhatEachDrawWrites)
{
    ASSERT_TRUE(dev);
    dev->SetRenderState(kRsZEnable, 1);
    dev->SetRenderState(kRsZFunc, kCmpLessEqual);
    ClearBlack();
    // Corners half a pixel up and left make the quad cover whole pixels, so the expected counts
    // are exact.
    const auto rect = [](float x0, float y0, float x1, float y1, float z) {
        return std::vector<TlVertex>{{x0, y0, z, 1.0f, 0xFFFFFFFFu},
                                     {x1, y0, z, 1.0f, 0xFFFFFFFFu},
                                     {x0, y1, z, 1.0f, 0xFFFFFFFFu},
                                     {x1, y1, z, 1.0f, 0xFFFFFFFFu}};
    };
    // Not counted before it is asked for.
    DrawTl(kPrimTriangleStrip, rect(-0.5f, -0.5f, kW - 0.5f, kH - 0.5f, 0.9f), 2);
    EXPECT_EQ(dev->CoveredPixels(), 0u);
    dev->CountCoveredPixels(true);
    struct Case {
        const char* what;
        std::vector<TlVertex> quad;
        std::uint64_t pixels;
    };
    // The order matters, as each quad meets the depths left by those before it. They add 768
    // pixels, then 2304 because the nearer quarter hides the rest, then all 3072, then none.
    const Case cases[] = {
        {"a quarter of the screen in front", rect(-0.5f, -0.5f, kW / 2 - 0.5f, kH / 2 - 0.5f, 0.5f), kW * kH / 4},
        {"the whole screen behind that quarter", rect(-0.5f, -0.5f, kW - 0.5f, kH - 0.5f, 0.7f), kW * kH * 3 / 4},
        {"the whole screen in front, drawn over", rect(-0.5f, -0.5f, kW - 0.5f, kH - 0.5f, 0.1f), kW * kH},
        {"a quad off the screen", rect(kW + 10.0f, 0.0f, kW + 20.0f, 10.0f, 0.0f), 0},
    };
    std::uint64_t total = 0;
    for (const Case& c : cases) {
        DrawTl(kPrimTriangleStrip, c.quad, 2);
        total += c.pixels;
        // The count adds up over draws and a pixel drawn twice counts twice: 768, 3072, 6144 and
        // 6144 again.
        EXPECT_EQ(dev->CoveredPixels(), total) << c.what;
    }
    dev->CountCoveredPixels(false);
    // This quad is nearer than everything drawn so far, so it would add 3072 if counting were
    // still on. The total reached before is kept.
    DrawTl(kPrimTriangleStrip, rect(-0.5f, -0.5f, kW - 0.5f, kH - 0.5f, 0.0f), 2);
    EXPECT_EQ(dev->CoveredPixels(), total) << "counting stopped";
}
