// Contact markers over the 3D view, the off-screen target pointer and the vision overlays' markers.
#include "hud/contact_markers.h"

#include "commands/key_commands.h"
#include "commands/keyboard.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/integer_math.h"
#include "core/transform.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "gfx/bitmap_font.h"
#include "gfx/gfx_device.h"
#include "hud/camera.h"
#include "hud/contact_list.h"
#include "hud/g2d.h"
#include "hud/hud_drawer.h"
#include "hud/panel_text.h"
#include "hud/screen_projection.h"
#include "hud/view_state.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

// Passes a colour from draw_contact_marker to draw_target_pointer, which uses it once and sets it
// back to 0. Zero means that no marker has supplied a colour since.
int last_marker_colour = 0;

namespace {

constexpr int kPlaceLeftVCentre = 1;
constexpr int kPlaceRightVCentre = 5;
constexpr int kPlaceHCentreTop = 8;
constexpr int kPlaceHCentreBottom = 10;
constexpr int kPlaceBoxed = 0x100;

// Scales a horizontal size given for a 640-pixel-wide screen: 6 becomes 12 at a width of 1280.
int w(int n)
{
    return muldiv_float(static_cast<float>(n), static_cast<float>(screen_width), 640.0f);
}
// The vertical counterpart, based on a height of 480: 9 becomes 18 at 960.
int h(int n)
{
    return muldiv_float(static_cast<float>(n), static_cast<float>(screen_height), 480.0f);
}

// Whether a label group hidden by label_detail shows: in the fleet-command view holding its key brings it
// back.
bool label_shown(int bit, int scan_code)
{
    // A set bit in label_detail hides the group, so 0 shows all of them.
    if ((label_detail & bit) == 0) return true;
    return view_mode == VIEW_FLEET_COMMAND && key_down(scan_code);
}

bool is_person_kind(int kind)
{
    switch (kind) {
    case 5: case 7: case 8: case 9: case 34: case 35: case 36: case 37: return true;
    default: return false;
    }
}

void flush_text()
{
    if (gfx_device) gfx_device->FlushText();
}

// Numbers arrive counted from zero and are shown from one: 0 is drawn as "1".
void draw_number(int sx, int sy, int number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", number + 1);
    draw_text(text, sx, sy, kPlaceCentred, 0, 0, true);
}

// The name and distance of kind 6, shown only inside the distance band of the object's sort.
void draw_name_label(WorldObject* object, const Vector3d& viewer, const Vector3d& point, int sx, int sy, int colour)
{
    // Approximates the object's radius in pixels, to lift the label above its centre. On a screen
    // 1080 high, a radius of 10 at 500 gives 21.
    const int pr = truncate_to_int(static_cast<long double>(screen_height) * object->radius / point.Length());
    const double d = object->position.Minus(viewer).Length();
    const bool person = object_is_person(object);
    const bool surface = player_object && player_object->region && player_object->region->planet_surface;
    // Both limits are exclusive. Persons are named between 1 and 25 on a planet surface and up to
    // 1000 elsewhere; other objects from 1000 to 50000 or 150000, so near craft get no name.
    const double lo = person ? 1.0 : 1000.0;
    const double hi = person ? (surface ? 25.0 : 1000.0) : (surface ? 50000.0 : 150000.0);
    if (!(lo < d && d < hi)) return;
    const std::string text = std::string(object_name_plain(object)) + format_named_value(" : ", d);
    draw_text(text.c_str(), sx, sy - pr, kPlaceBoxed | kPlaceCentred, 2, colour << 16, true);
    flush_text();
}

// Lays the texts around the marker at m pixels from its centre: name below with the codes under
// it, range or condition above, shield or time to the left, armor to the right.
void draw_labels(WorldObject* object, const Vector3d& viewer, int sx, int sy, int m, int colour, int complete,
                 int boxed)
{
    const int colours = colour;
    // A caller that sets complete gets the full set of figures for a dynamic object, whatever its
    // real progress.
    const int progress = complete ? 100 : object_progress_percent(object);
    if (label_shown(1, 0x2A))
        draw_text(object_text(object, 0), sx, sy + 1 + m, kPlaceHCentreTop | boxed, 0, colours, true);
    const DynamicObject* d = as_dynamic(object);
    // Unfinished objects and those that are not dynamic show only the name and the range, and end
    // here.
    if (progress < 100 || !d) {
        if (label_shown(2, 0x38) && player_object) {
            // The gap between the two hulls, not between the centres: 1000 apart with radii 50 and
            // 10 gives 940.
            const double range =
                object->position.Minus(viewer).Length() - object->radius - player_object->radius;
            const std::string text = format_named_value(nullptr, range);
            draw_text(text.c_str(), sx, sy - m + 1, kPlaceHCentreBottom | boxed, 0, colours, true);
        }
        return;
    }
    char text[64];
    if (label_shown(4, 0x1D)) {
        // The codes' line is below the name's: at least one cell of the font further down, where the
        // screen is too short for the scaled step to clear it.
        const int below = label_shown(1, 0x2A) ? std::max(h(9), hud_font_descriptors[0].height) : h(9);
        std::snprintf(text, sizeof text, "%s/%s", race_code(object->race), affiliation_code(object->caste));
        draw_text(text, sx, sy + m + below, kPlaceHCentreTop | boxed, 0, colours, true);
    }
    // The remaining figures share the range label's switch. Objects with the 0x1000000 bit never
    // show them.
    if (!label_shown(2, 0x38) || (object_kind_flags(object) & 0x1000000)) return;
    if (d->definition && d->definition->kind == 10) {
        // Kind 10 shows its lifetime in minutes and seconds in place of the shield: 125000 ms
        // gives 2:05. The colon turns into a space while hud_pulse is 1.
        const int seconds = d->lifetime_ms / 1000;
        std::snprintf(text, sizeof text, "%d%c%02d", seconds / 60, hud_pulse == 1 ? ' ' : ':', seconds % 60);
    } else {
        std::snprintf(text, sizeof text, "%d", d->shield);
    }
    draw_text(text, sx - m, sy, kPlaceRightVCentre | boxed, 0, colours, true);
    std::snprintf(text, sizeof text, "%d", d->armor);
    draw_text(text, sx + m, sy, kPlaceLeftVCentre | boxed, 0, colours, true);
    std::snprintf(text, sizeof text, "%d", d->condition);
    draw_text(text, sx, sy - m, kPlaceHCentreBottom | boxed, 0, colours, true);
}

} // namespace

