// Buffers and draw calls, lines, queued quads, render to texture and assembled pixel shaders on the
// OpenGL render device, headless.
#include "gfx_test_device.h"

#include "platform/image/pixel_format.h"
#include "platform/render/render_device_factory.h"
#include "support/reference_image.h"

#include <cstring>

namespace {

constexpr int kW = 320, kH = 240;

class GlDraw : public GfxDeviceTest {
  protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        render_device_factory = platform_create_render_device;
    }

    // A device whose world, view and projection map x and y in pixels (y down) and z in 0..1.
    GfxDevice& screen_device()
    {
        GfxDevice& d = make(kW, kH);
        EXPECT_NE(d.render(), nullptr);
        Matrix pm;
        pm.m[0][0] = 2.0f / kW;
        pm.m[1][1] = -2.0f / kH;
        pm.m[3][0] = -1.0f;
        pm.m[3][1] = 1.0f;
        d.SetPM(pm);
        d.LoadIdentityWVM();
        d.LoadIdentityMWM();
        d.SetState(0, 0);         // no depth test
        d.SetState(5, kCullNone); // culling
        d.SetState(7, 0);         // alpha blending
        d.SetState(12, 0);        // lighting
        return d;
    }

    // A texture of w x h whose texel (x, y) is white or grey in squares of `cell` texels.
    int checker(int w, int h, int cell)
    {
        int id = device->CreateTexture(w, h, nullptr, kFormatA8R8G8B8, kTexKeepFormat | kTexOneLevel);
        int format, pitch;
        auto* p = static_cast<std::uint8_t*>(device->LockTexture(id, &format, &pitch));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint32_t v = ((x / cell + y / cell) & 1) ? 0xff808080u : 0xffffffffu;
                std::memcpy(p + y * pitch + x * 4, &v, 4);
            }
        device->UnlockTexture(id);
        return id;
    }

    std::vector<std::uint8_t> back_buffer()
    {
        RenderDevice& r = *device->render();
        SurfaceHandle bb;
        r.GetBackBuffer(&bb);
        SurfaceDesc desc;
        r.GetSurfaceDesc(bb, &desc);
        std::vector<std::uint8_t> out(std::size_t(desc.width) * desc.height * 4);
        LockedRect lr;
        EXPECT_EQ(r.LockRect(bb, nullptr, &lr, kLockReadOnly), kRenderOk);
        for (std::uint32_t y = 0; y < desc.height; ++y)
            std::memcpy(&out[std::size_t(y) * desc.width * 4], static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch,
                        std::size_t(desc.width) * 4);
        r.UnlockRect(bb);
        r.Release(bb);
        return out;
    }

    std::uint32_t pixel(const std::vector<std::uint8_t>& bgra, int x, int y)
    {
        std::uint32_t v;
        std::memcpy(&v, &bgra[(std::size_t(y) * kW + std::size_t(x)) * 4], 4);
        return v & 0xffffffu;
    }
};

// The four corners (top left, top right, bottom left, bottom right) of a quad as vertices of a
// type: position (pixels; rhw 1 for the pre-transformed types), normal (0, 0, -1), colour, texture
// coordinates 0..1 in every set.
std::vector<std::uint8_t> quad_vertices(int type, float x0, float y0, float x1, float y1, std::uint32_t colour)
{
    std::uint32_t fvf = gfx_vertex_type_fvf(type);
    int stride = gfx_vertex_type_stride(type);
    std::vector<std::uint8_t> out(std::size_t(stride) * 4);
    const float corner[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x0, y1, 0, 1}, {x1, y1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        std::uint8_t* p = &out[std::size_t(stride) * i];
        auto put = [&](float f) {
            std::memcpy(p, &f, 4);
            p += 4;
        };
        put(corner[i][0]);
        put(corner[i][1]);
        put(0.5f);
        if ((fvf & kFvfPositionMask) == kFvfXyzRhw) put(1.0f);
        if (fvf & kFvfNormal) put(0), put(0), put(-1);
        if (fvf & kFvfDiffuse) {
            std::memcpy(p, &colour, 4);
            p += 4;
        }
        int sets = int((fvf & kFvfTexCountMask) >> kFvfTexCountShift);
        for (int s = 0; s < sets; ++s) {
            int code = int(fvf >> (16 + 2 * s) & 3);
            int floats = code == 0 ? 2 : code == 1 ? 3 : code == 2 ? 4 : 1;
            put(corner[i][2]);
            if (floats > 1) put(corner[i][3]);
            for (int k = 2; k < floats; ++k) put(k == 3 ? 1.0f : 0.0f);
        }
    }
    return out;
}

