// Textures the device makes itself (blank textures, off-screen surfaces, render targets), the texture
// records they share with file textures, the clipped surface copy, and rendering into a texture.
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "platform/image/image_filter.h"
#include "platform/image/image_limits.h"
#include "platform/image/pixel_convert.h"
#include "platform/image/pixel_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Makes textures and surfaces on the device and keeps a counted record of each under an id.
// CreateTexture builds a blank picture and hands it to CreateTextureFromBitmap, which has
// LoadBMPSurface make the device object and RegisterTexture file it; the same flags must reach
// both, since they decide whether the handle is a surface or a texture. Records start with one
// reference and ReleaseTexture frees the object at the last one. CopySurfaceRect and the
// render-to-texture pair work on the surfaces; BeginRenderToTexture saves the current target,
// which EndRenderToTexture puts back.
bool is_surface_flags(int flags)
{
    return (flags & (kTexOffscreenSurface | kTexRenderTarget)) != 0;
}

// Null means the format has no text here; LoadBMPSurface then logs its number instead.
const char* format_text(int format)
{
    switch (format) {
    case kFormatR8G8B8:
        return "Format : 888";
    case kFormatA8R8G8B8:
        return "Format : 8888";
    case kFormatR5G6B5:
        return "Format : 565";
    case kFormatX1R5G5B5:
        return "Format : 555";
    case kFormatA1R5G5B5:
        return "Format : 1555";
    case kFormatA4R4G4B4:
        return "Format : 4444";
    default:
        return nullptr;
    }
}

// The bitmap's pixels as top-down B, G, R, A rows.
std::vector<std::uint8_t> bitmap_bgra(const DibBitmap& b)
{
    // Each factor is widened before multiplying, so a large picture does not overflow int.
    std::vector<std::uint8_t> out(std::size_t(b.width) * std::size_t(b.height) * 4);
    std::uint8_t* p = out.data();
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x, p += 4) {
            // At counts rows from the top, which undoes the bottom-up storage. The low byte is
            // blue: the word 0x80112233 is written as 33, 22, 11, 80.
            std::uint32_t v = b.At(x, y);
            p[0] = std::uint8_t(v);
            p[1] = std::uint8_t(v >> 8);
            p[2] = std::uint8_t(v >> 16);
            p[3] = std::uint8_t(v >> 24);
        }
    return out;
}

} // namespace

// Replaces `format` with the first supported one on its row of substitutes and returns it. A
// format with no row, or whose row has no supported entry, returns 0 and leaves `format`
// unchanged. For example, 24 on a device that supports only 21 and 26 passes over 24, 25, 23, 20
// and 22 and becomes 21.
int GfxDevice::ChooseTextureFormat(int& format)
{
    static const struct {
        int wanted;
        int tries[8];
    } rows[] = {
        {26, {26, 21, 25}},
        {25, {25, 21, 26}},
        {24, {24, 25, 23, 20, 22, 21, 26}},
        {23, {23, 24, 25, 20, 22, 21, 26}},
        {20, {20, 22, 21, 23, 24, 25, 26}},
        {22, {22, 20, 21, 23, 24, 25, 26}},
        {21, {21, 25, 26, 23}},
    };
    for (const auto& row : rows) {
        if (row.wanted != format) continue;
        for (int f : row.tries) {
            // Rows shorter than eight are filled up with zeros, so 0 marks the end of a row.
            if (f == 0) break;
            for (int s : supported_formats)
                if (s == f) return format = f;
        }
        break;
    }
    NullMessageSink::Log("Can't find texture format!");
    return 0;
}

