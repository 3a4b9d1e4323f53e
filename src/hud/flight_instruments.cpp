// The flying instruments of the HUD window.
#include "hud/flight_instruments.h"

#include "audio/sound.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/integer_math.h"
#include "core/angles.h"
#include "core/transform.h"
#include "crew/craft_readiness.h"
#include "crew/craft_weapons.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/surface_operations.h"
#include "flight/craft_movement.h"
#include "flight/person_movement.h"
#include "flight/region_transit.h"
#include "gfx/bitmaps.h"
#include "hud/camera.h"
#include "hud/g2d.h"
#include "hud/hud_drawer.h"
#include "hud/scene_draw.h"
#include "hud/screen_projection.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Draws the instruments a pilot flies by, from the player's record: flight-path marker, sight and
// pitch ladder, the altitude and speed tapes, and the launch envelope box around a point. The
// pitch ladder call first places the marker, whose position becomes the centre that the ladder
// lines turn about, so that order matters. The vertical rate is handed in beforehand and used up
// by the same call. Both tapes share one way of finding their lowest tick and of keeping labels
// clear of the readout, and out-of-range markers rest at the tape's ends.
float hud_vertical_rate = 0.0f;
// Milliseconds until the warning sound may play again; counted down by the frame time and held at
// 0.
int vertical_rate_voice_ms = 0;
// Screen pixels. Set by flight_path_marker on every call, before any ladder line is drawn.
int ladder_centre_x = 0;
int ladder_centre_y = 0;
float hud_terrain_warning = 0.0f;

// The value serves for one drawing: draw_pitch_ladder sets it back to 0, so it has to be handed in
// again for each frame in which the chevrons should show.
void hud_set_vertical_rate(float value)
{
    hud_vertical_rate = value;
}

void hud_set_terrain_warning(float depth)
{
    hud_terrain_warning = depth;
}