TEST_F(GlDraw, TheNineVertexTypesLinesAndQueuedQuads)
{
    GfxDevice& d = screen_device();
    std::uint32_t grey = 0xff202830;
    d.SetClearValue(1, &grey);
    d.Clear(kClearTarget | kClearZBuffer);
    int tex = checker(16, 16, 4);
    const std::uint16_t strip_indices[6] = {0, 1, 2, 2, 1, 3};
    int ib = d.CreateIndexBuffer(6);
    std::memcpy(d.LockIndexBuffer(ib, 0, 6), strip_indices, sizeof strip_indices);
    d.UnlockIndexBuffer(ib);
    const std::uint32_t colours[9] = {0xffe04040, 0xff40e040, 0xff4040e0, 0xffffffff, 0xffffffff,
                                      0xffe0e040, 0xff40e0e0, 0xffe040e0, 0xffffffff};

    d.BeginScene();
    for (int type = 0; type < 9; ++type) {
        float x0 = 10.0f + float(type % 3) * 100.0f, y0 = 10.0f + float(type / 3) * 70.0f;
        std::vector<std::uint8_t> v = quad_vertices(type, x0, y0, x0 + 90.0f, y0 + 60.0f, colours[type]);
        bool textured = (gfx_vertex_type_fvf(type) & kFvfTexCountMask) != 0;
        if (textured) {
            d.SetTexture(tex, 0);
            d.SetTextureStageState(0, kTssColorArg1, kTaTexture);
            d.SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
        } else {
            d.SetTexture(-1, 0);
            d.SetTextureStageState(0, kTssColorOp, kTopSelectArg2);
            d.SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
        }
        // Each type through another of the draw paths.
        switch (type % 3) {
        case 0: {
            int vb = d.CreateVertexBuffer(4, type, 0);
            std::memcpy(d.LockVertexBuffer(vb, 0, 4, 0), v.data(), v.size());
            d.UnlockVertexBuffer(vb);
            EXPECT_EQ(d.DrawVB(vb, 0, 2, kPrimTriangleStrip), kRenderOk) << type;
            d.ReleaseVertexBuffer(vb);
            break;
        }
        case 1: {
            int vb = d.CreateVertexBuffer(4, type, kUsageDynamic | kUsageWriteOnly);
            std::memcpy(d.LockVertexBuffer(vb, 0, 4, 0), v.data(), v.size());
            d.UnlockVertexBuffer(vb);
            EXPECT_EQ(d.DrawIndexedVBFixed(vb, 0, 4, ib, 0, 2, kPrimTriangleList), kRenderOk) << type;
            d.ReleaseVertexBuffer(vb);
            break;
        }
        default:
            EXPECT_EQ(d.DrawIndexedPrimitiveUP(v.data(), type, 4, strip_indices, 2, kPrimTriangleList), kRenderOk)
                << type;
            break;
        }
    }
    // Lines are opaque whatever the alpha of their colour; the outline and a box in the same frame.
    d.DrawLine2D(10, 225, 310, 225, 0x00ff0000u);
    d.DrawRect(4, 4, 315, 234, 0xff00ff00u);
    // Two queued quads in dim colours, added onto what is below them and onto each other.
    int dim = d.CreateTexture(2, 2, nullptr, kFormatA8R8G8B8, kTexKeepFormat | kTexOneLevel);
    d.FillTexture(dim, 0xff600030u);
    Vector corners[4] = {{150, 190, 0.5f}, {230, 190, 0.5f}, {230, 232, 0.5f}, {150, 232, 0.5f}};
    float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    Matrix identity;
    d.QueueQuad(identity, dim, true, false, corners, uv);
    for (Vector& c : corners) c.x += 40.0f, c.y -= 12.0f;
    d.QueueQuad(identity, dim, true, false, corners, uv);
    d.DrawQueuedQuads();
    d.EndScene();

    std::vector<std::uint8_t> pixels = back_buffer();
    EXPECT_EQ(pixel(pixels, 60, 225), 0xff0000u) << "an opaque red line";
    auto result = compare_test_reference("gfx", "nine_vertex_types", pixels.data(), kW, kH, 6, 60);
    EXPECT_TRUE(result.ok) << result.message;
}