// Makes the device object for a picture and returns its handle, empty on failure. `format` may be
// changed to the one really used. With surface flags only the picture's size is read; otherwise
// its pixels fill every level of a managed texture.
RenderHandle GfxDevice::LoadBMPSurface(const DibBitmap* bitmap, int& format, int flags)
{
    if (!bitmap) {
        NullMessageSink::Log("Zero surface!");
        return RenderHandle();
    }
    if (bitmap->width <= 0 || bitmap->height <= 0) {
        NullMessageSink::Log("Zero bitmap width or height!");
        return RenderHandle();
    }
    if (!render_) return RenderHandle();
    std::uint32_t w = std::uint32_t(bitmap->width), h = std::uint32_t(bitmap->height);
    if (is_surface_flags(flags)) {
        SurfaceHandle target;
        SurfaceDesc desc;
        // A surface takes the format of the current render target, whatever the caller asked for;
        // the caller's format stays only if the target cannot be had.
        if (render_ok(render_->GetRenderTarget(0, &target))) {
            render_->GetSurfaceDesc(target, &desc);
            // GetRenderTarget hands out a reference, so it is given back once the description has
            // been read.
            render_->Release(target);
            format = desc.format;
        }
        SurfaceHandle surface;
        RenderResult r;
        if (flags & kTexRenderTarget) {
            r = render_->CreateRenderTarget(w, h, format, kMultisampleNone, true, &surface);
        } else {
            r = render_->CreateOffscreenPlainSurface(w, h, format, kPoolDefault, &surface);
            // A new off-screen surface has no defined contents, so it starts as opaque black; a
            // render target is not filled here.
            if (render_ok(r)) render_->ColorFill(surface, nullptr, 0xff000000u);
        }
        if (render_failed(r)) {
            StoreError(r);
            return RenderHandle();
        }
        return surface;
    }

    if (!(flags & kTexKeepFormat)) ChooseTextureFormat(format);
    // As in Direct3D, 0 levels asks for the full chain down to 1 x 1: a 256 x 64 texture gets 9
    // levels.
    std::uint32_t levels = (flags & kTexOneLevel) ? 1 : 0;
    TextureHandle texture;
    RenderResult r = render_->CreateTexture(w, h, levels, 0, format, kPoolManaged, &texture);
    if (render_failed(r)) {
        StoreError(r);
        NullMessageSink::LogWithText("LoadBMPSurface: can't create surface: ", GetLastErrorText());
        if (const char* text = format_text(format))
            NullMessageSink::Log(text);
        else
            NullMessageSink::LogWithNumber("Format : Unknown - see for yourself : ", format);
        return RenderHandle();
    }
    std::vector<std::uint8_t> top = bitmap_bgra(*bitmap);
    std::uint32_t count = render_->GetLevelCount(texture);
    for (std::uint32_t level = 0; level < count; ++level) {
        SurfaceDesc desc;
        SurfaceHandle s;
        // A level that cannot be reached ends the filling, but the texture is still returned with
        // the levels done so far.
        if (render_failed(render_->GetLevelDesc(texture, level, &desc)) ||
            render_failed(render_->GetSurfaceLevel(texture, level, &s)))
            break;
        // Level 0 is the picture itself; the smaller levels are scaled from it.
        std::vector<std::uint8_t> scaled;
        const std::uint8_t* pixels = top.data();
        if (level != 0) {
            scaled = bgra_resize(top.data(), int(w), int(h), int(desc.width), int(desc.height), ImageFilter::kTriangle);
            pixels = scaled.data();
        }
        LockedRect locked;
        if (render_ok(render_->LockRect(s, nullptr, &locked, 0))) {
            // The locked rows may be longer than the pixels need, so the converter is given the
            // pitch and steps by it.
            pixels_from_bgra(format, pixels, int(desc.width), int(desc.height), static_cast<std::uint8_t*>(locked.bits),
                             std::size_t(locked.pitch));
            render_->UnlockRect(s);
        }
        // This drops only the reference taken by GetSurfaceLevel; the level itself lives on with
        // its texture.
        render_->Release(s);
    }
    return texture;
}

