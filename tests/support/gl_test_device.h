#pragma once
// Helpers for tests that draw through the GL render device headless.
#include "platform/image/pixel_format.h"
#include "platform/render/gl_render_device.h"
#include "platform/render/render_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// A device with an A8R8G8B8 back buffer of the given size; lighting, culling and depth off.
inline std::unique_ptr<GlRenderDevice> make_test_gl_device(std::uint32_t width, std::uint32_t height)
{
    std::string error;
    auto d = GlRenderDevice::Create(nullptr, PresentParams{width, height, kFormatA8R8G8B8, 0, true, true, kFormatD24S8},
                                    &error);
    EXPECT_TRUE(d) << error;
    if (d) {
        d->SetRenderState(kRsLighting, 0);
        d->SetRenderState(kRsCullMode, kCullNone);
        d->SetRenderState(kRsZEnable, 0);
    }
    return d;
}

// The pixels of a surface as 0xAARRGGBB, rows top down.
inline std::vector<std::uint32_t> read_test_surface(RenderDevice& dev, SurfaceHandle s)
{
    SurfaceDesc desc;
    EXPECT_EQ(dev.GetSurfaceDesc(s, &desc), kRenderOk);
    LockedRect lr;
    std::vector<std::uint32_t> out(std::size_t{desc.width} * desc.height);
    if (dev.LockRect(s, nullptr, &lr, kLockReadOnly) != kRenderOk) return out;
    auto bpp = static_cast<std::uint32_t>(pixel_format_bytes_per_pixel(desc.format));
    for (std::uint32_t y = 0; y < desc.height; ++y)
        for (std::uint32_t x = 0; x < desc.width; ++x)
            out[y * desc.width + x] =
                render_unpack_pixel(desc.format, static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch + x * bpp);
    dev.UnlockRect(s);
    return out;
}

inline std::vector<std::uint32_t> read_test_back_buffer(RenderDevice& dev)
{
    SurfaceHandle bb;
    dev.GetBackBuffer(&bb);
    auto px = read_test_surface(dev, bb);
    dev.Release(bb);
    return px;
}

// An A8R8G8B8 texture of one level filled by `pixel(x, y)` (0xAARRGGBB).
template <class F>
TextureHandle make_test_texture(RenderDevice& dev, std::uint32_t width, std::uint32_t height, F pixel)
{
    TextureHandle tex;
    EXPECT_EQ(dev.CreateTexture(width, height, 1, 0, kFormatA8R8G8B8, kPoolManaged, &tex), kRenderOk);
    SurfaceHandle level;
    dev.GetSurfaceLevel(tex, 0, &level);
    LockedRect lr;
    if (dev.LockRect(level, nullptr, &lr, 0) == kRenderOk) {
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x) {
                std::uint32_t v = pixel(x, y);
                std::memcpy(static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &v, 4);
            }
        dev.UnlockRect(level);
    }
    dev.Release(level);
    return tex;
}

// One channel (0 blue, 1 green, 2 red, 3 alpha) of 0xAARRGGBB as 0..255.
inline int test_channel(std::uint32_t c, int i)
{
    return static_cast<int>((c >> (8 * i)) & 0xff);
}
