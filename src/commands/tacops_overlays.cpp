// The layers the tactical screen draws over its map: the object markers with the launch flare and the
// set-position marker, the stalks that tie points to the ground or the grid plane, the waypoint lists of
// the craft groups, and text at world points. Whatever can be clicked goes into the display list.
#include "commands/craft_groups.h"
#include "commands/order_request.h"
#include "commands/tacops.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/integer_math.h"
#include "core/transform.h"
#include "crew/craft_weapons.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/capture.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_geometry.h"
#include "gfx/bitmaps.h"
#include "hud/camera.h"
#include "hud/contact_markers.h"
#include "hud/g2d.h"
#include "hud/panel_text.h"
#include "hud/scene_draw.h"
#include "hud/screen_projection.h"
#include "world/fleet_records.h"
#include "world/waypoints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

Vector3d tacops_ots_point;
int tacops_set_marker_colour = 15;
// Phase of the flare animation, kept between frames in the range 0 to 1999.
int tacops_flare_ms = 0;

namespace {

// The flag bit of a person to be evacuated (the crew person's order-list bit).
constexpr std::uint32_t OBJECT_EVACUEE = 0x08000000u;
// Metres in one foot, used to show stalk heights in feet.
constexpr double FEET = 0.3048;

bool is_evacuee(const WorldObject* o)
{
    return (o->flags & OBJECT_EVACUEE) != 0;
}

// The screen point of a world point under the screen's camera, when it lies in front.
bool screen_point(const Vector3d& world, int& x, int& y, Vector3d* view_out = nullptr)
{
    // The view-space point is handed out even when the function returns false, so callers must
    // test the result before relying on v. Projection is tried only after the in-front test has
    // passed.
    const Vector3d v = view_point(camera_transform, world);
    if (view_out) *view_out = v;
    return tacops_point_in_front(v) && project_to_screen(v, x, y);
}

// A palette colour with its components scaled by a / 256 and alpha a.
std::uint32_t faded_palette(int index, int a)
{
    // Colour and alpha fall together: with a = 128 a component of 200 becomes 100.
    const std::uint32_t c = Colour::FromPalette(index);
    const int r = int(c >> 16 & 0xff) * a / 256, g = int(c >> 8 & 0xff) * a / 256, b = int(c & 0xff) * a / 256;
    return std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}

// The flare over the OTS detonation point while a launch is being set up.
void draw_launch_flare()
{
    if (tacops_ots_state == 0 || tacops_view_mode == TACOPS_MAP) return;
    Vector3d v;
    int x = 0, y = 0;
    if (!screen_point(tacops_ots_point, x, y, &v)) return;
    // The phase runs at twice the frame time, so a full cycle lasts about a second. It stands
    // still on frames where the point cannot be projected, because the return above comes first.
    tacops_flare_ms += 2 * frame_ms;
    if (tacops_flare_ms > 1999) tacops_flare_ms = 0;
    float blast = 0.0f;
    const int definition = weapon_class_by_item(weapon_slot_item(tacops_ots_slot));
    // A definition index of zero or beyond the table leaves blast at 0, and the flare is then
    // drawn with r = 1.
    if (definition > 0 && definition < object_definitions.count)
        blast = object_definitions.table[std::size_t(definition)].engage_range_high;
    const double scale = double(view_projection.m[0][0]) * screen_half_width;
    // The blast diameter is scaled by perspective, then halved to a radius; the added 1 keeps a
    // distant flare from vanishing. For blast 500, scale 800 and depth 4000 this is 1000 * 800 /
    // 4000 = 200, halved to 100, plus 1.
    const int r = (muldiv_saturating(truncate_to_int(2.0L * blast), truncate_to_int(scale), truncate_to_int(v.z)) >> 1) +
                  1;
    // Alpha falls evenly over the whole cycle, while the size grows only during the first half. At
    // phase 1000 alpha is 127 and t has reached its peak of 1000 / 800, or 1.25 times r, which it
    // then holds.
    const int a = 255 * (2000 - tacops_flare_ms) / 2000;
    const int g = std::min(tacops_flare_ms, 1000);
    const int t = muldiv_saturating(r, g, 800);
    Bitmap* flare = bitmap_load("flare4.bmp", kBitmapKindBmp, 1555, 0);
    if (!flare) return;
    draw_bitmap(y - t, y + t, x - t, x + t, flare, 1, faded_palette(tacops_ots_state == 2 ? 99 : 79, a));
}

// The circle and the four ticks of the set position.
void draw_set_position()
{
    if (!tacops_position_set || tacops_view_mode == TACOPS_MAP) return;
    Vector3d v;
    int x = 0, y = 0;
    if (!screen_point(tacops_set_position, x, y, &v)) return;
    // The circle shrinks with depth but not below 3 pixels: depth 50 gives 20, and from about 334
    // outwards the minimum applies.
    const int r = std::max(3, truncate_to_int(1000.0L / v.z));
    draw_circle(x, y, r, tacops_set_marker_colour, 255);
    PrimitiveBatcher ticks;
    ticks.SetClip(true);
    ticks.SetColor(Colour::FromPalette(tacops_set_marker_colour));
    ticks.AddLine(x + r, y, x + r + 25, y);
    ticks.AddLine(x - r, y, x - r - 25, y);
    ticks.AddLine(x, y - r, x, y - r - 25);
    ticks.AddLine(x, y + r, x, y + r + 25);
}

// The selected group's colour wins over the others. The remaining ranges match the group codes of
// the craft menu: 0 for the command entry, then blocks of 16 for FC, SC and OC.
int list_colour(int n)
{
    if (n == tacops_selected_group) return 15;
    if (n == 0) return 7;
    if (n <= 16) return 10;
    if (n <= 32) return 14;
    if (n <= 48) return 9;
    return 4;
}

} // namespace