// Files a device object under a new id with one reference, which belongs to the caller. `flags`
// must be those the object was made with, because they choose which typed handle receives
// `object.id`.
int GfxDevice::RegisterTexture(RenderHandle object, int flags)
{
    TextureRecord t;
    t.id = gfx_next_texture_id++;
    t.refs = 1;
    t.flags = flags;
    t.is_surface = is_surface_flags(flags);
    t.bits_per_pixel = 32;
    if (render_) {
        SurfaceDesc desc;
        if (t.is_surface) {
            t.surface.id = object.id;
            render_->GetSurfaceDesc(t.surface, &desc);
        } else {
            t.texture.id = object.id;
            render_->GetLevelDesc(t.texture, 0, &desc);
        }
        // Size and format are read back from the device, as the format may not be the one first
        // asked for.
        t.width = int(desc.width);
        t.height = int(desc.height);
        t.format = desc.format;
    }
    char name[32];
    std::snprintf(name, sizeof name, "Bitmap %d", t.id);
    t.name = name;
    int id = t.id;
    textures[id] = std::move(t);
    return id;
}

// Returns the new id, or -1 with nothing registered. Format 0 stands for the default format;
// LoadBMPSurface may change the local copy, and the caller learns the final format through
// GetTextureFormat.
int GfxDevice::CreateTextureFromBitmap(const DibBitmap* bitmap, int format, int flags)
{
    WaitForDevice();
    if (format == 0) format = default_texture_format;
    RenderHandle object = LoadBMPSurface(bitmap, format, flags);
    if (!object) return -1;
    return RegisterTexture(object, flags);
}

int GfxDevice::CreateTexture(int width, int height, const char* name, int format, int flags)
{
    WaitForDevice();
    if (format == 0) format = default_texture_format;
    // Sizes no device can hold are refused before the blank picture is made.
    if (width > kImageMaxDimension || height > kImageMaxDimension) return -1;
    // A surface is made from the size alone; only a texture needs the blank pixels.
    DibBitmap blank;
    if (is_surface_flags(flags)) {
        // Setting the fields directly leaves `pixels` empty, which is enough because the surface
        // path never calls At. The constructor would allocate 4 MiB for a 1024 x 1024 surface and
        // never use it.
        blank.width = std::max(width, 0);
        blank.height = std::max(height, 0);
    } else {
        blank = DibBitmap(width, height);
    }
    int id = CreateTextureFromBitmap(&blank, format, flags);
    if (id < 0) return -1;
    TextureRecord& t = textures[id];
    // Cut to 31 characters; without a name the record keeps the "Bitmap N" that RegisterTexture
    // gave it.
    if (name) t.name = std::string(name).substr(0, 31);
    t.resident = true;
    return id;
}

// Null for a negative or unknown id. The pointer is good only until the record is erased, which
// the last ReleaseTexture may do.
TextureRecord* GfxDevice::GetTextureRecord(int id)
{
    auto it = id >= 0 ? textures.find(id) : textures.end();
    return it != textures.end() ? &it->second : nullptr;
}

int GfxDevice::GetTextureCount()
{
    return int(textures.size());
}

int GfxDevice::GetTextureWidth(int id)
{
    TextureRecord* t = GetTextureRecord(id);
    return t ? t->width : 0;
}

int GfxDevice::GetTextureHeight(int id)
{
    TextureRecord* t = GetTextureRecord(id);
    return t ? t->height : 0;
}

// Counts the top level only: 256 x 256 at 32 bits gives 262144 bytes, with the smaller levels left
// out.
int GfxDevice::GetTextureByteSize(int id)
{
    TextureRecord* t = GetTextureRecord(id);
    return t ? t->width * t->height * t->bits_per_pixel / 8 : 0;
}

int GfxDevice::GetTextureFormat(int id)
{
    TextureRecord* t = GetTextureRecord(id);
    return t ? t->format : -1;
}

// Each added reference needs its own ReleaseTexture; an unknown id is ignored.
void GfxDevice::AddTextureRef(int id)
{
    if (TextureRecord* t = GetTextureRecord(id)) ++t->refs;
}