TEST_F(GlDraw, RenderToATextureThenBlitIt)
{
    GfxDevice& d = screen_device();
    std::uint32_t black = 0xff000000u, blue = 0xff0000c0u;
    d.SetClearValue(1, &black);
    d.Clear(kClearTarget);
    int target = d.CreateTexture(64, 64, "target", 0, kTexRenderTarget);
    ASSERT_GE(target, 0);

    d.BeginScene();
    ASSERT_TRUE(d.BeginRenderToTexture(target));
    d.SetClearValue(1, &blue);
    d.Clear(kClearTarget);
    d.SetTexture(-1, 0);
    d.SetTextureStageState(0, kTssColorOp, kTopSelectArg2);
    d.SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    std::vector<std::uint8_t> v = quad_vertices(5, 16, 16, 48, 48, 0xffffff00u);
    const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    EXPECT_EQ(d.DrawIndexedPrimitiveUP(v.data(), 5, 4, indices, 2, kPrimTriangleList), kRenderOk);
    d.EndScene();
    EXPECT_TRUE(d.EndRenderToTexture());

    d.BlitTextureToBackBuffer(target, 100, 50, 0, 0, -1, -1, 0);
    std::vector<std::uint8_t> pixels = back_buffer();
    EXPECT_EQ(pixel(pixels, 132, 82), 0xffff00u) << "the quad drawn into the texture";
    EXPECT_EQ(pixel(pixels, 102, 52), 0x0000c0u) << "the texture's clear colour";
    EXPECT_EQ(pixel(pixels, 98, 48), 0u) << "outside the texture";
    EXPECT_EQ(pixel(pixels, 165, 115), 0u);
}

TEST_F(GlDraw, AnAssembledPixelShaderTakesItsColourFromTheTextureAndItsAlphaFromTheConstants)
{
    GfxDevice& d = screen_device();
    std::uint32_t black = 0xff000000u;
    d.SetClearValue(1, &black);
    d.Clear(kClearTarget);
    int tex = d.CreateTexture(4, 4, nullptr, kFormatA8R8G8B8, kTexKeepFormat | kTexOneLevel);
    d.FillTexture(tex, 0xff4080c0u);
    int shader = d.AssemblePixelShader("ps.1.1 tex t0 mov r0.rgb, t0 +mad_sat r0.a, v0.a, c0.b, c0.a ", -1);
    ASSERT_GE(shader, 0);

    d.BeginScene();
    d.SetState(7, 1);
    d.SetState(3, kBlendSrcAlpha);
    d.SetState(4, kBlendInvSrcAlpha);
    d.SetTexture(tex, 0);
    ASSERT_TRUE(d.SetPixelShader(shader));
    const float c0[4] = {0.0f, 0.0f, 0.5f, 0.25f};
    d.SetPixelShaderConstant(0, c0, 1);
    std::vector<std::uint8_t> v = quad_vertices(6, 20, 20, 60, 60, 0x80ffffffu);
    const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    EXPECT_EQ(d.DrawIndexedPrimitiveUP(v.data(), 6, 4, indices, 2, kPrimTriangleList), kRenderOk);
    d.SetPixelShader(-1);
    d.EndScene();

    // alpha = 0.5 x 128/255 + 0.25, about one half: the texture's colour at half strength over black.
    std::uint32_t p = pixel(back_buffer(), 40, 40);
    EXPECT_NEAR(int(p >> 16 & 0xff), 0x20, 2);
    EXPECT_NEAR(int(p >> 8 & 0xff), 0x40, 2);
    EXPECT_NEAR(int(p & 0xff), 0x60, 2);
}

