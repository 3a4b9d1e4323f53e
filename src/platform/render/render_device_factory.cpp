/*
 * Chooses the concrete device behind the RenderDevice interface: one function builds the OpenGL
 * device and hands creation errors to the caller, the other builds a recording device with its log
 * off.
 */
#include "platform/render/render_device_factory.h"

#include "platform/render/gl_render_device.h"
#include "platform/render/recording_device.h"
#include "platform/sdl_window.h"

std::unique_ptr<RenderDevice> platform_create_render_device(PlatformWindow* window, const PresentParams& params,
                                                            std::string* error)
{
    // The handle comes from platform_sdl_window(), so `window` itself serves only as a null test.
    return GlRenderDevice::Create(window ? platform_sdl_window() : nullptr, params, error);
}

std::unique_ptr<RenderDevice> platform_create_recording_render_device(PlatformWindow*, const PresentParams& params,
                                                                      std::string*)
{
    auto device = std::make_unique<RecordingDevice>(params);
    device->SetLogging(false);
    device->ClearLog();
    return device;
}
