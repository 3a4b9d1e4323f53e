// The clear at the start of every frame, tinted by a fading screen flash.
#include "core/frame_state.h"
#include "core/integer_math.h"
#include "gfx/gfx_device.h"
#include "hud/g2d.h"

#include <algorithm>

std::uint32_t screen_flash_colour = 0;

void clear_frame()
{
    if (!gfx_device) return;
    // A new flash starts at half its colour and fades to black over its 500 ms.
    std::int32_t t = std::clamp(screen_flash_ms, 0, 500);
    std::int32_t red = muldiv_saturating(t, std::int32_t(screen_flash_colour >> 24), 1000);
    std::int32_t green = muldiv_saturating(t, std::int32_t(screen_flash_colour >> 16 & 0xff), 1000);
    std::int32_t blue = muldiv_saturating(t, std::int32_t(screen_flash_colour >> 8 & 0xff), 1000);
    float depth = 1.0f;
    std::uint32_t colour = 0xff000000u | std::uint32_t(red) << 16 | std::uint32_t(green) << 8 | std::uint32_t(blue);
    gfx_device->SetClearValue(2, &depth);
    gfx_device->SetClearValue(1, &colour);
    gfx_device->Clear(7);
}