namespace {

// A forward part of a unit direction no larger than this counts as sideways motion, which keeps
// the division by it below from blowing up.
constexpr double kForwardEpsilon = 4.76837158203125e-07; // 2^-21
constexpr double kFeet = 0.3048;

int sw(int n)
{
    return muldiv_float(float(n), float(screen_width), 640.0f);
}
int sh(int n)
{
    return muldiv_float(float(n), float(screen_height), 480.0f);
}

// The scale of the 3D view's projection in pixels at unit depth.
double projection_scale()
{
    // Multiplying the ratio of sideways to forward distance by this gives pixels from the screen
    // centre; with a scale of 400, a ratio of 0.25 lies 100 pixels out.
    return double(view_projection.m[0][0]) * screen_half_width;
}

bool in_planet_region(const ShipRecord* p)
{
    return p->region && p->region->planet_surface;
}

// The commander's text in the HUD colour's box: text colour 0 on the HUD colour.
int boxed_colours(int colour)
{
    return (colour & 0xff) << 16;
}

// Value v on a tape whose bottom edge shows b: the tick of the label at or below b (step `label` of the
// value, `pixels` per `tick` of the value) and the label counter there.
struct TapeStart {
    // Screen y of the first tick, at or below the tape's bottom edge, since y grows downwards.
    int first_y;
    // The value at that tick divided by the label step.
    std::int64_t counter;
};
// With b 13000, a label step of 10000 and 4 pixels per 1000, the label 10000 lies 3000 lower than
// the edge: 12 pixels below it, counter 1. Starting there means the loops reach the first visible
// tick with the right count.
TapeStart tape_start(std::int64_t b, int bottom, std::int64_t label, int pixels, std::int64_t tick)
{
    TapeStart s{};
    if (b >= 0) {
        s.first_y = bottom + int((b % label) * pixels / tick);
        s.counter = b / label;
    } else {
        // Integer division rounds towards zero, so negative values need the next label down worked
        // out separately: b -3000 gives counter -1 and 27 pixels.
        s.first_y = bottom + int((label - 1 - (-b) % label) * pixels / tick);
        s.counter = b / label - 1;
    }
    return s;
}

// A tape is clipped to its own height only: it may stand beside the HUD window.
void clip_to_tape(int y, int c)
{
    set_clip_window(0, y - c, screen_width - 1, y + c);
}

// The label of a tape: nothing inside the readout box (y - half .. y + half), clipped on either side.
void tape_label(const char* text, int lx, int ly, int flags, int y, int half, int colour, bool anywhere)
{
    ClipRect saved;
    save_clip_window(saved);
    // Labels off the tape are clipped away whole.
    if (ly < saved.y0 || ly > saved.y1) return;
    // With anywhere set, the readout is not being shown and labels may pass through its place.
    // Otherwise a label centred in the box is left out, and one just above or below is cut at the
    // box's edge.
    if (!anywhere) {
        if (ly >= y - half && ly <= y + half) return;
        if (ly < y) set_clip_window(saved.x0, saved.y0, saved.x1, std::min(saved.y1, y - half - 1));
        else set_clip_window(saved.x0, std::max(saved.y0, y + half + 1), saved.x1, saved.y1);
    }
    draw_text(text, lx, ly, flags, 0, colour, true);
    restore_clip_window(saved);
}

// The flight-path marker; the point becomes the ladder's centre.
void flight_path_marker(ShipRecord* p, int colour)
{
    const int cx = screen_centre_x, cy = screen_centre_y;
    // Set before any of the returns, so the ladder turns about the screen centre when there is no
    // marker to follow.
    ladder_centre_x = cx;
    ladder_centre_y = cy;
    if (p->is_other_craft) return;
    // Velocity in the craft's own axes: x ahead, y to the right on the screen, z up.
    Vector3d v = p->orientation.InverseRotateVector(p->velocity);
    if (v.Length() == 0.0) return;
    v = v.Normalized();
    bool circle = true;
    if (v.x < -kForwardEpsilon) {
        // Moving backwards, the marker shows the opposite direction and loses its circle. A
        // direction of (-1, 0.1, 0) becomes (1, -0.1, 0), a little left of the centre.
        v = v.Negated();
        circle = false;
    } else if (!(v.x > kForwardEpsilon)) {
        return;
    }
    const double s = projection_scale();
    int mx = cx + truncate_to_int(s * v.y / v.x);
    int my = cy - truncate_to_int(s * v.z / v.x);
    if (mx < clip_window.x0 || mx > clip_window.x1 || my < clip_window.y0 || my > clip_window.y1) {
        // A point outside the clip window is not held at its edge: the marker and with it the
        // ladder return to the screen centre.
        mx = cx;
        my = cy;
    }
    ladder_centre_x = mx;
    ladder_centre_y = my;
    if (circle) draw_circle(mx, my, sw(4), colour, 255);
    draw_line(mx + sw(4), my, mx + sw(10), my, colour, true);
    draw_line(mx - sw(4), my, mx - sw(10), my, colour, true);
    draw_line(mx, my - sh(8), mx, my - sh(4), colour, true);
}

void vertical_rate_chevrons(ShipRecord* p, int colour)
{
    // Counted down before the early return, so the wait runs out even while no chevrons are shown.
    vertical_rate_voice_ms = std::max(0, vertical_rate_voice_ms - frame_ms);
    if (p->is_other_craft || hud_vertical_rate == 0.0f) return;
    const int cx = screen_centre_x, cy = screen_centre_y;
    ClipRect saved;
    save_clip_window(saved);
    set_clip_window(cx - 50, 0, cx + 50, screen_height - 1);
    // The distance of the chevrons from the centre shrinks by one pixel for every 2 units of rate,
    // whatever its sign: a rate of 60 puts them 20 pixels out, and 100 brings them to the centre.
    int t = 50 - truncate_to_int(std::fabs(double(hud_vertical_rate) / 2.0));
    int a = 0;
    // When the tips have just met at 0 the chevrons blink; with the size left at 0 nothing is
    // drawn.
    if (t > 0 || hud_blink) a = sw(9);
    // Reached from a rate of 102 on, because halves are cut off. The chevrons are then twice as
    // large and steady, and the sound repeats every 500 ms at most.
    if (t < 0) {
        if (vertical_rate_voice_ms == 0) {
            sound_play("JXV15.WAV", nullptr, nullptr, 0.0f, 1.0f, 0.0f);
            vertical_rate_voice_ms = 500;
        }
        a = sw(18);
        // Fixes the three strokes at -1, 0 and 1, so that the tips stay on the centre however high
        // the rate goes.
        t = -1;
    }
    if (a != 0)
        for (int k = t; k <= t + 2; ++k)
            for (int side : {-1, 1}) {
                draw_line(cx + k, cy, cx + a + k, cy + side * a, colour, true);
                draw_line(cx - k, cy, cx - a - k, cy + side * a, colour, true);
            }
    restore_clip_window(saved);
}

// The boost cost of the last frame, for the capital ship's sight tone.
int last_boost_cost = 0;

// With the iod active the sight is an icon placed where that points; otherwise it is a small open
// cross at the screen centre, which other craft do not get. Its colour is the HUD's while there is
// a boost cost, and 4 without one.
void sight(ShipRecord* p, int hud)
{
    const int boost = weapon_boost_cost(p);
    const int colour = boost > 0 ? hud : 4;
    if (boost != last_boost_cost && boost != 0 && p->is_capital_ship && p->iod_active)
        sound_play("BEEP09.WAV", nullptr, nullptr, 0.0f, 0.9f, 0.0f);
    // Stored on every call, so the tone marks a change to a new non-zero cost and does not repeat
    // while the cost stays the same.
    last_boost_cost = boost;
    const int cx = screen_centre_x, cy = screen_centre_y;
    if (p->iod_active) {
        // The forward axis is turned by the iod first and by the craft second; swapping them would
        // apply the iod's turn in the wrong axes.
        const Vector3d along = p->orientation.RotateVector(p->iod_transform.RotateVector(Vector3d(1.0, 0.0, 0.0)));
        // The aim is a direction, so a point very far along it is projected; at that distance the
        // gap between camera and craft hardly shifts it.
        const Vector3d world = p->position.Plus(along.Times(1000000.0f));
        const Vector3d view =
            camera_transform.RotateVector(world.Minus(render_origin)).Plus(camera_transform.translation);
        int sx = cx, sy = cy;
        if (!project_to_screen(view, sx, sy)) return;
        Bitmap* sheet = icons_bitmap(2);
        if (!sheet) return;
        ClipRect saved;
        save_clip_window(saved);
        // The icon may lie outside the ladder's window, so it is drawn with the window reset,
        // which is then put back.
        reset_clip_window();
        // The sheet holds two sights side by side, 64 pixels wide each; an available special
        // volley selects the right one.
        const int half = sh(16), tx0 = special_volley_available(p) ? 64 : 0;
        draw_bitmap_part(sy - half, sy + half, sx - half, sx + half, sheet, 192, 255, tx0, tx0 + 63, 1,
                         Colour::FromPalette(colour));
        restore_clip_window(saved);
        return;
    }
    if (p->is_other_craft) return;
    draw_line(cx - sw(2), cy, cx - sw(3), cy, colour, true);
    draw_line(cx + sw(2), cy, cx + sw(3), cy, colour, true);
    draw_line(cx + 1, cy - sw(2), cx + 1, cy - sw(3), colour, true);
    draw_line(cx + 1, cy + sw(2), cx + 1, cy + sw(3), colour, true);
}

// Draws a rung every 10 degrees, in coordinates relative to the ladder's centre and before the
// roll. Negative d lies above the zero line and positive d below it, where the rungs are dashed.
void ladder(ShipRecord* p)
{
    constexpr int g = 20, bar = 24;
    const int c = p->view_roll[0], s = p->view_roll[1];
    const int pitch = p->view_pitch;
    std::int32_t pc = 0, ps = 0;
    // The angle passed is a quarter of the pitch, so the rungs' slant grows more slowly than the
    // pitch itself.
    sin_cos_binary_angle(pc, ps, std::uint32_t(pitch >> 2) << 16);
    pc >>= 15;
    ps >>= 15;
    // The check keeps a zero divisor out; the rungs are then drawn without slant.
    const int tip = pc != 0 ? bar * ps / pc : 0;
    // The part of the centre's shift that runs across the rungs is taken out again, because
    // draw_ladder_line adds the whole shift. In level flight with the marker 30 pixels low the
    // offset is 30, so the rungs keep their height and follow the marker sideways only.
    const int offset =
        fixed_mul(ladder_centre_y - screen_centre_y, c) - fixed_mul(ladder_centre_x - screen_centre_x, s);
    const double scale = projection_scale();
    for (int d = -120; d <= 120; d += 10) {
        // Pitch counts 182 units to a degree. With a projection scale of 540 and the pitch at 0,
        // the rung for d 10 lies 1820 * 2 * 540 / 19656 = 100 pixels below the zero line.
        const int y = truncate_to_int(double(pitch + d * 182) * 2.0 * scale / 19656.0) - offset;
        char label[32];
        const char* text = label;
        if (d == 0) {
            draw_ladder_line(g, y, g + bar, y, c, s, false);
            draw_ladder_line(-g, y, -g - bar, y, c, s, false);
            text = "0";
        } else if (d == -90 || d == 90) {
            // The poles are drawn as crosses with a word for a label, dashed for the lower one.
            const bool dashed = d == 90;
            draw_ladder_line(-(g + bar), y, g + bar, y, c, s, dashed);
            draw_ladder_line(0, y - bar, 0, y + bar, c, s, dashed);
            text = message_text(d < 0 ? "HUD_PL_UP" : "HUD_PL_DOWN");
        } else {
            // Past the vertical the angle to the horizon falls again: d -120 is labelled 60, and
            // its slant is reversed.
            const bool beyond = std::abs(d) > 90;
            std::snprintf(label, sizeof label, "%d", beyond ? 180 - std::abs(d) : std::abs(d));
            const int slant = beyond ? -tip : tip;
            // The end ticks point away from the zero line, up above it and down below it.
            const int tick = d < 1 ? -8 : 8;
            const bool dashed = d > 0;
            for (int side : {-1, 1}) {
                const int inner = side * g, outer = side * (g + bar);
                draw_ladder_line(inner, y, outer, y + slant, c, s, dashed);
                draw_ladder_line(outer, y + slant, outer, y + slant + tick, c, s, false);
            }
        }
        draw_map_blip(g + bar + 16, y, c, s, text);
        draw_map_blip(-(g + bar + 16), y, c, s, text);
    }
}

} // namespace

