// The planet map in the information panel: the terrain's map texture, cut round by its mask and drawn
// centred in the panel.
#include "terrain/pte_facade.h"

#include "gfx/bitmaps.h"
#include "gfx/gfx_device.h"
#include "hud/g2d.h"
#include "hud/heading_instruments.h"
#include "terrain/terrain_engine.h"

#include <cstddef>

namespace {

constexpr int kFormatA8R8G8B8 = 21;

// A bitmap without pixels of its own standing for the map texture (its id is set before each use).
Bitmap& planet_map_bitmap()
{
    static Bitmap bitmap = [] {
        Bitmap b;
        b.width = 256;
        b.height = 256;
        b.flags = kBitmapTexture;
        b.name = "planet map";
        return b;
    }();
    return bitmap;
}

// The terrain writes the map with opaque pixels whenever it moves; the mask's alpha is put back then
// (the mask routine leaves a map whose first pixel is no longer opaque as it is).
void refresh_map_mask(int texture)
{
    int format = 0, pitch = 0;
    auto* bits = static_cast<std::uint8_t*>(gfx_device->LockTexture(texture, &format, &pitch));
    if (!bits) return;
    const int width = gfx_device->GetTextureWidth(texture), height = gfx_device->GetTextureHeight(texture);
    if (format == kFormatA8R8G8B8 && width > 0 && height > 0) {
        if (pitch <= 0) pitch = width * 4;
        Bitmap view;
        view.width = width;
        view.height = height;
        view.flags = kBitmap8888;
        view.rows.resize(std::size_t(height));
        for (int y = 0; y < height; ++y) view.rows[std::size_t(y)] = bits + std::ptrdiff_t(y) * pitch;
        apply_alpha_mask(&view, "mapmask.bmp");
    }
    gfx_device->UnlockTexture(texture);
}

} // namespace

void draw_planet_map_window(int left, int top, int right, int bottom)
{
    const float cx = float(left + right) / 2.0f, cy = float(top + bottom) / 2.0f;
    if (cx - float(left) > 127.0f) left = int(cx - 127.0f);
    if (float(right) - cx > 127.0f) right = int(cx + 127.0f);
    if (cy - float(top) > 127.0f) top = int(cy - 127.0f);
    if (float(bottom) - cy > 127.0f) bottom = int(cy + 127.0f);
    const int texture = terrain_engine ? terrain_engine->tmap_texture : -1;
    if (texture >= 0 && gfx_device) {
        refresh_map_mask(texture);
        Bitmap& map = planet_map_bitmap();
        map.texture_id = texture;
        const float l = cx - float(left), r = float(right) - cx, t = cy - float(top), b = float(bottom) - cy;
        const int ua = l >= 127.0f ? 0 : int(128.0f - l), ub = r >= 127.0f ? 255 : int(r + 128.0f);
        const int va = t >= 127.0f ? 0 : int(128.0f - t), vb = b >= 127.0f ? 255 : int(b + 128.0f);
        draw_bitmap_part(top, bottom, left, right, &map, va, vb, ua, ub, 2, 0xffffffffu);
    }
    g2d_end_flat();
}
