// The heading tape and the compass rose of the HUD.
#include "hud/heading_instruments.h"

#include "core/angles.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/integer_math.h"
#include "core/transform.h"
#include "core/vector3d.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "flight/person_movement.h"
#include "gfx/bitmaps.h"
#include "hud/contact_list.h"
#include "hud/g2d.h"
#include "hud/hud_drawer.h"
#include "hud/panel_text.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/waypoints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Scales a length given for a 640-wide layout to the real screen, so sw(6) is 6 pixels at 640
// across and 12 at 1280. The marks below take most of their sizes through it, some of their
// heights too, which keeps their slopes the same on any screen shape.
int sw(int n)
{
    return muldiv_float(float(n), float(screen_width), 640.0f);
}
// The vertical counterpart of sw, measured against a 480-high layout. Text rows use it, so that
// they move apart as the screen grows taller.
int sh(int n)
{
    return muldiv_float(float(n), float(screen_height), 480.0f);
}

// The distance between two objects less both radii, as the range texts show it.
double gap_between(const WorldObject* a, const WorldObject* b)
{
    // The result goes below zero once the two spheres overlap: centres 100 apart with radii 80 and
    // 30 give -10. Neither pointer is tested here, so callers must pass real objects.
    return b->position.Minus(a->position).Length() - a->radius - b->radius;
}

std::string range_text(const char* name, const WorldObject* from, const WorldObject* to)
{
    return format_named_value(name, gap_between(from, to));
}

// The nearest object of the player's region that passes the test, by straight-line distance.
template <typename Test>
DynamicObject* nearest_in_region(ShipRecord* p, Test test)
{
    // Without a region there is no object list to walk, and the callers take the null answer as
    // "draw no mark".
    if (!p->region) return nullptr;
    DynamicObject* best = nullptr;
    double best_distance = 0.0;
    for (DynamicObject* o = p->region->objects; o; o = next_dynamic(o)) {
        // The player stands in the same list and would win at distance 0, so it is passed over
        // before the test is asked.
        if (o == p || !test(o)) continue;
        const double d = o->position.Minus(p->position).Length();
        // The null check lets the first match in whatever its distance. The strict comparison then
        // keeps the earlier object in the list when two are equally far. Radii play no part in the
        // choice, although the range text drawn for the winner subtracts them.
        if (!best || d < best_distance) {
            best = o;
            best_distance = d;
        }
    }
    return best;
}

DynamicObject* nearest_jump_point(ShipRecord* p)
{
    return nearest_in_region(p, [](DynamicObject* o) { return object_is_djp(o); });
}

DynamicObject* nearest_supply_platform(ShipRecord* p)
{
    return nearest_in_region(p, [](DynamicObject* o) { return o->IsSupplyPlatform(); });
}

// The HUD's text boxed in the HUD colour, or in the HUD colour itself when that is colour 0.
void waypoint_text(const char* text, int x, int y, int colour)
{
    // The box colour travels in bits 16 to 23 of the colour argument while the text itself is
    // drawn in colour 0; HUD colour 10 is passed as 0x0A0000.
    if (colour != 0) draw_text(text, x, y, kTextBox | kTextRight, 0, (colour & 0xff) << 16, false);
    else draw_text(text, x, y, kTextRight, 0, colour, false);
}

// The current waypoint: its number, and its range in the player's region or the name of its region.
// Answers the waypoint's position when it lies in the player's region.
bool waypoint_lines(ShipRecord* p, int right, int y, int colour, Vector3d& position)
{
    // Each early return leaves both text lines undrawn and `position` untouched, so a caller may
    // read `position` only after a true answer.
    WaypointList* list = waypoint_list_of_object(p);
    if (!list) return false;
    const int index = waypoint_list_index(list);
    const int current = waypoint_current(index);
    // Eight waypoints are accepted, 0 to 7. The check comes before waypoint_region so that a list
    // with no current waypoint is never looked up.
    if (current < 0 || current >= 8) return false;
    Region* region = waypoint_region(index, current);
    if (!region) return false;
    char line[160];
    // The shown number runs two ahead of the index, so waypoint 0 reads "WP 2" and waypoint 7
    // reads "WP 9".
    std::snprintf(line, sizeof line, "WP %d", current + 2);
    waypoint_text(line, right, y + sh(21), colour);
    bool here = region == p->region;
    std::string where;
    if (here) {
        position = waypoint_position(index, p, current);
        // A waypoint is a bare point, so only the player's own radius is taken off, unlike the
        // object ranges from gap_between.
        const double gap = position.Minus(p->position).Length() - p->radius;
        where = format_named_value("R:", gap);
    } else if (region->planet_surface) {
        where = region->name ? region->name : "";
    } else {
        where = " (" + region_display_name(region->name) + ") ";
    }
    waypoint_text(where.c_str(), right, y + sh(34), colour);
    return here;
}