// Drops one reference and frees the device objects when none is left. With kTexKeepRecord the
// record stays under its id, marked as not resident, so its name and size can still be read;
// otherwise the id becomes unknown.
void GfxDevice::ReleaseTexture(int id)
{
    TextureRecord* t = GetTextureRecord(id);
    if (!t) return;
    if (--t->refs > 0) return;
    if (render_) {
        if (t->texture) render_->Release(t->texture);
        if (t->surface) render_->Release(t->surface);
    }
    // Emptied handles keep a retained record from being released twice, here or in Shutdown.
    t->texture = TextureHandle();
    t->surface = SurfaceHandle();
    t->resident = false;
    t->refs = 0;
    if (!(t->flags & kTexKeepRecord)) textures.erase(id);
}

// Gives the surface to draw to or copy from. `*release` tells who owns the reference: false for
// the record's own surface, true for the top level of a texture, which the caller has to release.
// The handle may be empty, so it needs a check before use.
SurfaceHandle GfxDevice::RecordSurface(TextureRecord& record, bool* release)
{
    *release = false;
    if (record.is_surface) return record.surface;
    SurfaceHandle s;
    if (record.texture && render_ && render_ok(render_->GetSurfaceLevel(record.texture, 0, &s))) *release = true;
    return s;
}

// Copies a rectangle after clipping it to both surfaces, and returns false when nothing is left of
// it. With `key` 0 the device copies the block; with another key the pixels are copied by hand and
// those whose colour matches the key are left out.
bool GfxDevice::CopySurfaceRect(SurfaceHandle dst, SurfaceHandle src, int dx, int dy, int sx, int sy, int w, int h,
                                std::uint32_t key)
{
    if (!render_) return false;
    render_->SetRenderState(kRsSpecularEnable, 0);
    SurfaceDesc sd, dd;
    if (render_failed(render_->GetSurfaceDesc(src, &sd)) || render_failed(render_->GetSurfaceDesc(dst, &dd)))
        return false;
    if (w <= 0 || h <= 0) return false;
    // Cutting one side moves the other by as much, so the pixels stay aligned: sx -3, dx 5 and w
    // 10 become sx 0, dx 8 and w 7. The left and top edges go first, because the right and bottom
    // limits below need the final start positions.
    if (sx < 0) w += sx, dx -= sx, sx = 0;
    if (sy < 0) h += sy, dy -= sy, sy = 0;
    if (dx < 0) w += dx, sx -= dx, dx = 0;
    if (dy < 0) h += dy, sy -= dy, dy = 0;
    if (sx + w > int(sd.width)) w = int(sd.width) - sx;
    if (sy + h > int(sd.height)) h = int(sd.height) - sy;
    if (dx + w > int(dd.width)) w = int(dd.width) - dx;
    if (dy + h > int(dd.height)) h = int(dd.height) - dy;
    if (w < 1 || h < 1) return false;

    RenderRect sr{sx, sy, sx + w, sy + h}, dr{dx, dy, dx + w, dy + h};
    // The test is on the whole word, so opaque black, 0xff000000, still works as a colour key
    // although its colour bits are 0.
    if (key == 0) {
        RenderResult r = render_->StretchRect(src, &sr, dst, &dr, kFilterNone);
        if (render_failed(r)) {
            StoreError(r);
            return false;
        }
        return true;
    }
    int bytes = sd.format == kFormatA8R8G8B8 || sd.format == kFormatX8R8G8B8 ? 4 : sd.format == kFormatR5G6B5 ? 2 : 0;
    // Pixels are copied word for word, so the destination must hold pixels of the same size.
    if (bytes == 0 || pixel_format_bytes_per_pixel(dd.format) != bytes) return false;
    LockedRect ls, ld;
    RenderResult r = render_->LockRect(src, &sr, &ls, kLockReadOnly);
    if (render_failed(r)) {
        StoreError(r);
        return false;
    }
    r = render_->LockRect(dst, &dr, &ld, 0);
    if (render_failed(r)) {
        StoreError(r);
        // The source is already locked at this point and would stay so if the destination's
        // failure returned at once.
        render_->UnlockRect(src);
        return false;
    }
    // Alpha takes no part in the match: 32-bit pixels are compared by their low 24 bits, and for
    // 16-bit surfaces the key is packed into the same form as the pixels.
    std::uint32_t key_value = bytes == 4 ? key & 0xffffffu : pixel_pack_colour(kFormatR5G6B5, key | 0xff000000u);
    for (int y = 0; y < h; ++y) {
        // A locked rectangle starts at its own top left corner, so x and y count from 0 here and
        // the offsets are not added again.
        const std::uint8_t* s = static_cast<const std::uint8_t*>(ls.bits) + std::ptrdiff_t(y) * ls.pitch;
        std::uint8_t* d = static_cast<std::uint8_t*>(ld.bits) + std::ptrdiff_t(y) * ld.pitch;
        for (int x = 0; x < w; ++x) {
            if (bytes == 4) {
                std::uint32_t v;
                std::memcpy(&v, s + 4 * x, 4);
                if ((v & 0xffffffu) != key_value) std::memcpy(d + 4 * x, &v, 4);
            } else {
                std::uint16_t v;
                std::memcpy(&v, s + 2 * x, 2);
                if (v != key_value) std::memcpy(d + 2 * x, &v, 2);
            }
        }
    }
    render_->UnlockRect(dst);
    render_->UnlockRect(src);
    return true;
}

