// The lens flares of the sun: a chain of coloured sprites on the line from the sun through the screen
// centre, and a grey wash of the whole screen while the sun is near the centre.
#include "effects/lens_flares.h"
#include "effects/palette.h"
#include "effects/scenery.h"

#include "core/display_state.h"
#include "core/integer_math.h"
#include "data/connect.h"
#include "dynamics/model_geometry.h"
#include "gfx/bitmaps.h"
#include "gfx/gfx_device.h"
#include "hud/camera.h"
#include "hud/g2d.h"
#include "hud/view_state.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <algorithm>
#include <cmath>

// One entry per step s = 18 - k: s = 12 sits on the sun, 0 on the screen centre, negative steps beyond.
const LensFlare lens_flare_table[LENS_FLARE_COUNT] = {
    {16, 0, 0, 0, 1},  {64, 0, 0, 0, 4},   {},  {},  {}, {6, 0, 0, 0, 2},    {64, 0, -128, 0, 15},
    {12, 0, 0, 0, 3},  {},                 {},  {},  {6, 0, 0, 0, 4},        {},
    {},                {},                 {},  {1, 0, 20, 0, 5},            {},
    {},                {1, 0, 20, 0, 6},   {},  {14, 0, 0, 14, 0},           {10, 0, 0, 0, 15},
    {18, 0, 0, 0, 14}, {},                 {4, 0, 0, 0, 12},                 {},
    {},                {},                 {12, 40, 0, 2, 2},                {},
    {80, 160, 0, 2, 1},
};

namespace {

// The sun's depth has to exceed this before x and y are divided by it, which also rules out a sun
// behind the eye.
constexpr double kSunMinDepth = 4.76837158203125e-07;
// Length of the test line toward the sun, as a multiple of sun_direction. A model beyond its far
// end does not hide the sun.
constexpr double kOcclusionLength = 20000.0;

Vector to_float(const Vector3d& v)
{
    return Vector(float(v.x), float(v.y), float(v.z));
}

} // namespace

// Tests a line from the eye toward the sun against the models of the region and stops at the first
// hit. A null region hides nothing, and objects without a model are passed over.
bool sun_hidden_by_object(Region* region)
{
    if (!region) return false;
    const bool own_craft_hides = view_mode == VIEW_EXTERNAL || view_mode == VIEW_FLEET_COMMAND;
    const Vector3d eye = view_origin.Minus(camera_offset);
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o)) {
        if (!own_craft_hides && o == player_object) continue;
        if (!o->group) continue;
        const Transform& frame = o->orientation;
        // The line is brought into the object's frame instead of the model into the world. The eye
        // is a point, so the position is subtracted before rotating; the sun direction is only
        // rotated.
        const Vector3d start = frame.InverseRotateVector(eye.Minus(o->position));
        const Vector3d end = start.Plus(frame.InverseRotateVector(sun_direction).Times(kOcclusionLength));
        float t = 0.0f;
        if (segment_hits_model(o->group, t, to_float(to_model_axes(start)), to_float(to_model_axes(end)), false, 0.0f))
            return true;
    }
    return false;
}