TEST_F(GlDraw, AssembledInstructionsAndModifiers)
{
    GfxDevice& d = screen_device();
    int tex = d.CreateTexture(4, 4, nullptr, kFormatA8R8G8B8, kTexKeepFormat | kTexOneLevel);
    d.FillTexture(tex, 0xff8040c0u);
    // Each program is drawn with alpha blending over white, so that its alpha shows too. The vertex
    // colour is 0x80ff4000; c3 is set from outside as (0.2, 0.4, 0.6, 1).
    struct Case {
        const char* text;
        std::uint32_t expect;
    } cases[] = {
        {"ps.1.1 def c1, 0.25, 0.5, 0.75, 1.0 mov r0, c1", 0x4080bf},
        {"ps.1.1 mov r0, c3", 0x336699},
        {"ps.1.1 ; a comment\n def c0, 1, 0, 0, 1 // and another\n def c1, 0, 0, 1, 1 def c2, 0.5, 0.5, 0.5, 0.5\n"
         " lrp r0, c2, c0, c1",
         0x800080},
        {"ps.1.1 tex t0 mov r0, t0", 0x8040c0},
        {"ps.1.1 mov r0.rgb, v0 +mov r0.a, c3.a", 0xff4000},
        {"ps.1.1 def c0, 0.5, 0.5, 0.5, 1 def c1, 0.75, 0.75, 0.75, 1 add_x2 r0.rgb, c0, -c1_bias +mov r0.a, c0",
         0x808080},
        {"ps.1.1 def c0, 0.5, 0.5, 0.5, 1 def c1, 0.75, 0.75, 0.75, 1 add_d2 r0.rgb, c0, -c1_bias +mov r0.a, c0",
         0x202020},
        {"ps_1_1 def c0, 1, 0, 0, 1 def c1, 0, 1, 0, 1 def c2, 0, 0, 0, 0.75 cnd r0, c2.a, c0, c1", 0xff0000},
        {"ps.1.1 def c0, 0.5, 0.5, 0.5, 1 def c1, 1, 0, 0, 1 dp3 r0.rgb, c0, c1 +mov r0.a, c1.r", 0x808080},
        {"ps.1.1 def c0, 0.25, 0.25, 0.25, 1 mul_sat r0.rgb, c0, 1-c3 +mov r0.a, c0", 0x332619},
        // Co-issued instructions read the registers as they were before the pair: r0.a takes the old
        // red (1), not the new one (0), so the result is opaque black.
        {"ps.1.1 def c0, 1, 1, 1, 0 mov r0, c0 mov r0.rgb, r0.a +mov r0.a, r0.r", 0x000000},
        // A def wins over the device's register of that number; other registers stay the device's.
        {"ps.1.1 def c3, 1, 0, 0, 1 mov r0, c3", 0xff0000},
        {"ps.1.1 def c2, 1, 0, 0, 1 mov r0, c3", 0x336699},
        // Defined values are read clamped to -1..1 like the device's: 2 reads as 1.
        {"ps.1.1 def c0, 2, -1, 0.5, 1 def c1, 0.5, 0.5, 0.5, 1 mul r0, c0, c1", 0x800040},
        {"ps.1.1 def c0, 1e-30, -0, .5, 1 mov r0, c0", 0x000080},
        {"ps.1.0 nop mov r0, c3 nop", 0x336699},
        // dp4 (from 1.2 on) takes the fourth component too: 3 x 0.125 + 0.25.
        {"ps.1.2 def c0, 0.5, 0.5, 0.5, 1 def c1, 0.25, 0.25, 0.25, 0.25 dp4 r0.rgb, c0, c1 +mov r0.a, c0", 0x9f9f9f},
    };
    const float c3[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    std::uint32_t white = 0xffffffffu;
    for (const Case& c : cases) {
        d.SetClearValue(1, &white);
        d.Clear(kClearTarget);
        int shader = d.AssemblePixelShader(c.text, -1);
        ASSERT_GE(shader, 0) << c.text;
        d.BeginScene();
        d.SetState(7, 1);
        d.SetState(3, kBlendSrcAlpha);
        d.SetState(4, kBlendInvSrcAlpha);
        d.SetTexture(tex, 0);
        d.SetPixelShader(shader);
        d.SetPixelShaderConstant(3, c3, 1);
        std::vector<std::uint8_t> v = quad_vertices(6, 10, 10, 30, 30, 0x80ff4000u);
        const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        d.DrawIndexedPrimitiveUP(v.data(), 6, 4, indices, 2, kPrimTriangleList);
        d.SetPixelShader(-1);
        d.EndScene();
        std::uint32_t p = pixel(back_buffer(), 20, 20);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int(p >> shift & 0xff), int(c.expect >> shift & 0xff), 2)
                << c.text << std::hex << " got " << p << " channel " << std::dec << shift;
        d.DeletePixelShader(shader);
    }

    const char* bad[] = {
        "",
        "mov r0, c0",                // no version
        "ps.2.0 mov r0, c0",         // not this model
        "ps.1.1 mov r0, c9",         // no such constant
        "ps.1.1 mov c0, r0",         // constants are not written
        "ps.1.1 mov r0.ar, c0",      // mask out of order
        "ps.1.1 mov r0, c0.xy",      // only replicate selectors
        "ps.1.1 mov r0 c0",          // missing comma
        "ps.1.1 mov r0,",            // missing operand
        "ps.1.1 mov_x3 r0, c0",      // no such modifier
        "ps.1.1 def c0, 1, 2, x, 4", // not a number
        "ps.1.1 tex r0",             // texture registers only
        "ps.1.1 mov r0, c0_bogus",   // no such source modifier
        "ps.1.1 frob r0, c0",        // no such instruction
        "vs_1_1 mov oPos, v0",       // a vertex program
    };
    for (const char* text : bad) EXPECT_EQ(d.AssemblePixelShader(text, -1), -1) << text;
}

} // namespace