// The render origin is subtracted before the rotation, so camera.translation must be an offset in
// view axes relative to that origin: a point at render_origin maps exactly to camera.translation.
Vector3d view_point(const Transform& camera, const Vector3d& world)
{
    return camera.RotateVector(world.Minus(render_origin)).Plus(camera.translation);
}

// Draws one marker at a point already in view space; viewer is a world position, used only for the
// distances in the labels. Hidden, off-screen and flickering objects return early. The size is
// then fixed, the shape for kind is drawn, and shapes that set a margin get labels.
void draw_contact_marker(WorldObject* object, const Vector3d& viewer, const Vector3d& point, int colour, int kind,
                         int complete, int ring, int number)
{
    bool highlighted = false;
    DynamicObject* dynamic = as_dynamic(object);
    if (dynamic) {
        if (dynamic->radar_hidden()) {
            // Marks the contact list stale so that the next build tests this object again. A loop
            // that is walking the list will see the count drop to -1.
            contact_count = -1;
            return;
        }
        highlighted = view_mode != 24 && dynamic->designation_ms != 0;
        // With this flag set the marker is skipped at random from call to call, which makes it
        // flicker.
        if ((dynamic->emd_flags & 0x80) && (game_rand() & 4)) return;
    }
    // Recorded before the visibility tests, so an off-screen object still supplies the colour for
    // its pointer.
    last_marker_colour = colour;
    if (!view_point_in_cone(point)) return;
    int sx = 0, sy = 0;
    if (!project_to_screen(point, sx, sy)) return;

    // The clip window is shared state, so every return below this point has to restore it.
    ClipRect saved;
    save_clip_window(saved);
    reset_clip_window();
    // Uses line clipping as a point test: if the line to the view centre is rejected, or its first
    // end has been moved, the marker lies outside the screen.
    if (clip_line(sx, sy, screen_width / 2, view_centre_y) != 0 || clipped_x0 != sx || clipped_y0 != sy) {
        restore_clip_window(saved);
        return;
    }

    const double distance = point.Length();
    // Half the marker's size in pixels, at least 2: a radius of 10 at distance 500 gives 12.
    // Without an object it is 2.
    int s = object ? truncate_to_int(600.0L * object->radius / distance) : 2;
    if (s < 2) s = 2;
    const int boxed = (kind & MARKER_BOXED_LABELS) ? kPlaceBoxed : 0;
    // The boxed flag replaces the requested kind, so such a marker is a plain box.
    if (boxed) kind = MARKER_BOX;
    const std::uint32_t argb = Colour::FromPalette(colour);
    if (s > 4 && kind != MARKER_NAME) {
        fill_rect_clipped(sx - 2, sy - 2, sx + 2, sy + 2, argb, true);
        if (highlighted) draw_box(sx - 3, sy - 3, sx + 3, sy + 3, 14, true);
    }
    // A very near object falls back to the smallest frame instead of one that would surround the
    // view: radius 100 at 250 gives 240, which becomes 2. The centre dot above was drawn with the
    // size before this change.
    if (s > 200) s = 2;
    if (dynamic && (dynamic->abandoned & 1) && ring) draw_circle(sx, sy, s + ring_pulse, 9, 255);

    int margin = -1; // no labels
    {
        // The inner block ends the batcher's lifetime before the labels are drawn.
        PrimitiveBatcher lines;
        lines.SetClip(true);
        lines.SetColor(argb);
        switch (kind) {
        case MARKER_BRACKET:
            // The sides sit one pixel outside s but span only s, which leaves the four corners
            // open.
            lines.AddLine(sx - s, sy - s - 1, sx + s, sy - s - 1);
            lines.AddLine(sx - s, sy + s + 1, sx + s, sy + s + 1);
            lines.AddLine(sx - s - 1, sy - s, sx - s - 1, sy + s);
            lines.AddLine(sx + s + 1, sy - s, sx + s + 1, sy + s);
            // Larger markers already show the highlight around their centre dot; small ones have
            // no dot and get a second frame instead.
            if (highlighted && s < 5) {
                PrimitiveBatcher outer;
                outer.SetClip(true);
                outer.SetColor(Colour::FromPalette(14));
                outer.AddLine(sx - s - 2, sy - s - 3, sx + s + 2, sy - s - 3);
                outer.AddLine(sx - s - 2, sy + s + 3, sx + s + 2, sy + s + 3);
                outer.AddLine(sx - s - 3, sy - s - 2, sx - s - 3, sy + s + 2);
                outer.AddLine(sx + s + 3, sy - s - 2, sx + s + 3, sy + s + 2);
            }
            margin = s + 3;
            break;
        case MARKER_CROSS:
            lines.AddLine(sx - 3, sy, sx + 3, sy);
            lines.AddLine(sx, sy - 3, sx, sy + 3);
            margin = 5;
            break;
        case MARKER_CORNERS: {
            // Corner points lie 4 scaled pixels out, with arms of 3 running back towards the
            // centre. The margin stays -1, so there are no labels.
            const int a = w(4), c = w(3);
            for (const int dx : {-1, 1})
                for (const int dy : {-1, 1}) {
                    const int x = sx + dx * a, y = sy + dy * a;
                    lines.AddLine(x, y, x - dx * c, y);
                    lines.AddLine(x, y, x, y - dy * c);
                }
            break;
        }
        case MARKER_DISC:
            fill_circle(sx, sy, w(6), colour, 255);
            draw_number(sx, sy, number);
            break;
        case MARKER_SQUARE:
            fill_rect_clipped(sx - w(6), sy - w(6), sx + w(6), sy + w(6), argb, true);
            draw_number(sx, sy, number);
            break;
        case MARKER_NAME:
            // A name needs an object to name.
            if (object) draw_name_label(object, viewer, point, sx, sy, colour);
            break;
        case MARKER_CALS: {
            const std::string text = format_named_value("CALS : ", player_object ? player_object->cals_value : 0.0f);
            draw_text(text.c_str(), sx, sy, kPlaceBoxed | kPlaceHCentreBottom, 2, colour << 16, true);
            draw_marker_down(sx, sy + 6, sx, sx, hud_colour(), w(6));
            flush_text();
            break;
        }
        default:
            draw_box(sx - s, sy - s, sx + s, sy + s, colour, true);
            margin = s + 2;
            break;
        }
    }
    // Only the bracket, the cross and the plain box set a margin, so the other kinds never reach
    // the labels.
    if (margin >= 0 && object) draw_labels(object, viewer, sx, sy, margin, colour, complete, boxed);
    restore_clip_window(saved);
}

