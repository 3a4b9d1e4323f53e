// The radar panel: the round scope of the HUD, the target's read-out and its markers in the view.
#include "hud/radar_panel.h"

#include "core/angles.h"
#include "core/debug_log.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/input_queues.h"
#include "core/integer_math.h"
#include "core/transform.h"
#include "crew/craft_weapons.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_geometry.h"
#include "dynamics/surface_operations.h"
#include "effects/palette.h"
#include "gfx/bitmaps.h"
#include "hud/contact_list.h"
#include "hud/contact_markers.h"
#include "hud/g2d.h"
#include "hud/hud_drawer.h"
#include "hud/panel_text.h"
#include "hud/screen_projection.h"
#include "hud/target_locks.h"
#include "hud/view_state.h"
#include "hud/personnel_screen.h"
#include "onfoot/person_combat.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Draws the HUD's radar scope and what belongs to the current target: name, range, speed, altitude
// and markers in the view. A frame draws the background and icons, then the rings, then rebuilds
// the contact list and turns each contact into a view vector, a scope position and a coloured dot.
// The target is handled inside that loop, and if it was not drawn, zero read-outs take its place.
// Everything is drawn in a clip window that must be restored on each way out. Drawing also changes
// game state, as the player's first designation follows the target.
constexpr int kPlaceTop = 0;
constexpr int kPlaceRight = 4;
constexpr int kPlaceHCentre = 8;
constexpr int kPlaceRightBottom = 6;

constexpr std::uint32_t kIconOff = 0xFF3F3FFFu;
constexpr std::uint32_t kIconOn = 0xFFFFFF3Fu;

// 2^31 x a / d in 1.31 fixed point, held inside the int range (|a| never exceeds d here).
std::int32_t ratio31(double a, double d)
{
    // Equal arguments give 2147483648, one more than an int can hold, so the clamp brings it to
    // 2147483647. The NaN from 0 / 0 becomes 0.
    const double v = a * 2147483648.0 / d;
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, -2147483647.0, 2147483647.0));
}

// Scales from a layout 640 units wide: 28 units are 56 pixels on a screen 1280 wide.
int w(int n)
{
    return muldiv_float(static_cast<float>(n), static_cast<float>(screen_width), 640.0f);
}
int h(int n)
{
    return muldiv_float(static_cast<float>(n), static_cast<float>(screen_height), 480.0f);
}

// The first two values are heights above the panel's inner bottom edge, top edge first: 13 and 1
// make an icon 12 units high that ends 1 unit above it. The others are the left, right, top and
// bottom of the picture in the icon sheet.
struct Icon {
    int a, b;
    int tx0, tx1, ty0, ty1;
};

// Indexed by radar mode, so the order matters and the caller must check that the mode is below 6.
const Icon mode_icons[6] = {
    {61, 50, 162, 189, 136, 148}, {61, 50, 130, 157, 136, 148}, {61, 50, 98, 125, 136, 148},
    {61, 50, 194, 221, 136, 148}, {61, 50, 130, 157, 148, 160}, {61, 50, 98, 125, 148, 160},
};

void draw_icon(SpriteBatcher& batcher, Bitmap* sheet, int ix0, int iy1, const Icon& icon, bool on)
{
    g2d_draw_sprite(batcher, iy1 - h(icon.a), iy1 - h(icon.b), ix0 + w(1), ix0 + w(28), sheet, icon.ty0, icon.ty1,
                    icon.tx0, icon.tx1, 3, on ? kIconOn : kIconOff);
}

void draw_icons(SpriteBatcher& batcher, const ShipRecord* player, int ix0, int iy1)
{
    Bitmap* sheet = icons_bitmap(1);
    g2d_begin_flat();
    // The hold icon blinks, since it is lit only in the off phase of hud_pulse.
    draw_icon(batcher, sheet, ix0, iy1, {13, 1, 2, 29, 116, 128}, player->target_hold && !hud_pulse);
    draw_icon(batcher, sheet, ix0, iy1, {25, 14, 194, 221, 104, 116}, player->warning_targeted != 0);
    draw_icon(batcher, sheet, ix0, iy1, {37, 26, 162, 189, 104, 116}, player->warning_missile != 0);
    draw_icon(batcher, sheet, ix0, iy1, {49, 38, 130, 157, 104, 116}, player->warning_engaged != 0);
    if (player->on_foot && player->radar_mode < 6) draw_icon(batcher, sheet, ix0, iy1, mode_icons[player->radar_mode], true);
    // The queued icons are sent out before the flat mode they were set up for ends.
    batcher.Flush();
    g2d_end_flat();
}

