// Pixels moved between textures, surfaces and the render target without drawing: blits to the screen,
// grabs from it, copies and stretches between textures, fills.
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "platform/image/image_filter.h"
#include "platform/image/image_limits.h"
#include "platform/image/pixel_convert.h"
#include "platform/image/pixel_format.h"

#include <cstring>

namespace {

// The level-0 pixels of a surface as packed B, G, R, A rows; false when it cannot be read.
bool read_surface_bgra(RenderDevice& render, SurfaceHandle s, std::vector<std::uint8_t>& out, int& width, int& height)
{
    // The lock lasts just for the conversion: the size comes from the description, the row spacing
    // from the lock, and the caller gets a packed copy that outlives both.
    SurfaceDesc desc;
    if (render_failed(render.GetSurfaceDesc(s, &desc))) return false;
    LockedRect locked;
    if (render_failed(render.LockRect(s, nullptr, &locked, kLockReadOnly))) return false;
    width = int(desc.width);
    height = int(desc.height);
    // Widening before multiplying keeps the byte count from overflowing: 30000 by 30000 pixels
    // need 3600000000 bytes, more than a 32-bit int holds.
    out.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    // The source length counts whole pitches, padding included, and takes its row count from the
    // format, since stored rows need not equal pixel rows. The result is held until after the
    // unlock, so a failed conversion still unlocks the surface.
    bool ok = pixels_to_bgra(desc.format, static_cast<const std::uint8_t*>(locked.bits),
                             std::size_t(locked.pitch) * std::size_t(pixel_row_count(desc.format, height)),
                             std::size_t(locked.pitch), width, height, out.data());
    render.UnlockRect(s);
    return ok;
}

} // namespace

// Passing -1 for w or h takes the record's full size with no deduction for sx or sy: a texture 64
// wide with sx = 16 still asks CopySurfaceRect for 64 columns.
void GfxDevice::BlitTextureToBackBuffer(int id, int dx, int dy, int sx, int sy, int w, int h, std::uint32_t key)
{
    TextureRecord* t = GetTextureRecord(id);
    if (!t || !render_) return;
    RestoreTexture(*t);
    SurfaceHandle target;
    if (render_failed(render_->GetRenderTarget(0, &target))) return;
    if (w == -1) w = t->width;
    if (h == -1) h = t->height;
    bool release = false;
    // The flag tells whether this call has to release the surface. The render target is released
    // here in either case.
    SurfaceHandle src = RecordSurface(*t, &release);
    if (src) CopySurfaceRect(target, src, dx, dy, sx, sy, w, h, key);
    if (release) render_->Release(src);
    render_->Release(target);
}

// Source coordinates come first in this signature, but CopySurfaceRect takes the destination
// surface and point first, so the pairs swap places in the call. A size of -1 means the texture's
// size, not the back buffer's.
void GfxDevice::CopyBackBufferToTexture(int id, int sx, int sy, int dx, int dy, int w, int h)
{
    TextureRecord* t = GetTextureRecord(id);
    if (!t || !render_) return;
    RestoreTexture(*t);
    SurfaceHandle target;
    if (render_failed(render_->GetRenderTarget(0, &target))) return;
    if (w == -1) w = t->width;
    if (h == -1) h = t->height;
    bool release = false;
    SurfaceHandle dst = RecordSurface(*t, &release);
    if (dst) CopySurfaceRect(dst, target, dx, dy, sx, sy, w, h, 0);
    if (release) render_->Release(dst);
    render_->Release(target);
}

void GfxDevice::CopyTextureRect(int dst, int src, int dx, int dy, int sx, int sy, int w, int h, std::uint32_t key)
{
    if (!render_) return;
    // Set before the ids are checked and not put back here, so the state changes even when nothing
    // is copied.
    render_->SetRenderState(kRsSpecularEnable, 0);
    TextureRecord* d = GetTextureRecord(dst);
    TextureRecord* s = GetTextureRecord(src);
    if (!d || !s) return;
    RestoreTexture(*d);
    RestoreTexture(*s);
    // The default size is the source's; the destination's size plays no part in it.
    if (w == -1) w = s->width;
    if (h == -1) h = s->height;
    bool release_d = false, release_s = false;
    SurfaceHandle ds = RecordSurface(*d, &release_d);
    SurfaceHandle ss = RecordSurface(*s, &release_s);
    if (ds && ss) CopySurfaceRect(ds, ss, dx, dy, sx, sy, w, h, key);
    if (release_d) render_->Release(ds);
    if (release_s) render_->Release(ss);
}

