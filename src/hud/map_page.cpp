// The map page of the information panel: the space map with its alignment grid and the planet map with
// its sweep, sector grid and swept contacts.
#include "hud/map_page.h"

#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/input_queues.h"
#include "core/integer_math.h"
#include "core/transform.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "effects/palette.h"
#include "hud/contact_list.h"
#include "hud/contact_markers.h"
#include "hud/g2d.h"
#include "hud/hud_drawer.h"
#include "hud/panel_text.h"
#include "hud/screen_batchers.h"
#include "hud/view_state.h"
#include "terrain/pte_facade.h"
#include "terrain/terrain_engine.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Draws the map page around the player, who sits at the centre of the rectangle. draw_map_page
// rebuilds the contact list and then takes one of two paths: on a planet surface it draws the
// heading line, the sector grid and the swept contacts on fixed world axes; in space it draws a
// tilted grid and contacts projected through the camera by map_project. Both paths take their
// scale from the player's radar_range_step, print range and speed for the current target, and
// store screen positions in the contacts while the mouse is over the map.
constexpr int kPlaceTop = 0;
constexpr int kPlaceRight = 4;
constexpr int kPlaceHCentre = 8;
constexpr int kPlaceBottom = 2;
constexpr double kPi = 3.14159265358979323846;

int h(int n)
{
    return muldiv_float(static_cast<float>(n), static_cast<float>(screen_height), 480.0f);
}

int to_int(double v)
{
    return truncate_to_int(static_cast<long double>(v));
}

// 2^step as a double; any step gives a finite scale.
double step_scale(int step)
{
    // The callers divide by this, so the exponent is bounded to keep the result finite and above
    // zero. Step 3 gives 8.
    return std::ldexp(1.0, std::clamp(step, -60, 60));
}

bool strictly_inside(int x, int y, int x0, int x1, int y0, int y1)
{
    // A point on the border itself is outside, unlike in overlaps, where touching edges count.
    return x0 < x && x < x1 && y0 < y && y < y1;
}

bool overlaps(int bx0, int by0, int bx1, int by1, int x0, int x1, int y0, int y1)
{
    // Expects the box corners in ascending order. It passes boxes that are partly outside, which
    // the clipped drawing then cuts.
    return bx1 >= x0 && bx0 <= x1 && by1 >= y0 && by0 <= y1;
}

std::uint32_t argb(int r, int g, int b)
{
    // The channels must already be 0..255, since a larger value would spill into the next one;
    // both users clamp first.
    return 0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}

// "R 0" and "C 0" when no target is on the map.
void draw_no_target(int x0, int x1, int y0)
{
    const int colour = hud_hidden ? 111 : hud_colour();
    draw_text("R 0", x0 + 1, y0 + h(12), kPlaceTop, 0, colour, false);
    draw_text("C 0", x1 - 1, y0 + h(12), kPlaceRight, 0, colour, false);
}

// The zoom factor in the bottom left corner: 2^exponent (exponent held in 0..30).
void draw_zoom(int x0, int y1, int exponent)
{
    char text[24];
    // The bound keeps the shift within an int: exponent 5 prints x32, and a negative one prints
    // x1.
    std::snprintf(text, sizeof text, "x%d", 1 << std::clamp(exponent, 0, 30));
    draw_text(text, x0 + 1, y1 - 1, kPlaceBottom, 0, 15, false);
}

// The target's range, the player's own speed, the target's name and its marker in the view.
void draw_target_lines(ShipRecord* player, WorldObject* target, int colour, double view_distance, int x0, int x1,
                       int y0, const Transform& camera)
{
    // The range is the gap between the two hulls, not between centres: 1000 apart with radii 50
    // and 30 gives 920. It turns negative when the spheres overlap.
    const double range = view_distance - player->radius - target->radius;
    const std::string r = format_named_value("R ", range);
    draw_text(r.c_str(), x0 + 1, y0 + h(12), kPlaceTop, 0, range < 1000000.0 ? 79 : 95, false);
    const Vector3d sight = target->position.Minus(player->position);
    // Looks at the player's velocity alone and ignores the target's. The sign picks the colour,
    // while the figure printed is the whole speed; standing still counts as not moving away.
    const bool away = player->velocity.Dot(sight) < 0.0;
    char c[32];
    std::snprintf(c, sizeof c, "C %ld", static_cast<long>(to_int(player->velocity.Length())));
    draw_text(c, x1 - 1, y0 + h(12), kPlaceRight, 0, away ? 79 : 95, false);
    draw_text(object_name(target), (x0 + x1) / 2, y0 + 1, kPlaceHCentre, 0, colour, false);
    draw_contact_marker(target, player->position, view_point(camera, target->position), colour, MARKER_BRACKET, 0, 1,
                        0);
}

} // namespace

