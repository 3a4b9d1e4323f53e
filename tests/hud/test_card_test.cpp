// The 2D test card drawn headless on the OpenGL device at 640 x 480 and 1024 x 768, against references.
#include "hud_fixture.h"
#include "test_card.h"

#include "platform/render/render_device_factory.h"
#include "support/reference_image.h"

#include <cstring>

namespace {

class TestCard : public GfxDeviceTest {
  protected:
    // g2d_free and the batch reset run while gfx_device still points at the device; the base class
    // teardown comes last.
    void TearDown() override
    {
        g2d_free();
        screen_batches_reset();
        gfx_device = nullptr;
        GfxDeviceTest::TearDown();
    }

    // Draws the card on a new device and returns the back buffer as w x h x 4 bytes without row
    // padding, the layout handed to the reference comparison.
    std::vector<std::uint8_t> render(int w, int h)
    {
        render_device_factory = platform_create_render_device;
        GfxDevice& d = make(w, h);
        EXPECT_NE(d.render(), nullptr);
        gfx_device = &d;
        // draw_test_card scales its 640 x 480 units by these two: at 1024 x 768, X(320) gives 512
        // and Y(150) gives 240.
        screen_width = w;
        screen_height = h;
        screen_batches_reset();
        reset_clip_window();
        palette_load(nullptr, 0);
        {
            // The inner block sets the lifetime: the bitmaps last through EndScene and the
            // emptying of the texture cache, and only then does their destructor free them.
            TestCardBitmaps bitmaps;
            begin_black_frame(d);
            draw_test_card(bitmaps);
            d.EndScene();
            free_bitmap_texture_cache();
        }
        EXPECT_EQ(d.GetLastErrorText(), nullptr);

        RenderDevice& r = *d.render();
        SurfaceHandle bb;
        EXPECT_EQ(r.GetBackBuffer(&bb), kRenderOk);
        std::vector<std::uint8_t> out(std::size_t(w) * std::size_t(h) * 4);
        LockedRect lr;
        EXPECT_EQ(r.LockRect(bb, nullptr, &lr, kLockReadOnly), kRenderOk);
        // Rows are copied singly because the surface's pitch can exceed w * 4, which is 2560 bytes
        // at 640 wide.
        for (int y = 0; y < h; ++y)
            std::memcpy(&out[std::size_t(y) * std::size_t(w) * 4], static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch,
                        std::size_t(w) * 4);
        r.UnlockRect(bb);
        r.Release(bb);
        return out;
    }
};

TEST_F(TestCard, At640x480)
{
    auto pixels = render(640, 480);
    auto result = compare_test_reference("hud", "test_card_640x480", pixels.data(), 640, 480, 8, 200);
    EXPECT_TRUE(result.ok) << result.message;
}

TEST_F(TestCard, At1024x768)
{
    auto pixels = render(1024, 768);
    auto result = compare_test_reference("hud", "test_card_1024x768", pixels.data(), 1024, 768, 8, 300);
    EXPECT_TRUE(result.ok) << result.message;
}

} // namespace