// The shapes of the marks, hanging below (px, py).
void mark_shape(int kind, int px, int py, int colour)
{
    // The line calls take a palette index and the filled rectangles take an ARGB value, so both
    // forms of the same colour are needed here.
    const std::uint32_t argb = Colour::FromPalette(colour);
    switch (kind) {
    case kMarkTarget:
        draw_line(px, py, px - sw(4), py + sw(4), colour, true);
        draw_line(px, py, px + sw(4), py + sw(4), colour, true);
        break;
    case kMarkGoal:
        // Stacks four rows into a filled triangle with its point at the top: row 0 is at px alone
        // and row 3 runs from px - 3 to px + 3. Its size is in plain pixels and does not grow with
        // the screen.
        for (int row = 0; row < 4; ++row) fill_rect_clipped(px - row, py + row, px + row, py + row, argb, true);
        break;
    case kMarkWaypoint:
        fill_rect_clipped(px - sw(1), py, px + sw(1), py + sh(5), argb, true);
        break;
    case kMarkJumpPoint: {
        // An upside-down T: a stem three lines wide standing on a foot two lines thick. The foot
        // is placed with sw although it is a height, which keeps the stem as long as each half of
        // the foot.
        const int foot = py + sw(6);
        for (int dx = -1; dx <= 1; ++dx) draw_line(px + dx, py, px + dx, foot, colour, true);
        for (int dy = 0; dy <= 1; ++dy) draw_line(px - sw(6), foot - dy, px + sw(6), foot - dy, colour, true);
        break;
    }
    case kMarkSupply: {
        // An upside-down Y: a stem that splits at `fork` into two legs. The whole figure is drawn
        // twice, one pixel apart, to make it two pixels wide.
        const int fork = py + sw(3);
        for (int dx = 0; dx <= 1; ++dx) {
            draw_line(px + dx, py, px + dx, fork, colour, true);
            draw_line(px + dx, fork, px + dx - sw(6), fork + sw(3), colour, true);
            draw_line(px + dx, fork, px + dx + sw(6), fork + sw(3), colour, true);
        }
        break;
    }
    // An unknown kind draws nothing.
    default:
        break;
    }
}

// The point on the compass ring at `radius` for a bearing (0 ahead, up on the screen).
void ring_point(int x, int y, int radius, int bearing, double& px, double& py, double& sine, double& cosine)
{
    std::int32_t c = 0, s = 0;
    // Shifting a 16-bit angle into the high half gives the 32-bit angle the sine routine takes,
    // and the unsigned cast makes negative bearings wrap: -0x4000 becomes 0xC0000000, three
    // quarters of a turn. The results are fixed point with 1.0 at 2^30, hence the divisor below.
    sin_cos_binary_angle(c, s, std::uint32_t(bearing) << 16);
    sine = s / 1073741824.0;
    cosine = c / 1073741824.0;
    px = x + radius * sine;
    // Screen y grows downward, so the cosine is subtracted. Bearing 0 lands at (x, y - radius) and
    // bearing 0x4000 at (x + radius, y), to the right.
    py = y - radius * cosine;
}

} // namespace

int heading_degrees(int angle)
{
    // Half a degree is about 91 of the 65536 steps, so adding it makes the later truncation round
    // to nearest. Angle 16384 becomes 16475 and gives 90. Angle -16384 becomes -16293, wraps to
    // 49243 and gives 270, while -1 becomes 90 and gives 0.
    int a = std::int16_t(angle) + 91;
    if (a < 0) a += 65536;
    return int(std::int64_t(a) * 360 / 65536) % 360;
}

