#pragma once
// A graphics device over a RecordingDevice set up as the game's device, with a 640 x 480 screen, the
// base palette and fresh batch state, for the 2D layer and the screen batchers.
#include "gfx/gfx_test_device.h"

#include "gfx/gfx_device.h"
#include "core/display_state.h"
#include "effects/palette.h"
#include "gfx/bitmaps.h"
#include "hud/g2d.h"

#include <cstdint>

class HudTest : public GfxDeviceTest {
  protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        make(640, 480);
        gfx_device = device.get();
        screen_width = 640;
        screen_height = 480;
        screen_batches_reset();
        reset_clip_window();
        palette_load(nullptr, 0);
        rec().ClearLog();
    }
    void TearDown() override
    {
        g2d_free();
        screen_batches_reset();
        gfx_device = nullptr;
        GfxDeviceTest::TearDown();
    }
};

// Begins a scene cleared to black with the render states every frame of the game starts with.
inline void begin_black_frame(GfxDevice& d)
{
    d.BeginScene();
    std::uint32_t black = 0xff000000u;
    d.SetClearValue(1, &black);
    d.Clear(7);
    d.SetState(8, 0);
    d.SetState(12, 0);
    d.SetState(0, 0);
    d.SetState(2, 1);
    d.SetState(5, 3);
    d.SetState(7, 1);
}
