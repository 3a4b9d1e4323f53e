// The space backdrop: the sun's direction for the frame, the sun sprite, the debris around the camera and
// a field of stars that stays at a fixed distance around the camera.
#include "effects/scenery.h"

#include "core/display_state.h"
#include "core/fast_sqrt.h"
#include "core/game_random.h"
#include "core/integer_math.h"
#include "core/matrix.h"
#include "core/render_switches.h"
#include "core/transform.h"
#include "data/connect.h"
#include "gfx/bitmaps.h"
#include "gfx/gfx_device.h"
#include "hud/camera.h"
#include "hud/g2d.h"
#include "hud/screen_batchers.h"
#include "hud/view_state.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device.h"
#include "terrain/day_clock.h"
#include "terrain/terrain_engine.h"

#include <bit>

Vector3d starfield[STAR_COUNT];
std::uint32_t star_colours[STAR_COUNT];
std::uint8_t backdrop_debris_ready = 0;
Vector3d sun_direction(0.0, 0.0, -1.0);
Vector3d sun_view_direction;
std::int32_t sun_visible = 0;

namespace {

// A star further than this (squared) from the camera is put back on the near sphere.
constexpr double kStarRangeSquared = 9e8;
constexpr float kStarSphere = 27000.0f;
constexpr float kStarSpread = 30000.0f;
// The sun counts as in front of the eye only beyond this depth of its unit direction.
constexpr double kSunMinDepth = 4.76837158203125e-07;
constexpr int kDayMinutes = 1440;

// The third column of a rotation, negated: where the view's -z axis points.
Vector3d negated_third_column(const Transform& t)
{
    const Vector3d c = matrix_column(t.rotation, 2);
    return Vector3d(-c.x, -c.y, -c.z);
}

// The minute of the planet's day at the camera; 0 while no terrain engine runs.
int planet_minute(Region* region)
{
    if (!terrain_engine) return 0;
    Vector3d eye;
    camera_position(eye);
    // Without a loaded planet (no size) or a day of no length, the part it would give is left out.
    std::int64_t minute = 0;
    if (planet_size > 0)
        minute = truncate_to_int(static_cast<long double>(eye.y) * kDayMinutes /
                                 (static_cast<long double>(planet_size) * 800.0L * 256.0L));
    const int day_length = planet_day_length(region);
    if (day_length > 0) minute += muldiv_saturating(terrain_engine->GetDayClock(), kDayMinutes, day_length);
    // A minute of the day, whatever the sum came to.
    minute %= kDayMinutes;
    if (minute < 0) minute += kDayMinutes;
    return static_cast<int>(minute);
}

void draw_sun()
{
    const int half_width = screen_width >> 1, half_height = screen_height >> 1;
    const Vector3d& s = sun_view_direction;
    if (!(s.z > kSunMinDepth)) return;
    // A 90-degree projection, whatever the camera's field of view.
    const int sx = half_width + muldiv_float(float(half_width), float(s.x), float(s.z));
    const int sy = half_height - muldiv_float(float(half_width), float(s.y), float(s.z));
    if (sx < 0 || sx >= screen_width - 1 || sy < 0 || sy >= screen_height - 1) return;
    sun_visible = 1;
    const int r = muldiv_float(10.0f, float(screen_height), 480.0f);
    if (Bitmap* sun = bitmap_load("flare6.bmp", kBitmapKindBmp, 1555, 1))
        draw_bitmap(sy - r, sy + r, sx - r, sx + r, sun, 255, 0xFFFFFFFFu);
}

void draw_stars(const Transform& view)
{
    const int w = screen_width, h = screen_height;
    const Vector3d eye = view_origin;
    RenderDevice* direct = gfx_device && gfx_device->IsDirect3D() ? gfx_device->render() : nullptr;
    PrimitiveBatcher batch;
    batch.SetBlend(5, 2); // source alpha, one: the stars add light
    if (direct) direct->SetRenderState(kRsPointSize, std::bit_cast<std::uint32_t>(1.2f));
    batch.SetColor(0x9F9F9F9Fu);
    for (int i = 0; i < STAR_COUNT; ++i) {
        Vector3d v = view.RotateVector(starfield[i].Minus(eye));
        if (v.Dot(v) > kStarRangeSquared) {
            place_star(eye, i, false);
            v = view.RotateVector(starfield[i].Minus(eye));
            if (v.Dot(v) > kStarRangeSquared) continue;
        }
        if (!(v.z > 0)) continue;
        batch.SetColor(star_colours[i]);
        const int x = (w >> 1) + (muldiv_float(float(2 * w), float(v.x), float(v.z)) >> 2);
        const int y = (h >> 1) - (muldiv_float(float(2 * w), float(v.y), float(v.z)) >> 2);
        if (x >= 0 && x < w - 1 && y >= 0 && y < h - 1) batch.AddPoint(x, y + 1);
    }
    batch.Flush();
    if (direct) direct->SetRenderState(kRsPointSize, std::bit_cast<std::uint32_t>(1.0f));
}

} // namespace