void map_project(Vector3d* d_out, int& x, int& y, int* shade, const Vector3d& position, const Transform& camera)
{
    const ShipRecord* player = player_object;
    // Without a player the map is centred on the world origin at step 0, one unit to a pixel.
    const Vector3d from = player ? player->position : Vector3d();
    const Vector3d d = camera.RotateVector(position.Minus(from));
    const double unit = step_scale(player ? player->radar_range_step : 0);
    // View x runs along the map and view z up it; the caller subtracts y because screen rows count
    // downwards. At step 3 an offset of 800 becomes 100 pixels.
    x = to_int(d.x / unit);
    y = to_int(d.z / unit);
    if (shade) {
        const double length = d.Length();
        // The view's y axis is lost on the flat map and goes into the shade instead: 40 when level
        // with the player, 8 straight along +y, and 63 straight along -y, where 72 is cut to the
        // limit. A zero distance counts as level.
        const double uy = length > 0.0 ? d.y / length : 0.0;
        *shade = std::clamp(to_int(-32.0 * uy) + 40, 0, 63);
    }
    if (d_out) *d_out = d;
}

void palette_tint(int& r, int& g, int& b, int& a, int colour, int level)
{
    // A higher level brings the colour closer to the pure palette entry. At 223 and above nothing
    // is added; at 0 a channel of 0 is lifted to 223, so weak contacts look pale.
    const int l = std::clamp(level + 32, 0, 255);
    a = 255;
    // The mask keeps any colour number inside the 256 entries.
    const PaletteEntry& entry = current_palette[colour & 0xff];
    const auto tint = [l](int c) {
        const int add = muldiv_saturating(255 - c, 255 - l, 255);
        if (add >= 0) c += add;
        return std::clamp(c, 0, 255);
    };
    r = tint(entry.r * 4);
    g = tint(entry.g * 4);
    b = tint(entry.b * 4);
}

void draw_alignment_grid(int x0, int x1, int y0, int y1, int colour)
{
    ShipRecord* player = player_object;
    // The grid is laid out by the direction to the target, so without one there is nothing to
    // align to.
    if (!player || !player->hud_target || (player->region && player->region->planet_surface)) return;
    Transform towards;
    matrix_from_direction(towards, player->hud_target->position.Minus(player->position));
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Grid coordinates carry 16 fraction bits, in 64 bits so that the products cannot overflow. A
    // map 200 pixels wide has a half size of 100 and a spacing of 20 pixels.
    const std::int64_t s = static_cast<std::int64_t>(cx - x0) * 65536;
    const std::int64_t step = static_cast<std::int64_t>(x1 - x0) * 65536 / 10;
    const auto screen = [&](std::int64_t a, std::int64_t b, int& sx, int& sy) {
        // A point on the flat grid is turned by the target's direction and then by the inverse of
        // the ship's orientation, so the grid tilts as the ship turns relative to the target. Of
        // the result, y goes right, x goes up and z is dropped.
        const Vector3d q = player->orientation.InverseRotateVector(
            towards.RotateVector(Vector3d(static_cast<double>(a), static_cast<double>(b), 0.0)));
        sx = cx + to_int(q.y / 65536.0);
        sy = cy - to_int(q.x / 65536.0);
    };
    PrimitiveBatcher lines;
    lines.SetClip(true);
    lines.SetColor(Colour::FromPalette(colour));
    const auto line = [&](std::int64_t a0, std::int64_t b0, std::int64_t a1, std::int64_t b1) {
        int sx0, sy0, sx1, sy1;
        screen(a0, b0, sx0, sy0);
        screen(a1, b1, sx1, sy1);
        lines.AddLine(sx0, sy0, sx1, sy1);
    };
    // Eleven lines each way, from one edge of the square to the other.
    for (int k = 0; k <= 10; ++k) {
        const std::int64_t c = -s + k * step;
        line(c, -s, c, s);
        line(-s, c, s, c);
    }
    // Six arrowheads along the middle, each with its tip on the axis and two arms running back
    // half the width. On a map 200 pixels wide, the first joins (100, 0) to (0, -100) and (0,
    // 100), before the tilt.
    for (int k = 0; k <= 5; ++k) {
        const std::int64_t c = s - k * step;
        line(c, 0, c - 5 * step, -s);
        line(c, 0, c - 5 * step, s);
    }
    // The batcher gathers all 34 lines first and hands them over in one go.
    lines.Flush();
}

