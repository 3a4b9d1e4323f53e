#pragma once
#include "platform/render/render_device.h"

#include <memory>
#include <string>

struct PlatformWindow;

// The render device that draws the game's frames: the OpenGL device on the main window (on a hidden
// window of its own when `window` is null). Null, with the reason in `error`, when it cannot be made.
std::unique_ptr<RenderDevice> platform_create_render_device(PlatformWindow* window, const PresentParams& params,
                                                            std::string* error);