int bearing_angle(const Vector3d& direction)
{
    ShipRecord* p = player_object;
    // In the player's own axes x points ahead and y to the right. With no player the direction is
    // used as if it were already in those axes.
    Vector3d local = p ? p->orientation.InverseRotateVector(direction) : direction;
    local.z = 0.0;
    // A target straight above or below has no bearing once the height is gone. It counts as dead
    // ahead, and normalising a zero vector is avoided.
    if (local.Length() == 0.0) return 0;
    local = local.Normalized();
    // The sine is scaled to a full 32-bit range. The clamp is needed because a sine of exactly 1
    // would give 2^31, one more than the int32 cast below can hold.
    const double sine = std::clamp(local.y * 2147483648.0, -2147483647.0, 2147483647.0);
    int angle = asin_fixed(std::int32_t(sine));
    // The arcsine covers only the front half, so directions behind are mirrored about the side
    // axis, keeping their sign. A target 30 degrees off the tail to the right has arcsine 5461 and
    // becomes 32768 - 5461 = 27307, which is 150 degrees.
    if (local.x < 0.0) angle = (angle >= 0 ? 0x8000 : -0x8000) - angle;
    return angle;
}

void draw_bearing_marker(int x, int y, int half_width, int height, int step, int kind, const Vector3d& direction,
                         bool on_tape)
{
    const int colour = hud_colour();
    // The legend form ignores half_width, height, step and direction, which is why its callers
    // pass zeros and an empty vector.
    if (!on_tape) {
        mark_shape(kind, x, y, colour);
        return;
    }
    // 1820 angle steps are about 10 degrees, so `step` is the number of pixels per 10 degrees.
    // With step 32 a bearing of 8192 (45 degrees) lies 144 pixels to the right; on a tape of half
    // width 100 it is held at the edge.
    int offset = muldiv_saturating(bearing_angle(direction), step, 1820);
    if (offset > half_width || offset < -half_width) {
        // Leaving out the mark during one phase of the pulse makes it blink, which tells a mark
        // held at the edge from one at its true place.
        if (hud_pulse) return;
        offset = offset > 0 ? half_width : -half_width;
    }
    mark_shape(kind, x + offset, y + height, colour);
}

void draw_waypoint_markers(int x, int y, int half_width, int heading, int compact)
{
    ShipRecord* p = player_object;
    if (!p) return;
    const int colour = hud_colour();
    const int d = heading_degrees(heading);
    const int row = y + sh(9) / 2 - 1;
    char text[160];
    std::snprintf(text, sizeof text, "%d", d);
    draw_text(text, x, row, kPlaceCentred, 0, colour, false);
    WorldObject* goal = navigation_goal(p);
    if (goal && goal != p) {
        std::snprintf(text, sizeof text, "%s %s", message_text("HUD_FPP"), object_name(goal));
        draw_text(text, x, y - 3, kTextHCentre | kTextBottom, 0, colour, false);
    }
    if (!compact) {
        const int box = sw(16) + 1;
        draw_box(x - box, y - 2, x + box, y + sh(9) + 2, colour, true);
        draw_line(x - half_width, y + 4 + sh(9), x + half_width, y + 4 + sh(9), colour, true);
        const int count = half_width / 12;
        // The place of the next multiple of ten to the right of the centre, at 32 pixels per 10
        // degrees. Heading 123 gives x + 7 * 32 / 10 = x + 22 with the label 130; heading 120
        // gives x + 32 and also 130.
        const int first = x + (10 - d % 10) * 32 / 10;
        const int first_value = (d / 10 * 10 + 10) % 360;
        for (int k = 0; k < count; ++k)
            for (int side : {1, -1}) {
                const int lx = side > 0 ? first + 32 * k : first - 32 * (k + 1);
                // Values to the left can fall below zero, and % keeps the sign, so 360 is added
                // before the second %. At heading 355 the first label is 0, and its left neighbour
                // goes from -10 to 350.
                const int value = side > 0 ? (first_value + 10 * k) % 360 : ((first_value - 10 * (k + 1)) % 360 + 360) % 360;
                // Labels that would run into the boxed heading in the middle are left out; their
                // ticks are still drawn below.
                if (lx >= x - box && lx <= x + box) continue;
                std::snprintf(text, sizeof text, "%d", value);
                draw_text(text, lx, row, kPlaceCentred, 0, colour, false);
            }
        const int leftmost = first - 32 * count;
        for (int k = 0; k <= 2 * count; ++k)
            draw_line(leftmost + 32 * k, y + sh(9) + 2, leftmost + 32 * k, y + sh(9) + 4, colour, true);
    }
    // Puts the marks one pixel under the tape's base line, which is drawn at y + 4 + sh(9).
    const int mark_height = sh(9) + 5;
    if (goal && goal != p)
        draw_bearing_marker(x, y, half_width, mark_height, 32, kMarkGoal, goal->position.Minus(p->position), true);
    WorldObject* target = p->hud_target;
    // Decides whether the extra legend column at the left edge is drawn. Each row there pairs a
    // mark with its range text, right-aligned at range_x so that the text ends short of the mark.
    const bool foot = is_fleet_slot_66(p);
    const int legend_x = x - half_width - sw(16), range_x = x - half_width - sw(24);
    if (target) {
        draw_bearing_marker(x, y, half_width, mark_height, 32, kMarkTarget, target->position.Minus(p->position), true);
        if (foot) {
            draw_bearing_marker(legend_x, y - sh(8), 0, 0, 0, kMarkTarget, Vector3d(), false);
            draw_text(range_text("T:", p, target).c_str(), range_x, y - sh(12), kTextRight, 0, colour, false);
        }
    }
    if (foot) {
        const struct {
            DynamicObject* object;
            int kind, legend_y;
        } marks[] = {{nearest_jump_point(p), kMarkJumpPoint, y + sh(2)}, {nearest_supply_platform(p), kMarkSupply, y + sh(12)}};
        for (const auto& m : marks) {
            if (!m.object) continue;
            draw_bearing_marker(x, y, half_width, mark_height, 32, m.kind, m.object->position.Minus(p->position), true);
            draw_bearing_marker(legend_x, m.legend_y, 0, 0, 0, m.kind, Vector3d(), false);
            draw_text(range_text(m.kind == kMarkJumpPoint ? "D:" : "S:", p, m.object).c_str(), range_x, m.legend_y - sh(4), kTextRight, 0, colour, false);
        }
    }
    Vector3d waypoint;
    // waypoint_lines draws its text in either case; the mark on the tape follows only when the
    // waypoint shares the player's region and so has a usable position.
    if (waypoint_lines(p, x + half_width, y, colour, waypoint))
        draw_bearing_marker(x, y, half_width, mark_height, 32, kMarkWaypoint, waypoint.Minus(p->position), true);
}

