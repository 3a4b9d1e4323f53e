#pragma once
#include "platform/render/render_codes.h"

// A font rasterised into a texture, drawn as batches of screen-space quads. The graphics device keeps
// its fonts by id, flushes their queued text at the end of the outermost scene, and has them give up
// and re-make their render-device objects around a reset.
class BitmapFont {
  public:
    ~BitmapFont();
    RenderResult InvalidateDeviceObjects();
    RenderResult RestoreDeviceObjects();
    RenderResult Flush();
};