void draw_sector_grid(int x0, int x1, int y0, int y1, const Transform&)
{
    ShipRecord* player = player_object;
    if (!player || !terrain_engine_running() || !terrain_engine) return;
    const TerrainEngine& engine = *terrain_engine;
    const PlanetDef* planet = engine.current_planet;
    if (!planet) return;
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Pixels per world unit. At step 17 a zone 204800 units wide covers 1000 pixels, at step 20 it
    // covers 125.
    const double s = 640.0 / step_scale(player->radar_range_step);
    // Half the planet's width. Terrain coordinates count from a corner and the player's from the
    // middle, so this shifts one onto the other.
    const double e = engine.planet_size * 102400.0;
    const double px = player->position.x, py = player->position.y;
    // Terrain x runs along the map's screen x, terrain z down the screen.
    const auto sx = [&](double terrain_x) { return cx + to_int(s * (terrain_x - e - py)); };
    const auto sy = [&](double terrain_z) { return cy + to_int(s * (terrain_z - e + px)); };
    // Scene boxes change colour with the pulse, while zone boxes keep theirs.
    const int box_colour = hud_pulse == 1 ? 0 : 15;
    for (const Mzone* zone = planet->first_mzone; zone; zone = zone->next) {
        const double tx = 204800.0 * zone->zone_x, tz = 204800.0 * zone->zone_z;
        const int bx0 = sx(tx), by0 = sy(tz), bx1 = sx(tx + 204800.0), by1 = sy(tz + 204800.0);
        if (overlaps(bx0, by0, bx1, by1, x0, x1, y0, y1)) draw_box(bx0, by0, bx1, by1, 14, true);
        for (const MzoneScene* q = zone->first_scene; q; q = q->next) {
            if (!q->scene) continue;
            // The scene's extents run z min, x min, z max, x max about its placement.
            const double* ext = q->scene->extents;
            int ax0 = sx(q->x + ext[1]), ax1 = sx(q->x + ext[3]);
            int ay0 = sy(q->z + ext[0]), ay1 = sy(q->z + ext[2]);
            // A scene too small for the scale would collapse to no width, so it is widened by a
            // pixel on both sides: 50 and 50 become 49 and 51.
            if (ax0 == ax1) --ax0, ++ax1;
            if (ay0 == ay1) --ay0, ++ay1;
            if (overlaps(ax0, ay0, ax1, ay1, x0, x1, y0, y1)) draw_box(ax0, ay0, ax1, ay1, box_colour, true);
        }
    }
}