void draw_compass_icon(int x, int y, int ring, int bearing, int tx0, int ty0, int tx1, int ty1, const char* text,
                       int text_colour)
{
    double px, py, sine, cosine;
    ring_point(x, y, ring, bearing, px, py, sine, cosine);
    if (Bitmap* caret = bitmap_load("caret.bmp", kBitmapKindBmp, 1555, 1)) {
        // Across the ring along (cosine, sine), outward along (sine, -cosine); the caret's top row
        // lies outward so that its point faces the centre.
        const double half_w = sw((tx1 - tx0) / 4), half_h = sh((ty1 - ty0) / 4);
        const auto corner = [&](double u, double v, int& cx, int& cy) {
            cx = int(std::lround(px + u * cosine + v * sine));
            cy = int(std::lround(py + u * sine - v * cosine));
        };
        int x1, y1, x2, y2, x3, y3, x4, y4;
        corner(-half_w, half_h, x1, y1);
        corner(half_w, half_h, x2, y2);
        corner(half_w, -half_h, x3, y3);
        corner(-half_w, -half_h, x4, y4);
        draw_bitmap_quad(x1, y1, x2, y2, x3, y3, x4, y4, float(tx0), float(ty0), float(tx1), float(ty1), caret, 1,
                         Colour::FromPalette(text_colour));
    }
    // Null and empty text both mean no label. The label does not depend on the caret bitmap, so it
    // is drawn even when that fails to load.
    if (text && *text) {
        double tx, ty;
        ring_point(x, y, ring * 6 / 5, bearing, tx, ty, sine, cosine);
        draw_text(text, int(std::lround(tx)), int(std::lround(ty)), kPlaceCentred, 0, text_colour, false);
    }
}