// Takes points relative to the ladder's centre, turns them by the roll and adds the centre, so
// flight_path_marker must have run first. The cosine and sine are fixed-point numbers for
// fixed_mul.
void draw_ladder_line(int x1, int y1, int x2, int y2, int cosine, int sine, bool dashed)
{
    const auto turn = [&](int x, int y, int& ox, int& oy) {
        ox = fixed_mul(x, cosine) - fixed_mul(y, sine) + ladder_centre_x;
        oy = fixed_mul(x, sine) + fixed_mul(y, cosine) + ladder_centre_y;
    };
    int ax, ay, bx, by;
    turn(x1, y1, ax, ay);
    turn(x2, y2, bx, by);
    const ClipWindow& w = clip_window;
    // Skips a line with both ends beyond the same edge; one that merely passes a corner goes on to
    // the clipped drawing.
    if ((ax < w.x0 && bx < w.x0) || (ax > w.x1 && bx > w.x1) || (ay < w.y0 && by < w.y0) ||
        (ay > w.y1 && by > w.y1))
        return;
    const int colour = hud_colour();
    if (!dashed) {
        draw_line(ax, ay, bx, by, colour, true);
        return;
    }
    // Five dashes: 0..1/16, 3/16..5/16, 7/16..9/16, 11/16..13/16 and 15/16..1 of the line.
    static const int from[5] = {0, 3, 7, 11, 15}, to[5] = {1, 5, 9, 13, 16};
    const auto at = [&](int a, int b, int sixteenths) { return a + (b - a) * sixteenths / 16; };
    for (int k = 0; k < 5; ++k)
        draw_line(at(ax, bx, from[k]), at(ay, by, from[k]), at(ax, bx, to[k]), at(ay, by, to[k]), colour, true);
}

