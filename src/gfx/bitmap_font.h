#pragma once
#include "platform/render/render_codes.h"

#include <cstdint>

// A font rasterised into a texture, drawn as batches of screen-space quads. The graphics device keeps
// its fonts by id, flushes their queued text at the end of the outermost scene, and has them give up
// and re-make their render-device objects around a reset.
class BitmapFont {
  public:
    ~BitmapFont();
    RenderResult InvalidateDeviceObjects();
    RenderResult RestoreDeviceObjects();
    RenderResult Flush();
    // One line at once, in screen pixels or in the current 3D frame (with or without the depth test).
    RenderResult DrawLine2D(float x1, float y1, float x2, float y2, std::uint32_t colour);
    RenderResult DrawLine3D(float x1, float y1, float z1, float x2, float y2, float z2, std::uint32_t colour);
    RenderResult DrawLine3DNoDepth(float x1, float y1, float z1, float x2, float y2, float z2, std::uint32_t colour);
};