// Definition kinds that get no name marker on the scope's scanner mode 3.
bool unmarked_kind(int kind)
{
    switch (kind) {
    case 0: case 2: case 4: case 6: case 29: case 30: case 31: case 38: case 39: case 40: return true;
    default: return false;
    }
}

bool emd_on(const WorldObject* object)
{
    const DynamicObject* d = as_dynamic(object);
    return d && (d->emd_flags & 0x80) != 0;
}

// The gun lead markers and the beam boresight of the player's guns against a dynamic target.
void draw_lead_markers(ShipRecord* player, DynamicObject* target, const Transform& camera)
{
    const ObjectDefinition* own = player->definition;
    if (!own || own->gun_count <= 0 || !player->gun_points) return;
    bool beam_seen = false;
    for (int k = 0; k < own->gun_count; ++k) {
        const ObjectDefinition* weapon = object_definition_at(player->gun_points[k].definition_index);
        if (!weapon) continue;
        // Beam weapons need no lead. They are only noted here and share one boresight marker after
        // the loop.
        if (weapon->flags & 0x20000) {
            beam_seen = true;
            continue;
        }
        float speed = static_cast<float>(weapon->max_speed);
        // The ship's whole speed is added to the shot when it moves forward along its first axis
        // or stands still; when it moves backward nothing is taken off.
        if (player->velocity.Dot(matrix_column(player->orientation.rotation, 0)) >= 0.0)
            speed += static_cast<float>(player->velocity.Length());
        Vector3d aim;
        float t = 0.0f;
        // Without an intercept solution this gun gets no marker, but the other guns are still
        // tried.
        if (!intercept_point(&aim, t, target->position, target->velocity, player->position, speed)) continue;
        // The flight time is in seconds and the lifetime in milliseconds. For 2.5 seconds, a
        // lifetime of 3000 reaches the target and gives colour 2, while 2000 falls short and gives
        // colour 4.
        const int lead = weapon->lifetime_ms >= static_cast<double>(t) * 1000.0 ? 2 : 4;
        draw_contact_marker(target, player->position, view_point(camera, aim), lead, MARKER_CORNERS, 0, 0, 0);
    }
    if (!beam_seen) return;
    const double distance =
        target->position.Minus(player->position).Length() - player->radius - target->radius;
    const int boresight = own->weapon_range > distance ? 4 : 2;
    // The point is given directly in view space, straight ahead at twice the ship's radius, so it
    // does not pass through the camera.
    draw_contact_marker(target, player->position, Vector3d(0.0, 0.0, 2.0 * player->radius), boresight,
                        MARKER_CORNERS, 0, 0, 0);
}

// The name, read-outs and markers of the player's target (its dot is drawn).
void draw_target_block(ShipRecord* player, WorldObject* target, const Vector3d& v, int colour, int x0, int x1, int y0,
                       int ix0, int ix1, int iy0, int iy1, const Transform& camera)
{
    draw_text(object_name(target), (ix0 + ix1) / 2, y0 + 3, kPlaceHCentre, 0, hud_colour(), false);
    draw_target_range_text(target, x0 + 5, iy0 + h(12), kPlaceTop, x1 - 5, iy0 + h(12), kPlaceRight, 95);
    DynamicObject* dynamic = as_dynamic(target);
    std::string altitude = "A 0";
    // Altitude is read out in radar mode 0 for dynamic objects; in other cases the text stays "A
    // 0".
    if (player->radar_mode == 0 && dynamic) {
        std::string readout;
        format_altitude(dynamic, &readout, 0, 0, 1);
        altitude = "A " + readout;
    }
    draw_text(altitude.c_str(), ix1, iy1, kPlaceRightBottom, 0, hud_colour(), false);

    // Under EMD an armed player's target flickers: left out in frames with rand() & 2.
    const bool flicker_off = player->weapons_armed && emd_on(target) && (game_rand() & 2) != 0;
    if (!flicker_off) {
        draw_contact_marker(target, player->position, v, colour, MARKER_BOX, 0, 1, 0);
        if (player->weapons_armed && dynamic) draw_lead_markers(player, dynamic, camera);
    }

    if (MtdState* main = player->mtd_states) {
        // The change is logged before the assignment, as afterwards old and new could no longer be
        // told apart. An unchanged target logs nothing.
        if (main->target != target)
            debug_printf("designation 0 target %s\n", object_name(target));
        main->target = target;
    }
}

} // namespace