// Projects the sun to a pixel offset from the screen centre, then derives brightness, wash and
// sprite places from that offset. A sun at or behind the eye plane returns an empty layout.
LensFlareLayout lens_flare_layout(const Vector3d& sun_view, int scale, int centre_x, int centre_y)
{
    LensFlareLayout layout;
    if (!(sun_view.z > kSunMinDepth)) return layout;
    const float f = float(scale);
    const int dx = muldiv_float(f, float(sun_view.x), float(sun_view.z));
    const int dy = muldiv_float(f, float(sun_view.y), float(sun_view.z));
    int intensity = 128;
    int wash = 255;
    // A sun exactly at the centre has length 0 and keeps the starting values, which avoids a
    // division by zero. Otherwise both values fall with distance: at scale 320 and offset (12, 16)
    // the length is 20 and the wash 1280 / 20 = 64. At 40 pixels the wash is 32, which the test
    // below drops.
    if (dx != 0 || dy != 0) {
        const double length = std::sqrt(double(dx) * dx + double(dy) * dy);
        intensity = muldiv_saturating(scale, 64, int(length + 10.0));
        wash = muldiv_saturating(scale, 4, int(length));
    }
    layout.wash = wash > 32 ? wash : 0;
    for (int k = 0; k < LENS_FLARE_COUNT; ++k) {
        const LensFlare& e = lens_flare_table[k];
        if (intensity < 1 || (e.small == 0 && e.large == 0)) continue;
        const int s = 18 - k;
        LensFlareSprite sprite;
        sprite.index = k;
        sprite.step = s;
        // With dx = 120, step 12 lands 120 pixels from the centre, on the sun, and step -3 lands
        // 30 pixels out on the opposite side. The y offset is subtracted because screen rows count
        // downward.
        sprite.x = centre_x + muldiv_saturating(dx, s, 12);
        sprite.y = centre_y - muldiv_saturating(dy, s, 12);
        const PaletteEntry& p = base_palette[std::size_t(e.colour & 0xff)];
        int a = intensity + (e.large ? e.bias_large : e.bias_small);
        // The original's rounding: an alpha of 2 shows as 3.
        if (a == 2) a = 3;
        a = std::clamp(a, 1, 255);
        const int h = a >> 1;
        // Scales a 0 to 63 palette component by 4, mixes it toward white by h / 256 and multiplies
        // by a / 256. With a = 255 and h = 127, a component of 63 becomes 252 and one of 0 becomes
        // 126, so bright flares look whiter.
        const auto lift = [&](int c) { return ((c * 4) * (256 - h) + h * 256) * a >> 16; };
        sprite.alpha = a;
        sprite.colour = std::uint32_t(a) << 24 | std::uint32_t(lift(p.r)) << 16 | std::uint32_t(lift(p.g)) << 8 |
                        std::uint32_t(lift(p.b));
        sprite.large = e.large != 0;
        sprite.half = e.large ? e.large : e.small;
        layout.sprites.push_back(sprite);
    }
    return layout;
}

void draw_lens_flares(Region* region)
{
    if (!sun_visible) return;
    // This walks the region's objects, so it comes after the cheap visibility test and before any
    // drawing state is changed.
    if (sun_hidden_by_object(region)) return;
    g2d_begin_flat();
    if (gfx_device) {
        gfx_device->PushState(kStateAlphaBlend, 1);
        gfx_device->PushState(kStateZWrite, 0);
        if (RenderDevice* r = gfx_device->render()) {
            r->SetRenderState(kRsAlphaBlendEnable, 1);
            r->SetRenderState(kRsZWriteEnable, 0);
        }
    }
    const int half_width = screen_width >> 1;
    // Half the width serves as both projection scale and centre x, so a sun with x equal to z
    // falls on the side edge of the screen.
    const LensFlareLayout layout = lens_flare_layout(sun_view_direction, half_width, half_width, screen_height >> 1);
    // The wash goes down first so that the sprites are drawn over it.
    if (layout.wash) shade_screen(layout.wash);
    for (const LensFlareSprite& sprite : layout.sprites) {
        Bitmap* bitmap = bitmap_load(sprite.large ? "flare4.bmp" : "flare3.bmp", kBitmapKindBmp, 1555, 1);
        if (bitmap)
            draw_bitmap(sprite.y - sprite.half, sprite.y + sprite.half, sprite.x - sprite.half, sprite.x + sprite.half,
                        bitmap, sprite.alpha, sprite.colour);
    }
    g2d_end_flat();
    if (gfx_device) {
        gfx_device->PopState(kStateZWrite);
        gfx_device->PopState(kStateAlphaBlend);
    }
}
