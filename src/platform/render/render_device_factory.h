#pragma once
#include "platform/render/render_device.h"

#include <memory>
#include <string>

struct PlatformWindow;

// The render device that draws the game's frames: the OpenGL device on the main window (on a hidden
// window of its own when `window` is null). Null, with the reason in `error`, when it cannot be made.
std::unique_ptr<RenderDevice> platform_create_render_device(PlatformWindow* window, const PresentParams& params,
                                                            std::string* error);

// The recording device with its log off, in place of OpenGL: every call acts on the device's state and
// CPU copies as it does there, clears and fills write the CPU pixels, and nothing is rasterised. For
// headless runs that look at no picture (the window is not used).
std::unique_ptr<RenderDevice> platform_create_recording_render_device(PlatformWindow* window,
                                                                      const PresentParams& params, std::string* error);

