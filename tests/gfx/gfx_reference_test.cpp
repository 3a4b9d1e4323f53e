// The graphics device on the OpenGL render device, headless, against reference pictures.
#include "gfx_test_device.h"

#include "platform/render/render_device_factory.h"
#include "support/reference_image.h"

#include <cstring>

namespace {

class GfxReference : public GfxDeviceTest {
  protected:
    // The base set-up installs the recording factory, so the platform one has to be put in after
    // it. In the other order make() would build a RecordingDevice and the picture tests would not
    // run on the real renderer.
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        render_device_factory = platform_create_render_device;
    }

    // The back buffer as B, G, R, A bytes, rows top down.
    std::vector<std::uint8_t> back_buffer()
    {
        RenderDevice& r = *device->render();
        SurfaceHandle bb;
        EXPECT_EQ(r.GetBackBuffer(&bb), kRenderOk);
        SurfaceDesc desc;
        r.GetSurfaceDesc(bb, &desc);
        // The result is packed without padding, four bytes a pixel, so 800 x 600 gives 1,920,000
        // bytes. The width is widened to size_t first so that the product is not formed in 32
        // bits.
        std::vector<std::uint8_t> out(std::size_t(desc.width) * desc.height * 4);
        LockedRect lr;
        EXPECT_EQ(r.LockRect(bb, nullptr, &lr, kLockReadOnly), kRenderOk);
        // Rows are copied one at a time because the locked surface steps by its own pitch, which
        // may be larger than width * 4, while the output steps by exactly width * 4.
        for (std::uint32_t y = 0; y < desc.height; ++y)
            std::memcpy(&out[std::size_t(y) * desc.width * 4], static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch,
                        std::size_t(desc.width) * 4);
        r.UnlockRect(bb);
        r.Release(bb);
        return out;
    }
};

Viewport viewport(int x, int y, int w, int h, float fov = 60.0f, float zn = 1.0f, float zf = 100.0f)
{
    Viewport v;
    v.x = x, v.y = y, v.width = w, v.height = h;
    v.field_of_view = fov, v.near_distance = zn, v.far_distance = zf;
    return v;
}

TEST_F(GfxReference, TheVirtualBackBufferCentredInALargerFrame)
{
    GfxDevice& d = make(800, 600);
    ASSERT_NE(d.render(), nullptr);
    ASSERT_EQ(d.present_params.back_buffer_format, 22);
    // Three distinct ARGB colours, so that the frame, the texture and the viewport inside the
    // texture can be told apart in the picture.
    std::uint32_t stale = 0xff808080, red = 0xffc02020, green = 0xff20c020;
    d.SetClearValue(1, &stale);
    d.Clear(1);
    int vbb = d.CreateTexture(640, 480, "Virtual Backbuffer", 0, kTexRenderTarget);
    ASSERT_GE(vbb, 0);

    // A front-end frame: the screen drawn into the texture inside a scene block.
    d.BeginScene();
    ASSERT_TRUE(d.BeginRenderToTexture(vbb));
    d.SetClearValue(1, &red);
    d.Clear(1);
    // The second clear is meant for this rectangle alone. It starts at 40, 40 in the texture,
    // which the flip offset of 80, 60 moves to 120, 100 in the frame.
    d.SetViewport(1, viewport(40, 40, 200, 120));
    d.SelectViewport(1);
    d.SetClearValue(1, &green);
    d.Clear(1);
    d.SelectViewport(0);
    d.EndScene();
    // The offsets are half of what is left over: 80 pixels at each side and 60 above and below.
    d.Flip(vbb, (800 - 640) / 2, (600 - 480) / 2);
    // The render to texture is still open across EndScene and Flip; it is closed only here, inside
    // the next scene block.
    d.BeginScene();
    EXPECT_TRUE(d.EndRenderToTexture());
    d.EndScene();

    auto pixels = back_buffer();
    auto result = compare_test_reference("gfx", "virtual_back_buffer_centred", pixels.data(), 800, 600, 0);
    EXPECT_TRUE(result.ok) << result.message;
}

// The member order has to match kFvfXyz | kFvfDiffuse: 12 bytes of position, then 4 of colour.
// sizeof gives the stride of 16 to the draw call.
struct CubeVertex {
    float x, y, z;
    std::uint32_t colour;
};

TEST_F(GfxReference, ACubePlacedThroughTheMatrixStacks)
{
    GfxDevice& d = make(320, 240);
    ASSERT_NE(d.render(), nullptr);
    d.SetViewport(0, viewport(0, 0, 320, 240, 60.0f, 1.0f, 100.0f));
    d.SelectViewport(0);
    std::uint32_t blue = 0xff101840;
    d.SetClearValue(1, &blue);
    d.Clear(kClearTarget | kClearZBuffer);

    // The camera 6 units back; the cube turned about its own axes and moved right and up.
    Matrix view;
    // Matrices act on row vectors, so the move sits in row 3. The cube's centre lands at z = 6,
    // and as its corners are at most 1.74 from the centre, all of it stays between the near plane
    // at 1 and the far plane at 100.
    view.m[3][2] = 6.0f;
    d.SetWVM(view);
    d.LoadIdentityMWM();
    Matrix place;
    place.m[3][0] = 0.75f;
    place.m[3][1] = 0.25f;
    d.MultMWM(place);
    Matrix turn;
    turn.RotateLocalY(35.0f);
    turn.RotateLocalX(25.0f);
    d.MultMWM(turn); // applies to the cube's points before the move

    d.SetState(12, 0); // lighting
    d.SetState(5, kCullCcw);
    d.SetState(0, 1);
    d.SetState(2, 1);
    d.SetState(7, 0);
    // SetState only notes what is wanted. The draw below goes straight to the render device, so
    // the states have to be sent before it.
    d.FlushStates();
    RenderDevice& r = *d.render();
    d.SetTextureStageState(0, kTssColorOp, kTopSelectArg2);
    d.SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    d.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg2);
    d.SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);

    // Six faces, each two clockwise triangles seen from outside, in its own colour.
    const float c[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                           {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    const int faces[6][4] = {{0, 3, 2, 1}, {5, 6, 7, 4}, {4, 7, 3, 0}, {1, 2, 6, 5}, {3, 7, 6, 2}, {4, 0, 1, 5}};
    const std::uint32_t colours[6] = {0xffe04040, 0xff40e040, 0xff4040e0, 0xffe0e040, 0xff40e0e0, 0xffe040e0};
    std::vector<CubeVertex> v;
    // Each face a, b, c, d becomes the triangles a b c and a c d. Face 0 gives corners 0 3 2 and 0
    // 2 1; six faces give 36 vertices, the 12 triangles drawn below.
    for (int f = 0; f < 6; ++f)
        for (int k : {0, 1, 2, 0, 2, 3}) {
            const float* p = c[faces[f][k]];
            v.push_back(CubeVertex{p[0], p[1], p[2], colours[f]});
        }
    d.BeginScene();
    // An empty program handle selects fixed-function vertex processing, which is what applies the
    // matrices from the stacks to the raw corners.
    r.SetVertexProgram(VertexProgramHandle());
    r.SetFVF(kFvfXyz | kFvfDiffuse);
    ASSERT_EQ(r.DrawPrimitiveUP(kPrimTriangleList, 12, v.data(), sizeof(CubeVertex)), kRenderOk);
    d.EndScene();

    auto pixels = back_buffer();
    auto result = compare_test_reference("gfx", "cube_through_the_stacks", pixels.data(), 320, 240, 2, 40);
    EXPECT_TRUE(result.ok) << result.message;
}

} // namespace
