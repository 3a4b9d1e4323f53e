#include "gfx_test_device.h"

#include "core/graphics_kernel.h"
#include "core/jxmain.h"
#include "core/process_start.h"
#include "core/start_switches.h"

namespace {

TEST_F(GfxDeviceTest, GraphicsStartUpMakesTheDeviceAndTheVirtualScreen)
{
    int saved_mode = display_mode;
    display_mode = 2;
    gfx_device = new GfxDevice(0);
    ASSERT_EQ(graphics_init(nullptr), 0);
    ASSERT_NE(gfx_device->render(), nullptr);
    EXPECT_FALSE(gfx_device->full_screen);
    EXPECT_EQ(back_buffer_depth, 32);
    EXPECT_EQ(gfx_device->default_texture_format, 21);
    ASSERT_GE(virtual_back_buffer, 0);
    TextureRecord* vbb = gfx_device->GetTextureRecord(virtual_back_buffer);
    ASSERT_NE(vbb, nullptr);
    EXPECT_EQ(vbb->name, "Virtual Backbuffer");
    EXPECT_EQ(vbb->width, 640);
    EXPECT_TRUE(vbb->is_surface);

    graphics_shutdown();
    EXPECT_EQ(gfx_device->render(), nullptr);
    EXPECT_EQ(gfx_device->GetTextureCount(), 0);
    graphics_shutdown(); // again: nothing left to release
    delete gfx_device;
    gfx_device = nullptr;
    virtual_back_buffer = -1;
    display_mode = saved_mode;
}

} // namespace