// Points from the view centre towards a target outside the view window. The line to the target's
// projected point is clipped to the given rectangle, and a box marks where it meets the inner
// border. Nothing is drawn when there is no target, when it is the player itself, or when it is
// already in view.
void draw_target_pointer(int centre_y, const Transform& camera, int x0, int y0, int x1, int y1)
{
    ShipRecord* player = player_object;
    WorldObject* target = player ? player->hud_target : nullptr;
    if (!target || target == static_cast<WorldObject*>(player)) return;
    const int colour = last_marker_colour != 0 ? last_marker_colour : hud_colour();
    last_marker_colour = 0;
    Vector3d v = view_point(camera, target->position);
    if (v.z < 0.0) {
        // Straight behind: pointed at only in every other pair of frames.
        if (hud_blink != 1) return;
        // Mirrored to the front so that a point behind the camera can be projected at all.
        v.z = -v.z;
    }
    // With almost no depth, a perspective projection has no usable result.
    if (v.z < 0.01) return;
    int px = 0, py = 0;
    if (!project_to_screen(v, px, py)) return;
    const int mid_x = screen_width / 2;

    ClipRect saved;
    save_clip_window(saved);
    clip_to_view_window();
    // An unmoved first end means that the target itself is inside the view window, so no pointer
    // is needed.
    if (clip_line(px, py, mid_x, centre_y) == 0 && clipped_x0 == px && clipped_y0 == py) {
        restore_clip_window(saved);
        return;
    }
    set_clip_window(x0, y0, x1, y1);
    if (clip_line(px, py, mid_x, centre_y) == 0) {
        const int ax = clipped_x0, ay = clipped_y0, bx = clipped_x1, by = clipped_y1;
        draw_line(ax, ay, bx, by, colour, false);
        const int c = w(2);
        draw_line(bx - c, by, bx + c + 1, by, hud_colour(), false);
        draw_line(bx, by - c, bx, by + c + 1, hud_colour(), false);
    }
    // Shrunk by 12 because the cross below reaches 12 pixels from its centre; on the border at x1
    // - 12 its arm ends exactly at x1.
    set_clip_window(x0 + 12, y0 + 12, x1 - 12, y1 - 12);
    const bool inside = clip_line(px, py, mid_x, view_centre_y) == 0;
    // Copied at once, because the next clip_line call overwrites these shared results.
    const int mx = clipped_x0, my = clipped_y0;
    set_clip_window(x0, y0, x1, y1);
    if (inside) {
        // Only the cross blinks; the double box around its centre stays.
        if (hud_pulse == 0) {
            draw_line(mx - 12, my - 12, mx + 12, my + 12, colour, true);
            draw_line(mx + 12, my - 12, mx - 12, my + 12, colour, true);
        }
        draw_box(mx - 6, my - 6, mx + 6, my + 6, colour, true);
        draw_box(mx - 5, my - 5, mx + 5, my + 5, colour, true);
    }
    restore_clip_window(saved);
}