void draw_pitch_ladder(int x0, int x1, int y0, int y1)
{
    ShipRecord* p = player_object;
    if (!p) return;
    const int colour = hud_colour();
    ClipRect saved;
    save_clip_window(saved);
    set_clip_window(x0, y0, x1, y1);
    flight_path_marker(p, colour);
    vertical_rate_chevrons(p, colour);
    // Used up here; without a new value the chevrons vanish on the next frame.
    hud_vertical_rate = 0.0f;
    sight(p, colour);
    set_clip_window(x0, y0, x1, y1);
    // In a planet region the ladder shows whether or not weapons are armed; elsewhere arming them
    // hides it. Capital ships and other craft go without it.
    if ((in_planet_region(p) || !p->weapons_armed) && !p->is_capital_ship && !p->is_other_craft) ladder(p);
    restore_clip_window(saved);
}

// (x, y) is the middle of the readout and c half the tape's height in pixels. Compact leaves out
// the tape and the ground marks but keeps the ceiling and hold markers. Nothing is drawn outside a
// planet region.
void draw_altitude_scale(int x, int y, int c, int compact)
{
    ShipRecord* p = player_object;
    if (!p || !in_planet_region(p)) return;
    const int colour = hud_colour();
    const std::uint32_t argb = Colour::FromPalette(colour);
    std::string readout;
    std::int64_t v = truncate_to_int(format_altitude(p, &readout, 0, 0, 1));
    // On foot the number is multiplied by 100, so 4 pixels on the tape stand for 10 units where a
    // craft has 1000.
    if (p->on_foot) v *= 100;
    const double z = p->position.z;
    // The screen y of a height in metres, at 4 pixels per 1000 feet: 3048 m below the player is
    // 10000 feet, so 40 pixels below y.
    const auto level = [&](double h) { return y + truncate_to_int((z - h) / kFeet * 4.0 / 1000.0); };
    ClipRect saved;
    save_clip_window(saved);
    int a = x;
    if (compact) {
        draw_text(readout.c_str(), x + sw(8), y + sh(2), kTextRight | kTextVCentre, 0, colour, false);
    } else {
        draw_text(readout.c_str(), x, y - 1, kPlaceCentred, 0, colour, false);
        const int half_w = sw(24), half_h = sh(7);
        draw_box(x - half_w - 1, y - half_h, x + half_w + 1, y + half_h, colour, true);
        a = x + half_w + 4;
        clip_to_tape(y, c);
        // The value at the bottom edge: c pixels at 4 per 1000, so 15000 below the player's for a
        // c of 60.
        const std::int64_t b = v - std::int64_t(c) * 1000 / 4;
        const TapeStart start = tape_start(b, y + c, 10000, 4, 1000);
        std::int64_t counter = start.counter;
        int lowest = y - c;
        bool seen = false;
        for (int i = 0, ty = start.first_y; ty >= y - c; ++i, ty -= 4) {
            // The first tick already belongs to the starting counter, hence the exception for i 0.
            if (i != 0 && i % 10 == 0) ++counter;
            const int len = i % 10 == 0 || i % 10 == 5 ? 3 : sw(1) + 1;
            // Ticks below zero slope down by 3 pixels and get no label, which sets them apart from
            // real altitudes.
            draw_line(a, ty, a - len, ty + (counter < 0 ? 3 : 0), colour, true);
            if (counter >= 0 && !seen) {
                lowest = ty;
                seen = true;
            }
            if (i % 10 == 0 && counter >= 0) {
                char label[32];
                std::snprintf(label, sizeof label, "%d", int(counter));
                tape_label(label, x + half_w, ty, kTextRight | kTextVCentre, y, half_h, colour, false);
            }
        }
        // The upright line ends at the lowest tick that is not negative, but reaches at least to
        // the middle of the tape.
        draw_line(a, y - c, a, std::clamp(lowest, y, y + c), colour, true);
        // The ground is looked up ahead, at 1.5 times the velocity from here, so rising terrain
        // shows before it is reached. Terrain below 0 counts as 0.
        const double ground = std::max(0.0f, terrain_height(p->position.Plus(p->velocity.Times(1.5f))));
        const int gy = level(ground), left = x + half_w + 5, right = a + sw(4);
        fill_rect_clipped(left, gy + 1, right, gy + sh(12), argb, true);
        const int ry = level(p->ground_reference);
        fill_rect_clipped(left, ry, right, ry, argb, true);
        restore_clip_window(saved);
    }
    const int mark_x = a + sw(10);
    // Needed again because the tape's clipping was undone above, and in compact form it was not
    // set at all.
    clip_to_tape(y, c);
    bool ceiling_shown = !object_is_immobile(p) && !is_fleet_slot_66(p) && !object_is_fleet_oc(p) &&
                         !is_under_tow(p) && (!p->is_capital_ship || ship_system_status(3) >= 5);
    if (ceiling_shown) {
        const float ceiling = craft_ceiling(p);
        // Below the ceiling the mark is steady; at or above it, it blinks.
        if (p->position.z < ceiling || !hud_pulse) {
            int cy = std::clamp(level(ceiling), y - c, y + c);
            draw_marker_left(mark_x, cy, y - c, y + c, colour, 8, true);
            draw_text("O ", mark_x + 8, cy, kTextBox | kTextVCentre, 0, boxed_colours(colour), false);
        }
    }
    // A negative hold altitude means none is set.
    if (p->hold_altitude >= 0.0f) {
        // The held height is measured from the terrain under the craft, so that is added before
        // placing the marker. The text gives the height over the ground in feet: 3050 m reads H
        // 10006.
        int hy = std::clamp(level(double(terrain_height(p->position)) + p->hold_altitude), y - c, y + c);
        draw_marker_left(mark_x, hy, y - c, y + c, colour, 8, true);
        char text[32];
        std::snprintf(text, sizeof text, "H %d", truncate_to_int(p->hold_altitude / kFeet));
        draw_text(text, mark_x + 8, hy, kTextBox | kTextVCentre, 0, boxed_colours(colour), false);
    }
    restore_clip_window(saved);
}