void draw_compass_rose(int x, int y, int radius, int ring, int heading, std::uint32_t argb)
{
    ShipRecord* p = player_object;
    if (!p) return;
    const int colour = hud_colour();
    if (Bitmap* rose = bitmap_load("hud128.bmp", kBitmapKindBmp, 1555, 1)) {
        std::int32_t c = 0, s = 0;
        sin_cos_binary_angle(c, s, std::uint32_t(std::uint16_t(heading)) << 16);
        const double cosine = c / 1073741824.0, sine = s / 1073741824.0;
        int px[4], py[4];
        const int du[4] = {-1, 1, 1, -1}, dv[4] = {-1, -1, 1, 1};
        // Turns the four corners of a square around its centre. With y growing downward a positive
        // heading turns the picture clockwise: at 0x4000 the top left corner moves to the top
        // right.
        for (int k = 0; k < 4; ++k) {
            const double u = du[k] * radius, v = dv[k] * radius;
            px[k] = x + int(std::lround(u * cosine - v * sine));
            py[k] = y + int(std::lround(u * sine + v * cosine));
        }
        draw_bitmap_quad(px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3], 0.0f, 0.0f, float(rose->width),
                         float(rose->height), rose, 1, argb);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d", heading_degrees(heading));
    draw_text(text, x, y - 2, kTextHCentre | kTextBottom, 0, colour, false);
    const bool foot = is_fleet_slot_66(p);
    WorldObject* goal = navigation_goal(p);
    // The carets take their bearing from the player's nose, which is already relative, so the
    // heading that turns the rose is not added to them.
    if (goal && goal != p)
        draw_compass_icon(x, y, ring, bearing_angle(goal->position.Minus(p->position)), 62, 0, 112, 29, nullptr,
                          colour);
    if (WorldObject* target = p->hud_target) {
        // An empty string instead of a null keeps the call below the same in both cases, and
        // draw_compass_icon prints nothing for it.
        const std::string range = foot ? range_text("T:", p, target) : std::string();
        draw_compass_icon(x, y, ring, bearing_angle(target->position.Minus(p->position)), 62, 0, 112, 29,
                          range.c_str(), contact_colour(target));
    }
    if (foot) {
        if (DynamicObject* jump = nearest_jump_point(p))
            draw_compass_icon(x, y, ring, bearing_angle(jump->position.Minus(p->position)), 119, 0, 167, 29,
                              range_text("D:", p, jump).c_str(), colour);
        if (DynamicObject* supply = nearest_supply_platform(p))
            draw_compass_icon(x, y, ring, bearing_angle(supply->position.Minus(p->position)), 169, 0, 251, 56,
                              range_text("S:", p, supply).c_str(), colour);
    }
    Vector3d waypoint;
    // The rose shows the waypoint as text alone, so both the answer and the position are dropped.
    waypoint_lines(p, x + radius, y, colour, waypoint);
}

void apply_alpha_mask(Bitmap* texture, const char* mask)
{
    // The pixel access below indexes `rows` by height and steps four bytes per pixel, so a bitmap
    // of another format or with too few rows has to be turned away first.
    if (!texture || !(texture->flags & kBitmap8888) || texture->width <= 0 || texture->height <= 0 ||
        texture->rows.size() < std::size_t(texture->height))
        return;
    const auto pixel = [&](int x, int y) { return texture->rows[std::size_t(y)] + std::size_t(x) * 4; };
    std::uint32_t first;
    std::memcpy(&first, pixel(0, 0), 4);
    // A first pixel that is not opaque is taken to mean that the texture already carries its own
    // alpha, which must not be overwritten. The test comes before the mask is loaded, so such a
    // texture costs no load.
    if ((first >> 24) != 0xff) return;
    Bitmap* m = mask ? bitmap_load(mask, kBitmapKindBmp, 1555, 1) : nullptr;
    const bool masked = m && (m->flags & kBitmap1555) && m->width > 0 && m->height > 0 &&
                        m->rows.size() >= std::size_t(m->height);
    // A mask that cannot be read leaves the texture as it is.
    if (mask && !masked) return;
    for (int y = 0; y < texture->height; ++y)
        for (int x = 0; x < texture->width; ++x) {
            std::uint32_t alpha = 0xff;
            if (masked) {
                // Maps each pixel to the mask by proportion: for a texture 256 wide and a mask 128
                // wide, x = 255 reads mask column 127. The index stays below the mask's width
                // because x is below the texture's.
                const int mx = int(std::int64_t(x) * m->width / texture->width);
                const int my = int(std::int64_t(y) * m->height / texture->height);
                std::uint16_t texel;
                std::memcpy(&texel, m->rows[std::size_t(my)] + std::size_t(mx) * 2, 2);
                // A 1555 texel has a single alpha bit at the top, so the result is fully opaque or
                // fully clear with nothing between.
                alpha = texel & 0x8000 ? 0xff : 0;
            }
            std::uint32_t v;
            std::memcpy(&v, pixel(x, y), 4);
            // The low 24 bits hold the colour and are kept; only the top byte is replaced.
            v = (v & 0x00ffffffu) | alpha << 24;
            std::memcpy(pixel(x, y), &v, 4);
        }
}