// Works from the region's own object list, not the contact list, so radar filters do not apply. It
// makes three passes: names for designated objects and persons, brackets with full labels for
// designated objects, and finally the player's target.
void draw_tagged_markers(Region* region, const Transform& camera)
{
    ShipRecord* player = player_object;
    if (!region || !player) return;
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o)) {
        if (o == static_cast<DynamicObject*>(player)) continue;
        // The definition may be null; such an object is named only when it is designated.
        const bool person = o->definition && is_person_kind(o->definition->kind);
        if (o->designation_ms == 0 && !person) continue;
        draw_contact_marker(o, player->position, view_point(camera, o->position),
                            contact_colour(o, object_kind_flags(o)), MARKER_NAME, 0, 0, 0);
    }
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o))
        if (o->designation_ms != 0)
            draw_contact_marker(o, player->position, view_point(camera_transform, o->position),
                                contact_colour(o, object_kind_flags(o)), MARKER_BRACKET, 1, 0, 0);
    // Coming last, the target normally leaves its own colour in last_marker_colour. A target that
    // is also designated is drawn in both passes.
    if (player->equipped && player->hud_target)
        draw_contact_marker(player->hud_target, player->position, view_point(camera_transform, player->hud_target->position),
                            contact_colour(player->hud_target, object_kind_flags(player->hud_target)), MARKER_BRACKET,
                            1, 0, 0);
}