void draw_speed_scale(int x, int y, int c, int compact)
{
    ShipRecord* p = player_object;
    if (!p) return;
    const int colour = hud_colour();
    // A craft shows its speed along its nose, which is negative when it moves backwards; on foot
    // it is the full speed whatever the direction.
    double speed = p->on_foot ? p->velocity.Length() : p->orientation.InverseRotateVector(p->velocity).x;
    bool flagged = speed < 0.0;
    // The value is bounded before it becomes an integer, and the readout blinks to tell that the
    // number is not the true speed.
    if (std::fabs(speed) > 99999.0) {
        speed = speed < 0.0 ? -99999.0 : 99999.0;
        flagged = true;
    }
    const std::int64_t value = truncate_to_int(speed);
    const bool blinking = flagged && hud_pulse;
    char text[32];
    if (!blinking) {
        // The sign is dropped here and on the labels; the blinking is what marks a backward speed.
        std::snprintf(text, sizeof text, "%d", int(std::llabs(value)));
        draw_text(text, x, y - 1, kPlaceCentred, 0, colour, false);
    }
    int e = x - 20;
    ClipRect saved;
    save_clip_window(saved);
    if (!compact) {
        const int half_w = sw(24), half_h = sh(7);
        if (!blinking) draw_box(x - half_w, y - half_h, x + half_w, y + half_h, colour, true);
        e = x - half_w - 4;
        clip_to_tape(y, c);
        // 6 pixels stand for 100 units, so the bottom edge lies c * 100 / 6 below the present
        // speed.
        const std::int64_t b = value - std::int64_t(c) * 100 / 6;
        const TapeStart start = tape_start(b, y + c, 1000, 6, 100);
        std::int64_t counter = start.counter;
        for (int i = 0, ty = start.first_y; ty >= y - c; ++i, ty -= 6) {
            if (i != 0 && i % 10 == 0) ++counter;
            const int len = i % 10 == 0 || i % 10 == 5 ? sw(3) : sw(1) + 1;
            draw_line(e, ty, e + len, ty, colour, true);
            if (i % 10 == 0) {
                std::snprintf(text, sizeof text, "%d", int(std::llabs(counter)));
                // While the readout is blinked off, blinking lets the labels run through its
                // place.
                tape_label(text, x - half_w, ty, kTextVCentre, y, half_h, colour, blinking);
            }
        }
        draw_line(e, y - c, e, y + c, colour, true);
        restore_clip_window(saved);
    }
    // The thrust pointer: where the commanded thrust lies on the tape.
    const std::int64_t top = p->definition ? p->definition->thrust : 0;
    // The setting is a percentage of the definition's thrust, worked out in 64 bits: 50 of 400
    // gives 200. Without a definition it is 0.
    const std::int64_t t = std::int64_t(p->thrust_setting) * top / 100;
    clip_to_tape(y, c);
    // At a setting of 5 or less the pointer blinks instead of staying on.
    if (p->thrust_setting > 5 || !hud_pulse) {
        // A commanded value 300 above the speed lies 18 pixels above y. The first clamp is made in
        // 64 bits so that the result fits an int before it is held to the tape.
        const int py = std::clamp(int(std::clamp<std::int64_t>(y - (t - value) * 6 / 100, INT_MIN / 2, INT_MAX / 2)),
                                  y - c, y + c);
        draw_marker_right(e, py, y - c, y + c, colour, 8, true);
        // A locked object takes precedence over the flight mode's tag, and a null tag leaves the
        // pointer without text.
        const char* tag = p->locked_object ? " M" : flight_mode_tag(p);
        if (tag) draw_text(tag, e - 8, py, kTextBox | kTextRight | kTextVCentre, 0, boxed_colours(colour), false);
    }
    restore_clip_window(saved);
}