bool tacops_point_in_front(const Vector3d& view)
{
    // Written as a negated comparison so that a NaN depth is rejected as well.
    if (!(view.z >= kMinProjectionDepth)) return false;
    const double across = double(view_projection.m[0][0]) * screen_half_width;
    const double up = double(view_projection.m[1][1]) * screen_half_height;
    const double ratio = across != 0.0 ? up / across : 1.0;
    // The test is a pyramid and not the exact screen edge: x may reach 45 degrees to either side,
    // and y is limited by the ratio of the two projection scales. With a ratio of 1.5, y must stay
    // below z / 1.5. A point that passes can still lie off the screen.
    return std::fabs(view.x) < view.z && std::fabs(view.y * ratio) < view.z;
}

void TacopsPlotPoint(int x, int y, int colour)
{
    // TacopsDrawMarkers also hands over points outside the window, so they are dropped here. The
    // x1 and y1 edges count as inside.
    if (x < clip_window.x0 || x > clip_window.x1 || y < clip_window.y0 || y > clip_window.y1) return;
    draw_pixel(x, y, colour);
}

void TacopsWorldText(const char* text, const Vector3d& point, int flags, int font, std::uint32_t colour,
                     int max_length)
{
    if (!text) return;
    int x = 0, y = 0;
    if (!screen_point(point, x, y)) return;
    std::string shown = text;
    // A negative max_length means no limit.
    if (max_length >= 0 && std::size_t(max_length) < shown.size()) shown.resize(std::size_t(max_length));
    draw_text_rgb(shown.c_str(), x, y, flags, font, colour, 0x3F3F3Fu, true, true);
}

bool tacops_object_visible(WorldObject* object)
{
    if (!object) return false;
    // Tested before the conversion to a dynamic object, so that evacuees and the commanded object
    // count as visible whatever their type.
    if (tacops_view_mode == TACOPS_CLOSE || is_evacuee(object) || object == commanded_object) return true;
    const DynamicObject* o = as_dynamic(object);
    if (!o) return false;
    return o->fleet_slot >= 0 || o->crew_index >= 0 || is_fleet_record(o) || vehicle_slot_name(o) != nullptr ||
           object == &fleet_records[FLEET_CAPITAL_SHIP];
}