void place_star(const Vector3d& centre, int index, bool anywhere)
{
    float x, y, z, length2;
    do {
        x = float(game_rand() * 2) / 32767.0f - 1.0f;
        y = float(game_rand() * 2) / 32767.0f - 1.0f;
        z = float(game_rand() * 2) / 32767.0f - 1.0f;
        length2 = x * x + y * y + z * z;
    } while (length2 == 0.0f);
    const float k = 1.0f / fast_sqrt(length2);
    const float distance = anywhere ? float(game_rand()) * kStarSpread / 32767.0f * k : kStarSphere * k;
    starfield[index] = centre.Plus(Vector3d(x, y, z).Times(distance));
}

void stars_init()
{
    sun_direction = random_signed_unit_vector();

    const auto channel = [] { return std::uint32_t((1.0 - game_rand() * 0.5 / 32767.0) * 255.0); };
    for (int i = 0; i < STAR_COUNT; ++i) {
        place_star(view_origin, i, true);
        const std::uint32_t red = channel(), green = channel(), blue = channel();
        star_colours[i] = 0xC0000000u | red << 16 | green << 8 | blue;
    }
}

void update_sun_direction(Region* region, int kind, Transform& view, const Transform& camera)
{
    view = camera;
    if (kind == 0) {
        // Every space region has the same sun.
        Transform sun;
        sun.RotateZ(0xC4D00000u);
        sun.RotateY(0x105B0000u);
        sun_direction = matrix_column(sun.rotation, 0).Normalized();
        sun_view_direction = view.RotateVector(sun_direction);
        return;
    }
    // On a planet the sun turns once a day about the x axis: overhead at half a day.
    const int a = planet_minute(region) * 65536 / kDayMinutes;
    view.RotateX(std::uint32_t(-a & 0xFFFF) << 16);
    sun_view_direction = negated_third_column(view);
    Matrix turn;
    turn.RotateLocalX(float(a) / 65536.0f * 360.0f);
    sun_direction = Vector3d(-turn.m[2][0], -turn.m[2][1], -turn.m[2][2]);
}

// The flag is the scene drawing's; the backdrop draws the same whatever it is.
void draw_space_backdrop(Region* region, const Transform& camera, int)
{
    if (!region) return;
    if (!stars_ready) {
        stars_init();
        stars_ready = 1;
    }
    const int kind = region->planet_surface;
    Transform view;
    update_sun_direction(region, kind, view, camera);
    sun_visible = 0;
    draw_sun();
    if (kind != 0) return;
    spawn_debris_cluster(region, view_origin, view);
    if (render_switches[SWITCH_DYNAMIC_STARS_FX] && view_mode != VIEW_FLEET_COMMAND) draw_stars(view);
}