// The range grows with the height difference dz across the band from floor to ceiling. With ranges
// 20000 and 40000, a band from 1000 to 11000 and dz 6000, the share is 0.5 and the result 30000.
float launch_reach(float range_low, float range_high, float floor, float ceiling, float dz, bool banded)
{
    if (!banded) return range_low;
    const float band = ceiling - floor;
    // An empty or upturned band has nothing to interpolate across.
    if (!(band > 0.0f)) return range_low;
    // Below the floor the share is held at 0; above the ceiling it goes past 1 and the range past
    // range_high.
    const float share = std::max(0.0f, dz - floor) / band;
    return range_low + (range_high - range_low) * share;
}

// Draws a box of half size c with one arrow of size d for each condition met: near enough, far
// enough, low enough and high enough. Targets without a definition or of a kind not listed get no
// box.
void draw_launch_envelope(int x, int y, int c, int d)
{
    ShipRecord* p = player_object;
    if (!p || !in_planet_region(p) || object_is_immobile(p)) return;
    DynamicObject* target = p->hud_target ? as_dynamic(p->hud_target) : nullptr;
    if (!target || !target->definition) return;
    const ObjectDefinition& def = *target->definition;
    static const int kinds[] = {2, 3, 11, 13, 14, 17, 18, 25, 28, 32, 33};
    const bool listed = std::find(std::begin(kinds), std::end(kinds), def.kind) != std::end(kinds) ||
                        (def.kind == 24 && (def.flags & 8) == 0);
    if (!listed) return;
    // The distance between the two surfaces, not the centres.
    const double gap = target->position.Minus(p->position).Length() - p->radius - target->radius;
    // Positive when the player is higher than the target.
    const float dz = float(p->position.z - target->position.z);
    const bool banded = p->definition && (p->definition->flags & 8) != 0;
    float reach = launch_reach(def.engage_range_low, def.engage_range_high, def.engage_floor, def.ceiling, dz, banded);
    // In any scanner mode but 2 a quarter of the range remains: 30000 becomes 7500.
    if (p->scanner_mode != 2) reach /= 4.0f;
    const bool near = gap <= 250000.0 && gap <= reach;
    const bool far = gap >= 500.0;
    // A ceiling of 0 leaves this condition unmet at any height.
    const bool low = def.ceiling != 0.0f && (!banded || dz <= def.ceiling);
    const bool high = dz >= 0.0f && (!banded || dz >= def.engage_floor);
    // With all four conditions met the whole cue blinks; with any one missing it stays on, so the
    // absent arrow can be read.
    if (near && far && low && high && hud_pulse) return;
    const int colour = hud_colour();
    // A second box in colour 0, one pixel right and down, is drawn first as a shadow.
    draw_box(x - c + 1, y - c + 1, x + c + 1, y + c + 1, 0, true);
    draw_box(x - c, y - c, x + c, y + c, colour, true);
    // Limits so wide that they do not hold the arrows back; half the integer range leaves room for
    // adding sizes to them.
    constexpr int lo = INT_MIN / 2, hi = INT_MAX / 2;
    if (near) draw_marker_right(x - c + d, y, lo, hi, colour, d, true);
    if (far) draw_marker_left(x + c - d, y, lo, hi, colour, d, true);
    if (high) draw_marker_up(x, y + c - d, lo, hi, colour, d);
    if (low) draw_marker_down(x, y - c + d, lo, hi, colour, d);
}