// Maps a view vector to the scope: the direction around the view axis gives the angle, and the
// angle away from the axis gives the distance from the centre. A contact dead ahead lands in the
// centre, one at right angles halfway out. Returns false for a contact that gets no dot.
bool radar_project(double x, double y, double z, int& out_x, int& out_y, int r)
{
    if (x == 0.0 && y == 0.0 && z == 0.0) {
        out_x = out_y = 0;
        return true;
    }
    const double length = std::sqrt(x * x + y * y + z * z);
    const float across = static_cast<float>(std::sqrt(x * x + y * y));
    if (std::isnan(across)) return false;
    double divisor = across;
    // The float rounding of across can leave it slightly below |y|; taking the larger keeps the
    // ratio within 1 for the arcsine.
    if (std::fabs(y) > divisor) divisor = std::fabs(y);
    // On the view axis the azimuth is undefined: take 0.
    std::int32_t az = divisor > 0.0 ? asin_fixed(ratio31(y, divisor)) : 0;
    // The arcsine covers the right half only, so the left half is mirrored. Half a turn is 0x8000:
    // a point straight left has 0 from the arcsine and becomes 0x8000.
    if (x < 0.0) az = 0x8000 - az;
    // Written as a negated comparison so that a NaN length is refused too. Contacts within 10
    // units are left out, apart from the exact zero handled above.
    if (!(length > 10.0)) return false;
    double depth = length;
    if (std::fabs(z) > depth) depth = std::fabs(z);
    std::int32_t el = acos_fixed(ratio31(z, depth));
    if (z < 0.0) el = 0x8000 - el;
    // Half a turn corresponds to the full radius, so a quarter turn, 0x4000, gives r / 2, where
    // the inner circle is drawn.
    const int radius = static_cast<int>(static_cast<std::int64_t>(el) * r / 0x8000);
    std::int32_t c = 0, s = 0;
    sin_cos_binary_angle(c, s, static_cast<std::uint32_t>(az) << 16);
    out_x = fixed_mul(radius, c);
    out_y = fixed_mul(radius, s);
    return -r <= out_x && out_x <= r && -r <= out_y && out_y <= r;
}

// Moves a colour channel towards white as the signal gets weaker. A channel of 100 stays 100 at
// signal 255, and at signal 55 it gains 155 * 200 / 256 = 121 and becomes 221.
int radar_signal_wash(int component, int signal)
{
    // A negative signal would push the sum past a full channel into the next one.
    return std::min(255, component + muldiv_saturating(255 - component, 255 - signal, 256));
}

void draw_target_range_text(WorldObject* object, int x, int y, int placement, int x2, int y2, int placement2,
                            int colour)
{
    ShipRecord* player = player_object;
    if (!object || !player) return;
    int closing = 0;
    int closing_colour = colour;
    if (const DynamicObject* d = as_dynamic(object)) {
        const Vector3d relative = player->velocity.Minus(d->velocity);
        // This is the full length of the relative velocity, not just the part along the line of
        // sight. The direction shows in the colour alone: 4 when the two are moving apart.
        closing = truncate_to_int(relative.Length());
        const Vector3d towards = object->position.Minus(player->position).Normalized();
        if (relative.Dot(towards) < 0.0) closing_colour = 4;
    }
    // The range runs from hull to hull, with both radii taken off the distance between centres.
    const double range = object->position.Minus(player->position).Length() - player->radius - object->radius;
    const std::string text = format_named_value("R ", range);
    draw_text(text.c_str(), x, y, placement, 0, range < 1000000.0 ? 79 : 95, false);
    char c_text[32];
    std::snprintf(c_text, sizeof c_text, "C %d", closing);
    draw_text(c_text, x2, y2, placement2, 0, closing_colour, false);
}

