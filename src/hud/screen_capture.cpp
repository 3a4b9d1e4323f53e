// The screenshot call of the 2D layer.
#include "core/fatal_error.h"
#include "gfx/gfx_device.h"
#include "hud/g2d.h"

void capture_screenshot(const char* path)
{
    // A failed save is told to the player; the game goes on.
    if (!gfx_device || gfx_device->SaveScreenshot(path) == 0) fatal_error("Attempt to capture screen shot failed!");
}