// Scales on the CPU: the source is read into memory as BGRA, resized there and converted into the
// destination's own format, so the two textures may differ in both size and format.
void GfxDevice::StretchTexture(int dst, int src)
{
    TextureRecord* d = GetTextureRecord(dst);
    TextureRecord* s = GetTextureRecord(src);
    if (!d || !s || !render_) return;
    RestoreTexture(*d);
    RestoreTexture(*s);
    bool release_d = false, release_s = false;
    SurfaceHandle ss = RecordSurface(*s, &release_s);
    std::vector<std::uint8_t> pixels;
    int sw = 0, sh = 0;
    bool ok = ss && read_surface_bgra(*render_, ss, pixels, sw, sh);
    // The pixels are already copied, so the source can go before the destination is locked, and
    // both ids may name the same texture. A failed read leaves the destination untouched.
    if (release_s) render_->Release(ss);
    if (!ok) return;
    SurfaceHandle ds = RecordSurface(*d, &release_d);
    SurfaceDesc desc;
    if (ds && render_ok(render_->GetSurfaceDesc(ds, &desc))) {
        std::vector<std::uint8_t> scaled =
            bgra_resize(pixels.data(), sw, sh, int(desc.width), int(desc.height), ImageFilter::kTriangle);
        LockedRect locked;
        RenderResult r = render_->LockRect(ds, nullptr, &locked, 0);
        if (render_ok(r)) {
            pixels_from_bgra(desc.format, scaled.data(), int(desc.width), int(desc.height),
                             static_cast<std::uint8_t*>(locked.bits), std::size_t(locked.pitch));
            render_->UnlockRect(ds);
        } else {
            StoreError(r);
        }
    }
    if (release_d) render_->Release(ds);
}

// Works just for records that hold a plain surface; for others it returns without logging. Here w
// and h are used as given, so -1 does not stand for the full size.
void GfxDevice::StretchRenderTargetToTexture(int id, int sx, int sy, int dx, int dy, int w, int h)
{
    if (!render_) return;
    SurfaceHandle target;
    if (render_failed(render_->GetRenderTarget(0, &target))) return;
    TextureRecord* t = GetTextureRecord(id);
    if (t && t->is_surface && t->surface) {
        // Both rectangles have the same size, so nothing is scaled. Right and bottom are
        // exclusive: sx = 10 with w = 32 gives 10 to 42.
        RenderRect sr{sx, sy, sx + w, sy + h}, dr{dx, dy, dx + w, dy + h};
        if (render_failed(render_->StretchRect(target, &sr, t->surface, &dr, kFilterNone)))
            NullMessageSink::Log("jxGFX2: failed to stretchrect\n");
    }
    render_->Release(target);
}

void GfxDevice::FillTexture(int id, std::uint32_t colour)
{
    TextureRecord* t = GetTextureRecord(id);
    if (!t || !render_) return;
    RestoreTexture(*t);
    bool release = false;
    SurfaceHandle s = RecordSurface(*t, &release);
    if (!s) return;
    SurfaceDesc desc;
    LockedRect locked;
    RenderResult r = render_->GetSurfaceDesc(s, &desc);
    // Formats filled here have every pixel written, so the old ones need not be read back first.
    bool whole = t->format == kFormatR8G8B8 || t->format == kFormatA8R8G8B8 || t->format == kFormatX8R8G8B8 ||
                 t->format == kFormatR5G6B5;
    // Discarding is allowed just for formats the loop below overwrites completely. The lists
    // behind whole and filled must stay the same, or a format could lose its old pixels without
    // getting new ones.
    if (render_ok(r)) r = render_->LockRect(s, nullptr, &locked, whole ? std::uint32_t(kLockDiscard) : 0u);
    if (render_failed(r)) {
        StoreError(r);
        if (release) render_->Release(s);
        return;
    }
    // The surface's own size, which is the record's for level 0.
    int width = int(desc.width), height = int(desc.height);
    // Only these formats are filled; any other is left as it is.
    bool filled = t->format == kFormatR8G8B8 || t->format == kFormatA8R8G8B8 || t->format == kFormatX8R8G8B8 ||
                  t->format == kFormatR5G6B5;
    int bytes = pixel_format_bytes_per_pixel(t->format);
    std::uint32_t value = pixel_pack_colour(t->format, colour);
    std::uint8_t pixel[4];
    // Splits the packed value low byte first: 0x11223344 becomes 44 33 22 11. The copy below takes
    // the first two, three or four of these, depending on the format.
    for (int k = 0; k < 4; ++k) pixel[k] = std::uint8_t(value >> (8 * k));
    std::uint8_t* row = static_cast<std::uint8_t*>(locked.bits);
    // Rows advance by the pitch, which may exceed width times bytes, so padding at the row ends is
    // not written.
    for (int y = 0; filled && y < height; ++y, row += locked.pitch)
        for (int x = 0; x < width; ++x)
            std::memcpy(row + std::size_t(x) * std::size_t(bytes), pixel, std::size_t(bytes));
    render_->UnlockRect(s);
    if (release) render_->Release(s);
}

// Fills through a temporary texture that is created, filled, blitted and released within the call.
// The right and bottom edges are exclusive: x1 = 10 and x2 = 14 cover 4 columns.
void GfxDevice::FillRect(int x1, int y1, int x2, int y2, std::uint32_t colour)
{
    if (!render_) return;
    render_->SetRenderState(kRsSpecularEnable, 0);
    // Subtracted in 64 bits because far apart corners overflow an int: 2000000000 minus
    // -2000000000 is 4000000000. Empty, reversed and oversized rectangles are then dropped before
    // a texture is made.
    long long w = (long long)x2 - x1, h = (long long)y2 - y1;
    if (w <= 0 || h <= 0 || w > kImageMaxDimension || h > kImageMaxDimension) return;
    int id = CreateTexture(int(w), int(h), "_INTERNAL", 0, kTexOffscreenSurface);
    if (id < 0) return;
    FillTexture(id, colour);
    BlitTextureToBackBuffer(id, x1, y1, 0, 0, -1, -1, 0);
    ReleaseTexture(id);
}