void draw_radar_panel(SpriteBatcher& batcher, int x0, int x1, int y0, int y1, const Transform& camera)
{
    ShipRecord* player = player_object;
    if (!player) return;
    ClipRect saved;
    save_clip_window(saved);
    set_clip_window(x0, y0, x1, y1);
    const bool mouse_over = mouse_x >= x0 && mouse_x <= x1 && mouse_y >= y0 && mouse_y <= y1;
    fill_rect(x0, x1, y0, y1, player->selection_class == 0 ? 0x80181864u : 0x40181864u);
    const int ix0 = x0 + 4, ix1 = x1 - 4, iy0 = y0 + 2, iy1 = y1 - 2;

    // An unpowered panel leaves before the filter, the contact list and the target locks are
    // updated, and it has to restore the clip window itself.
    if (!hud_panel_powered(player, 4, 5)) {
        draw_text(message_text("MALFUNCTION"), (ix0 + ix1) / 2, (iy0 + iy1) / 2, kPlaceCentred, 1, 4, false);
        restore_clip_window(saved);
        return;
    }
    const int cx = (ix0 + ix1) / 2, cy = (iy0 + iy1) / 2;
    int r = cy - iy0;
    // A small blinking square in the lower left corner shows that the scope displays a region
    // other than the player's own.
    if (radar_region() != player->region && hud_blink == 1)
        fill_rect_clipped(x0 + 5, y1 - 5, x0 + 7, y1 - 3, Colour::FromPalette(15), false);
    if (player->is_command_craft) r -= 2;
    // Has to come before radar_filter is read for the contact loop below.
    radar_filter_sync(player);

    draw_icons(batcher, player, ix0, iy1);

    const int ring = player->scanner_mode == 2 ? 1 : player->scanner_mode == 3 ? 9 : 24;
    if ((player->scanner_mode == 2 || player->scanner_mode == 3) && player->region && player->region->planet_surface) {
        // The sweep circle grows as the timer runs from 2000 down to 1500: at 1750 it is half the
        // radius. Below that it would exceed the ring and is not drawn.
        const int sweep = muldiv_saturating(r, 2000 - radar_sweep_timer, 500);
        if (sweep > 1 && sweep < r) draw_circle(cx, cy, sweep, hud_colour(), 255);
    }
    draw_circle(cx, cy, r, ring, 255);
    draw_circle(cx, cy, r / 2, ring, 255);
    {
        PrimitiveBatcher lines;
        lines.SetClip(false);
        lines.SetColor(Colour::FromPalette(ring));
        lines.AddLine(cx - r, cy, cx + r, cy);
        lines.AddLine(cx, cy - r, cx, cy + r);
        const int q = r / 4;
        // Ticks stand at one and three quarters of the radius; the inner circle already marks the
        // half.
        for (const int k : {-3, -1, 1, 3}) {
            lines.AddLine(cx + k * q, cy - 2, cx + k * q, cy + 2);
            lines.AddLine(cx - 2, cy + k * q, cx + 2, cy + k * q);
        }
    }

    // Contacts are projected with a radius one pixel larger than the ring just drawn.
    r += 1;
    bool target_drawn = false;
    int tx = 0, ty = 0;
    std::uint32_t target_dot = 0;
    build_contact_list(radar_region());
    WorldObject* target = player->hud_target;
    const unsigned filter = static_cast<unsigned>(player->radar_filter);
    const int dot = screen_width > 1023 ? 2 : 1;
    // A marker may mark the list stale: the loop keeps the count it started with.
    const int count = contact_count;
    for (int i = 0; i < count; ++i) {
        RadarContact& contact = contact_list[i];
        WorldObject* o = contact.object;
        // While the target is held, the other contacts are skipped.
        if (!o || !(o == target || player->target_hold == 0)) continue;
        const unsigned category = object_kind_flags(o);
        // An object needs at least one kind bit in common with the filter, and the current target
        // is no exception. Kinds with bit 0x2 and the player's own craft are left out.
        if ((category & 0x2) || (category & filter) == 0 || o == static_cast<WorldObject*>(player)) continue;
        const Vector3d v = view_point(camera, contact.position);
        int px = 0, py = 0;
        if (!radar_project(v.x, v.y, v.z, px, py, r)) continue;
        // Screen y grows downwards while the projected y grows upwards, hence the minus.
        const int x = cx + px, y = cy - py;

        const PaletteEntry& entry = current_palette[contact.colour & 0xff];
        // The palette values are shifted up two bits to fill a byte, so 63 becomes 252.
        int red = entry.r << 2 & 0xff, green = entry.g << 2 & 0xff, blue = entry.b << 2 & 0xff;
        bool highlighted = false, blinking = false;
        if (DynamicObject* d = as_dynamic(o)) {
            highlighted = d->designation_ms != 0;
            if (d->definition && (d->definition->flags & 0x200)) {
                // In scanner mode 0 such an object without a signal is hidden unless it is the
                // target.
                if (player->scanner_mode == 0 && o != target && d->signal == 0) continue;
                if ((player->scanner_mode == 2 || player->scanner_mode == 3) && d->missile_threat()) blinking = true;
                const int kind = d->definition->kind;
                if (player->scanner_mode >= 1 && player->scanner_mode <= 3 && d->signal != 0 && kind >= 12 &&
                    kind <= 15) {
                    red = radar_signal_wash(red, d->signal);
                    green = radar_signal_wash(green, d->signal);
                    blue = radar_signal_wash(blue, d->signal);
                }
            }
        }
        const std::uint32_t colour = 0xFF000000u | std::uint32_t(red) << 16 | std::uint32_t(green) << 8 |
                                     std::uint32_t(blue);
        // Positions are stored only while the pointer is over the panel, and only for contacts
        // that got this far; those filtered out above receive none.
        if (mouse_over) {
            contact.screen_x = static_cast<std::int16_t>(x);
            contact.screen_y = static_cast<std::int16_t>(y);
        }
        if (!blinking || hud_blink == 1) {
            fill_rect_clipped(x - dot, y - dot, x + dot, y + dot, colour, false);
            if (highlighted) draw_box(x - dot - 1, y - dot - 1, x + dot + 1, y + dot + 1, 14, false);
        }
        if (o == target) {
            target_drawn = true;
            tx = x;
            ty = y;
            // Kept from the palette, without the signal wash, for the larger square drawn after
            // the loop.
            target_dot = Colour::FromPalette(contact.colour);
            draw_target_block(player, o, v, contact.colour, x0, x1, y0, ix0, ix1, iy0, iy1, camera);
        } else if (player->target_hold == 0 && player->scanner_mode == 3) {
            const DynamicObject* d = as_dynamic(o);
            // Objects that are not dynamic, or have no definition, get a name marker too; only the
            // listed kinds are excluded.
            if (!(d && d->definition && unmarked_kind(d->definition->kind)))
                draw_contact_marker(o, player->position, v, contact.colour, MARKER_NAME, 0, 0, 0);
        }
    }

    update_target_locks(camera);

    // Drawn after the loop so that the blinking target square lies on top of the other dots.
    if (hud_blink == 1 && target_drawn) fill_rect_clipped(tx - 3, ty - 3, tx + 3, ty + 3, target_dot, false);
    if (!target_drawn) {
        const int colour = hud_hidden ? 111 : hud_colour();
        draw_text("R 0", x0 + 5, iy0 + h(12), kPlaceTop, 0, colour, false);
        draw_text("C 0", x1 - 5, iy0 + h(12), kPlaceRight, 0, colour, false);
        draw_text("A 0", ix1, iy1, kPlaceRightBottom, 0, colour, false);
    }
    // The noise comes last so that it covers the whole scope, and before the restore so that it
    // stays inside the panel.
    if (emd_on(player) || (player->system_toggles & 0x20)) draw_static_noise(ix0, iy0, ix1, iy1);
    restore_clip_window(saved);
}