void draw_planet_contacts(int x0, int x1, int y0, int y1, const Transform& camera)
{
    ShipRecord* player = player_object;
    if (!player) return;
    const bool mouse_over = mouse_x >= x0 && mouse_x <= x1 && mouse_y >= y0 && mouse_y <= y1;
    build_contact_list(radar_region());
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const double s = 640.0 / step_scale(player->radar_range_step);

    // One sweep is 2000 timer units, mapped to a full circle of 65536: a timer of 500 gives 16384,
    // a quarter turn, which points straight up.
    const int theta = muldiv_saturating(0x10000, radar_sweep_timer, 2000);
    const double angle = theta * 2.0 * kPi / 65536.0;
    int ring = 0;
    if (player->scanner_mode == 1) {
        const int length = cx - x0 + 2;
        draw_line(cx, cy, cx + to_int(length * std::cos(angle)), cy - to_int(length * std::sin(angle)), hud_colour(),
                  true);
    } else if (player->scanner_mode == 2 || player->scanner_mode == 3) {
        // The ring exists for a quarter of the timer's range. With a half width of 100, timer 2000
        // gives radius 0, 1750 gives 50, and 1500 gives 100, which has reached the edge and counts
        // as no ring.
        ring = muldiv_saturating(cx - x0, 2000 - radar_sweep_timer, 500);
        if (ring > 1 && ring < cx - x0)
            draw_circle(cx, cy, ring, hud_colour(), 255);
        else
            ring = 0;
    }

    WorldObject* target = player->hud_target;
    const int dot = screen_width > 1023 ? 2 : 1;
    bool target_lines = false;
    const int count = contact_count;
    for (int i = 0; i < count; ++i) {
        RadarContact& contact = contact_list[i];
        WorldObject* o = contact.object;
        if (!o) continue;
        const unsigned category = object_kind_flags(o);
        // Kept are kinds with bit 0x2, kinds with bit 0x100 while radar_mode is 1, and the target
        // whatever its kind.
        if (!(category & 0x2) && !((category & 0x100) && player->radar_mode == 1) && o != target) continue;
        const double dx = o->position.x - player->position.x, dy = o->position.y - player->position.y;
        // World y runs right and world x up, the same axes as the sector grid, so that dots and
        // boxes line up.
        const int mx = to_int(s * dy), my = to_int(s * dx);
        // This comes before the inside test, so a target beyond the edge still gets its texts and
        // its bracket in the view. The player's own object is left out.
        if (o == target && o != static_cast<WorldObject*>(player)) {
            target_lines = true;
            draw_target_lines(player, o, contact.colour, o->position.Minus(player->position).Length(), x0, x1, y0, camera);
        }
        const int x = cx + mx, y = cy - my;
        if (!strictly_inside(x, y, x0, x1, y0, y1)) continue;
        DynamicObject* d = as_dynamic(o);
        int level = 0;
        bool highlighted = false;
        if (d) {
            if (player->scanner_mode == 1) {
                const double across = std::sqrt(dx * dx + dy * dy);
                // The quotient is the cosine of the angle between the contact and the sweep line;
                // above 0.95 means within about 18 degrees. A contact right on the centre is
                // skipped to avoid dividing by zero.
                if (across > 0.0 && (dx * std::sin(angle) + dy * std::cos(angle)) / across > 0.95) d->swept = 1;
            } else if ((player->scanner_mode == 2 || player->scanner_mode == 3) && ring != 0 && !d->swept) {
                // The square test is a cheap first cut before the circle test, which works in
                // doubles so that large offsets cannot overflow an int.
                if (std::abs(mx) <= ring && std::abs(my) <= ring &&
                    static_cast<double>(mx) * mx + static_cast<double>(my) * my <= static_cast<double>(ring) * ring)
                    d->swept = 1;
            }
            level = std::max<int>(d->swept, d->signal);
            highlighted = d->designation_ms != 0;
        }
        // A contact neither swept nor giving a signal stays hidden, and so does an object that is
        // not dynamic, whose level is 0. The target is exempt.
        if (level == 0 && o != target) continue;
        int r, g, b, a;
        palette_tint(r, g, b, a, contact.colour, level);
        const std::uint32_t colour = argb(r, g, b);
        fill_rect_clipped(x - dot, y - dot, x + dot, y + dot, colour, false);
        if (highlighted) draw_box(x - dot - 1, y - dot - 1, x + dot + 1, y + dot + 1, 14, false);
        if (mouse_over) {
            // contact is a reference into the list, so the position outlasts the loop. It is
            // refreshed while the mouse is over the map and left alone otherwise.
            contact.screen_x = static_cast<std::int16_t>(x);
            contact.screen_y = static_cast<std::int16_t>(y);
        }
        if (o == target && hud_blink == 1)             fill_rect_clipped(x - dot - 1, y - dot - 1, x + dot + 1, y + dot + 1, colour, false);
    }
    if (!target_lines) draw_no_target(x0, x1, y0);
    // Each step below the full planet map doubles the figure: three steps below gives x8.
    draw_zoom(x0, y1, kPlanetMapStep - player->radar_range_step);
}