// Makes the surface with this id the render target until EndRenderToTexture. Fails if a
// redirection is already running, since there is room for just one saved target, or if the record
// is not a live surface.
bool GfxDevice::BeginRenderToTexture(int id)
{
    TextureRecord* t = GetTextureRecord(id);
    if (rendering_to_texture || !t || !render_) return false;
    Clear(kClearTarget);
    RenderResult r = render_->GetRenderTarget(0, &saved_target);
    // Having no depth surface is not an error; the empty handle tells EndRenderToTexture that
    // there is none to restore.
    if (render_ok(r) && render_failed(render_->GetDepthStencilSurface(&saved_depth))) saved_depth = SurfaceHandle();
    SurfaceDesc desc;
    if (render_ok(r)) r = t->is_surface && t->surface ? render_->SetRenderTarget(0, t->surface) : kErrInvalidCall;
    if (render_ok(r)) r = render_->GetSurfaceDesc(saved_target, &desc);
    // The black surface takes its size and format from the old target, not from the texture.
    if (render_ok(r))
        r = render_->CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, kPoolDefault, &black_surface);
    if (render_ok(r)) r = render_->ColorFill(black_surface, nullptr, 0xff000000u);
    if (render_failed(r)) {
        StoreError(r);
        // The target may have been switched before a later step failed, so the old one is put back
        // before its reference is dropped.
        if (saved_target) render_->SetRenderTarget(0, saved_target);
        for (SurfaceHandle* s : {&black_surface, &saved_target, &saved_depth}) {
            if (*s) render_->Release(*s);
            *s = SurfaceHandle();
        }
        return false;
    }
    rendering_to_texture = true;
    return true;
}

// Puts back the target and depth surface that BeginRenderToTexture saved and drops the references
// to them.
bool GfxDevice::EndRenderToTexture()
{
    if (!rendering_to_texture || !render_) return false;
    if (black_surface) render_->Release(black_surface);
    black_surface = SurfaceHandle();
    RenderResult r = render_->SetRenderTarget(0, saved_target);
    if (render_ok(r) && saved_depth) r = render_->SetDepthStencilSurface(saved_depth);
    if (render_failed(r)) {
        // The saved handles and the flag are kept on failure, so the call can be tried again;
        // Shutdown releases them if it never succeeds.
        StoreError(r);
        return false;
    }
    render_->Release(saved_target);
    if (saved_depth) render_->Release(saved_depth);
    saved_target = saved_depth = SurfaceHandle();
    rendering_to_texture = false;
    return true;
}