void TacopsDrawMarkers(bool planet)
{
    // TacopsPlotPoint tests against clip_window, so a window left narrowed by earlier drawing
    // would swallow the contact points.
    reset_clip_window();
    draw_launch_flare();

    // The click-mode cross starts at the mouse. It moves to the commanded object or an evacuee
    // only in the branch below where general markers are off, and the last such contact in the
    // list wins.
    int cross_x = tacops_mouse.x, cross_y = tacops_mouse.y;
    const ShipRecord* player = player_object;
    // The world origin stands in as the viewer when there is no player or the player is in another
    // region.
    const Vector3d viewer = player && player->region == command_view_region ? player->position : Vector3d();
    const int kind = (tacops_display_flags & 0x100) ? MARKER_BRACKET | MARKER_BOXED_LABELS : MARKER_BRACKET;
    // The count is -1 after a filter change, and the loop then draws no contacts.
    for (int i = 0; contact_list && i < contact_count; ++i) {
        const RadarContact& c = contact_list[i];
        WorldObject* o = c.object;
        if (!o) continue;
        Vector3d point = c.position;
        if (tacops_view_mode == TACOPS_MAP) {
            // The whole-planet map shows only the player, at the map's half scale across.
            if (o != player) continue;
            point.x *= 0.5;
        }
        Vector3d v;
        int x = 0, y = 0;
        if (!screen_point(point, x, y, &v)) continue;
        // Outside planet mode every contact that projects is shown; in planet mode
        // tacops_object_visible decides.
        const bool shown = !planet || tacops_object_visible(o);
        const bool evacuee = is_evacuee(o);
        if (evacuee) {
            draw_text(" EVAC ", x, y - design_y(8), 265, 2, 0xF0000, true);
            if (o == commanded_object) draw_circle(x, y, 17, 15, 255);
        } else if (o == commanded_object) {
            draw_circle(x, y, design_x(5), 15, 255);
        }
        if ((tacops_display_flags & 0x1) && shown) {
            // With bit 0x1 on, every shown contact gets a marker. With it off, bit 0x2 keeps
            // markers for just the commanded object and evacuees.
            draw_contact_marker(o, viewer, v, c.colour, kind);
        } else if ((tacops_display_flags & 0x2) && (o == commanded_object || evacuee)) {
            draw_contact_marker(o, viewer, v, c.colour, kind);
            cross_x = x;
            cross_y = y;
        }
        if (shown) {
            // The reference is the index into contact_list, from which TacopsAddMark fetches the
            // object. The world position can stay zero because TacopsPick reads the object's own
            // position for kind 0.
            TacopsAddMark(x, y, i, 0, 0, 0, 0, 0);
            TacopsPlotPoint(x, y, c.colour);
        }
    }

    draw_set_position();
    if (tacops_click_mode == 4 && tacops_view_mode != TACOPS_MAP) {
        draw_line(cross_x - 25, cross_y - 25, cross_x + 25, cross_y + 25, 15, true);
        draw_line(cross_x - 25, cross_y + 25, cross_x + 25, cross_y - 25, 15, true);
    }
}

void TacopsDrawStalk(const Transform& view, const Vector3d& position, Vector3d& ground, std::uint32_t colour,
                     int square, int height_text, float square_size, int line)
{
    const Region* region = command_view_region;
    Vector3d normal(0.0, 0.0, 1.0);
    ground = position;
    if (region && region->planet_surface) {
        // The test line runs from one unit above the position to one below. surface_normal is read
        // straight afterwards; a call placed between them that also sets it would tilt the square.
        ground.z = ray_test(nullptr, position.Plus(Vector3d(0.0, 0.0, 1.0)), position.Minus(Vector3d(0.0, 0.0, 1.0)),
                            nullptr);
        normal = surface_normal;
    } else {
        // Without a planet surface the grid plane at the camera's height serves as the ground, and
        // the normal stays vertical.
        ground.z = tacops_camera.z;
    }
    if (line) draw_world_line(view, position, ground, colour, true);
    if (square) {
        auto along = [&](const Vector3d& axis) {
            // The cross product lies in the ground plane, so the square follows a slope. For a
            // vertical normal and size 8, the x axis gives (0, 8, 0) and the y axis (-8, 0, 0). An
            // axis parallel to the normal has no length and yields a zero vector instead of a
            // division by zero.
            const Vector3d d = normal.Cross(axis);
            const double length = d.Length();
            return length > 0.0 ? d.Times(float(double(square_size) / length)) : Vector3d();
        };
        const Vector3d a = along(Vector3d(1.0, 0.0, 0.0)), b = along(Vector3d(0.0, 1.0, 0.0));
        // Three lines each way make a grid of two by two cells centred on the ground point, 16
        // units across for a size of 8.
        for (int k = -1; k <= 1; ++k) {
            const Vector3d across = ground.Plus(a.Times(float(k))), down = ground.Plus(b.Times(float(k)));
            draw_world_line(view, across.Minus(b), across.Plus(b), colour, true);
            draw_world_line(view, down.Minus(a), down.Plus(a), colour, true);
        }
    }
    if (height_text) {
        const double height = position.z - ground.z;
        const Vector3d at(ground.x, ground.y, ground.z + height / 2.0);
        // Projected through the caller's view rather than screen_point, which is tied to
        // camera_transform.
        const Vector3d v = view.RotateVector(at.Minus(render_origin)).Plus(view.translation);
        int x = 0, y = 0;
        if (tacops_point_in_front(v) && project_to_screen(v, x, y)) {
            char text[32];
            // Truncated to whole feet: 100 metres shows as 328. A position below the ground gives
            // a negative number.
            std::snprintf(text, sizeof text, "%d", truncate_to_int(static_cast<long double>(height / FEET)));
            draw_text(text, x, y, 265, 0, 10, true);
        }
    }
}