void draw_map_page(int x0, int x1, int y0, int y1, const Transform& camera)
{
    ShipRecord* player = player_object;
    if (!player) return;
    // The list must be fresh before the loop below walks it, since contact_count and the entries
    // come from this call.
    build_contact_list(radar_region());
    if (player->approach_mode == 1 || player->approach_mode == 3)
        draw_contact_marker(nullptr, player->position, view_point(camera, player->approach_point), 15, MARKER_CROSS, 0,
                            1, 0);
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;

    if (player->region && player->region->planet_surface) {
        // At or beyond the planet step the range is pinned there and the whole planet is shown.
        // Contacts are then left out, because the test after the sector grid needs a smaller step.
        if (player->radar_range_step > kPlanetMapStep - 1) {
            player->radar_range_step = kPlanetMapStep;
            draw_planet_map_window(x0, y0, x1, y1);
        }
        // reach is negative, so the subtraction moves right for a positive heading[1] and the
        // addition moves up for a positive heading[0]. From x0 = 0 and cx = 100 it is -102, two
        // pixels past the edge for a full-length heading.
        const int reach = x0 - cx - 2;
        draw_line(cx, cy, cx - fixed_mul(reach, player->view_heading[1]), cy + fixed_mul(reach, player->view_heading[0]),
                  95, true);
        draw_sector_grid(x0, x1, y0, y1, camera);
        if (player->radar_range_step < kPlanetMapStep) draw_planet_contacts(x0, x1, y0, y1, camera);
        return;
    }

    draw_alignment_grid(x0, x1, y0, y1, 106);
    const bool mouse_over = mouse_x >= x0 && mouse_x <= x1 && mouse_y >= y0 && mouse_y <= y1;
    const int dot = screen_width > 1023 ? 2 : 1;
    WorldObject* target = player->hud_target;
    // The two flags differ for a target in the list but off the map: it gets its texts, yet no dot
    // is drawn for it.
    bool target_lines = false, target_placed = false;
    int tx = 0, ty = 0;
    std::uint32_t target_colour = 0;
    const int count = contact_count;
    for (int i = 0; i < count; ++i) {
        RadarContact& contact = contact_list[i];
        WorldObject* o = contact.object;
        if (!o || !(object_kind_flags(o) & 0x2)) continue;
        Vector3d d;
        int mx = 0, my = 0, shade = 0;
        map_project(&d, mx, my, &shade, o->position, camera);
        if (o == target) {
            target_lines = true;
            draw_target_lines(player, o, contact.colour, d.Length(), x0, x1, y0, camera);
        }
        const int x = cx + mx, y = cy - my;
        if (!strictly_inside(x, y, x0, x1, y0, y1)) continue;
        const int index = contact.colour == 9 ? 135 : contact.colour;
        const PaletteEntry& entry = current_palette[index & 0xff];
        // The shade from map_project brightens the palette colour: a channel of 160 with shade 40
        // becomes 200. The clamp keeps it from spilling into its neighbour in argb.
        const std::uint32_t colour = argb(std::clamp(entry.r * 4 + shade, 0, 255),
                                          std::clamp(entry.g * 4 + shade, 0, 255),
                                          std::clamp(entry.b * 4 + shade, 0, 255));
        const double length = d.Length();
        // The tail points away from the centre, up to 10 pixels long. It shortens as the contact
        // lies further off the map plane, and shrinks to nothing straight along view y.
        const double ux = length > 0.0 ? d.x / length : 0.0, uz = length > 0.0 ? d.z / length : 0.0;
        draw_line_rgb(x, y, cx + to_int(mx + 10.0 * ux), cy - to_int(my + 10.0 * uz), colour, true);
        // The target's square is put off until after the loop so that no other contact covers it.
        // It is drawn while hud_blink is 1, so the square blinks while its tail stays.
        if (o == target) {
            target_placed = true;
            tx = x;
            ty = y;
            target_colour = colour;
        } else {
            fill_rect_clipped(x - dot, y - dot, x + dot, y + dot, colour, false);
        }
        if (mouse_over) {
            contact.screen_x = static_cast<std::int16_t>(x);
            contact.screen_y = static_cast<std::int16_t>(y);
        }
    }
    if (!target_lines) draw_no_target(x0, x1, y0);
    if (hud_blink == 1 && target_placed) fill_rect_clipped(tx - dot, ty - dot, tx + dot, ty + dot, target_colour, false);
    // In space the factor counts from step 26, which shows x1; step 20 shows x64.
    draw_zoom(x0, y1, 26 - player->radar_range_step);
}