void TacopsDrawWaypoints()
{
    struct Shown {
        int k, x, y;
        bool target;
        Vector3d at;
    };
    const int square = design_x(3), bracket = design_x(5), below = design_x(7), bracket_below = design_x(2);
    for (int n = 0; n < WAYPOINT_LIST_COUNT; ++n) {
        const WaypointList& list = waypoint_table[n];
        const int colour = list_colour(n);
        const std::uint32_t device_colour = Colour::FromPalette(colour);
        const bool editing = n == tacops_selected_group && tacops_click_mode == 5;
        // Projected waypoints are collected first and drawn in a second pass, so that symbols and
        // numbers lie over the list's own stalks and legs.
        Shown shown[WAYPOINTS_PER_LIST];
        // Starts at -2 because -1 would satisfy previous == k - 1 at k = 0 and draw a leg from an
        // unset point.
        int count = 0, previous = -2;
        Vector3d previous_point;
        for (int k = 0; k < WAYPOINTS_PER_LIST && list.actions[k] != WAYPOINT_EMPTY; ++k) {
            Region* region = list.regions[k];
            // Skipped waypoints leave previous alone, so legs join direct neighbours only. If 0, 1
            // and 3 are in this region and 2 is not, there is a leg from 0 to 1 but none from 1 to
            // 3.
            if (!region || region != command_view_region) continue;
            const bool target = list.kinds[k] == WAYPOINT_TARGET && list.targets[k];
            // A target waypoint follows its object's present position; one whose object pointer is
            // null falls back to the stored position and is drawn as a square.
            const Vector3d point = target ? list.targets[k]->position : list.positions[k];
            if (region->planet_surface) {
                Vector3d ground;
                // The autohide bits 0x200 here and 0x400 for leg lengths are overridden while this
                // list is being edited.
                TacopsDrawStalk(camera_transform, point, ground, device_colour, 1,
                                editing || !(tacops_display_flags & 0x200), 8.0f, 1);
            }
            if (previous == k - 1) {
                draw_world_line(camera_transform, previous_point, point, device_colour, true);
                if (editing || !(tacops_display_flags & 0x400)) {
                    const Vector3d middle((previous_point.x + point.x) / 2, (previous_point.y + point.y) / 2,
                                          (previous_point.z + point.z) / 2);
                    int x = 0, y = 0;
                    if (screen_point(middle, x, y)) {
                        const std::string leg = format_named_value(nullptr, point.Minus(previous_point).Length());
                        draw_text(leg.c_str(), x, y, 265, 0, 15, true);
                    }
                }
            }
            // Recorded before the projection test, so a leg is still attempted from a waypoint
            // that is itself off the screen.
            previous = k;
            previous_point = point;
            int x = 0, y = 0;
            if (screen_point(point, x, y)) shown[count++] = Shown{k, x, y, target, point};
        }
        for (int s = 0; s < count; ++s) {
            const Shown& w = shown[s];
            const int world_x = truncate_to_int(w.at.x), world_y = truncate_to_int(w.at.y),
                      world_z = truncate_to_int(w.at.z);
            if (w.target) {
                fill_circle(w.x, w.y, square, colour, 255);
                // The mark carries the waypoint's index in its list, w.k, not its place s among
                // the shown ones. TacopsPick passes list and index to waypoint_radius, for kind 1
                // as well as kind 2.
                TacopsAddMark(w.x, w.y, n, w.k, 2, world_x, world_y, world_z);
            } else {
                fill_rect(w.x - square, w.x + square, w.y - square, w.y + square, device_colour);
                TacopsAddMark(w.x, w.y, n, w.k, 1, world_x, world_y, world_z);
            }
            char number[16];
            std::snprintf(number, sizeof number, "%d", w.k + 1);
            draw_text(number, w.x, w.y, 9, 2, 0, true);
            const bool next = w.k == list.reached + 1;
            if (next) draw_bracket_box(w.x - bracket, w.y - bracket, w.x + bracket, w.y + bracket, colour, true);
            // The group label appears at the first waypoint that projects and at the selected
            // group's current one, and moves lower when the bracket of the next waypoint to reach
            // is in the way.
            if (s == 0 || (n == tacops_selected_group && w.k == list.current)) {
                char label[8] = "";
                craft_group_label(n, label, sizeof label);
                draw_text(label, w.x, w.y + below + (next ? bracket_below : 0), 9, 0, colour, true);
            }
        }
    }
}
