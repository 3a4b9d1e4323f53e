// Target designations: the per-frame lock step, the range ring and the reticles.
#include "hud/target_locks.h"

#include "commands/menus.h"
#include "commands/ship_commands.h"
#include "core/angles.h"
#include "core/debug_log.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/integer_math.h"
#include "core/transform.h"
#include "crew/craft_weapons.h"
#include "crew/crew_messages.h"
#include "crew/object_info.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "hud/contact_markers.h"
#include "hud/g2d.h"
#include "hud/hud_drawer.h"
#include "hud/hud_panels.h"
#include "hud/screen_projection.h"
#include "hud/weapon_list.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <cstdlib>

// Runs each weapon designation through scanning (0), tracking (1) and locked (2) and draws the
// result. update_target_locks projects the targets and changes the states; draw_lock_reticles
// draws the range ring and reticles and also moves the reticle of a scanning designation. The two
// meet in the x and y of MtdState: a scan ends when the position written by the drawing falls
// close to the target, and from then on the lock step writes it. Entry 0 is the main designation
// and has rules of its own.
int designation_locks = 0;

namespace {

constexpr int kNoItem = 9999;
constexpr int kRangeScale = 110000;

int w(int n)
{
    // Scales a length from a 640 wide design screen to the real one: w(8) is 16 pixels at a width
    // of 1280.
    return muldiv_float(static_cast<float>(n), static_cast<float>(screen_width), 640.0f);
}

bool emd_on(const WorldObject* object)
{
    const DynamicObject* d = as_dynamic(object);
    return d && (d->emd_flags & 0x80) != 0;
}

int designation_count(const ShipRecord* player)
{
    return player->is_command_craft ? 9 : 1;
}

bool has_weapon(const MtdState& d)
{
    // The index is read as a signed byte, so stored values from 128 to 255 mean no weapon.
    return static_cast<std::int8_t>(d.weapon_index) >= 0;
}

std::int16_t screen_short(int v)
{
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

double target_distance(const ShipRecord* player, const WorldObject* target)
{
    return target->position.Minus(player->position).Length();
}

void set_state(int i, MtdState& d, int state, double distance)
{
    if (d.state == state) return;
    debug_printf("designation %d state %d -> %d dist %.0f\n", i, d.state, state, distance);
    d.state = static_cast<std::uint8_t>(state);
}

void lock_sounds(ShipRecord* player, WorldObject* target)
{
    const auto beep = [] { ship_command_outputs.sound_play("BEEP10.WAV", nullptr, nullptr, 0.0f, 0.9f, 0.0f); };
    if (player->is_command_craft) {
        ship_command_outputs.sound_queue_delayed("JXV5.WAV", 2000);
        if (object_is_hostile(player, target, false)) beep();
        else ship_voice(3, "JXV83CCM");
    } else if (player->is_fighter) {
        pilot_voice_message(player->fleet_slot, message_text("PILOT_LOCK"));
        beep();
    }
}

// The weapon object type behind designation i's hard point, 0 without one.
const ObjectDefinition* weapon_definition(ShipRecord* player, int i)
{
    const int item = craft_weapon_slot_class(player, i);
    return item == kNoItem ? nullptr : object_definition_at(weapon_class_by_item(item));
}

void lock_step(ShipRecord* player, int i, MtdState& d, const Transform& camera)
{
    const int item = craft_weapon_slot_class(player, i);
    if (item == kNoItem) {
        if (d.state != 0) debug_printf("designation %d state %d -> 0 dist 0\n", i, d.state);
        d.Clear();
        return;
    }
    WorldObject* target = d.target;
    const double distance = target_distance(player, target);
    const Vector3d v = view_point(camera, target->position);
    const int weapon_type = weapon_class_by_item(item);
    const int type = weapon_reaches_target(weapon_type, target);
    int sx = 0, sy = 0;
    // Out of view (a point the projection refuses included): the main designation scans again.
    if (type == 0 || !view_point_in_cone(v) || !project_to_screen(v, sx, sy)) {
        if (i == 0) set_state(i, d, 0, distance);
        return;
    }
    if (i > 0) {
        ClipRect saved;
        save_clip_window(saved);
        clip_to_view_window();
        draw_box(sx - 2, sy - 2, sx + 2, sy + 2, 95, true);
        restore_clip_window(saved);
    }
    if ((emd_on(player) || emd_on(target)) && d.state != 0) {
        set_state(i, d, 0, distance);
        return;
    }
    if (d.state == 0) {
        const int l = w(8);
        // The scan catches the target when the wandering reticle is within 8 design units of it on
        // both axes. The return leaves the range checks to the next step, so going from scanning
        // to locked takes at least two steps.
        if (std::abs(sx - d.x) <= l && std::abs(sy - d.y) <= l) set_state(i, d, 1, distance);
        return;
    }
    if (d.state == 2 && !player->weapons_armed) set_state(i, d, 1, distance);
    // The range band comes from the type weapon_reaches_target answered, not from weapon_type.
    // Without a definition both limits are 0, and the test below then never lets the designation
    // lock.
    const ObjectDefinition* weapon = object_definition_at(type);
    const double min_range = weapon ? weapon->engage_range_low : 0.0;
    const double max_range = weapon ? weapon->engage_range_high : 0.0;
    const bool surface = player->region && player->region->planet_surface;
    const bool scanner_locks = player->scanner_mode == 2 || player->scanner_mode == 3;
    // A lock needs armed weapons, a distance strictly between the limits and, on a planet surface,
    // scanner mode 2 or 3. Losing one of these returns a locked designation to tracking, not to
    // scanning.
    if (!player->weapons_armed || (surface && !scanner_locks) || distance <= min_range || distance >= max_range) {
        set_state(i, d, 1, distance);
    } else {
        // Tested before set_state overwrites the state, so the count and the sounds come once per
        // lock and not on each locked step.
        if (d.state == 1) {
            ++designation_locks;
            lock_sounds(player, target);
        }
        set_state(i, d, 2, distance);
    }
    d.x = screen_short(sx);
    d.y = screen_short(sy);
}

bool outside_view_window(int x, int y)
{
    return x < 0 || y < 0 || x >= screen_width || y >= screen_height;
}

} // namespace

void update_target_locks(const Transform& camera)
{
    ShipRecord* player = player_object;
    if (!player || !player->mtd_states || !any_weapon_designated()) return;
    const int count = designation_count(player);
    for (int i = 0; i < count; ++i) {
        MtdState& d = player->mtd_states[i];
        // lock_step reads the target without a null check of its own, so this test must stay in
        // front of it.
        if (d.target && has_weapon(d)) lock_step(player, i, d, camera);
    }
}

void draw_range_arrow(int cx, int cy, int r, int value, int colour, bool filled)
{
    // A full turn is 0x10000, so 27500 gives 16384, a quarter turn, which puts the arrow at the
    // right of the ring. The shift below stretches a turn to 32 bits, where 110000 wraps round to
    // the top like 0.
    const std::int32_t angle = muldiv_saturating(0x10000, value, kRangeScale);
    std::int32_t c = 0, s = 0;
    sin_cos_binary_angle(c, s, static_cast<std::uint32_t>(angle) << 16);
    const auto shifted = [](int v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << 16); };
    const int tx = cx + round_fixed16(fixed_mul(shifted(r), s));
    const int ty = cy + round_fixed16(fixed_mul(shifted(r), -c));
    // The base lies w(8) outside the ring and extends w(4) to either side, at right angles to the
    // radius, so the tip at (tx, ty) points inward.
    const std::int32_t r2 = shifted(r + w(8)), half = shifted(w(4));
    const int ax = cx + round_fixed16(fixed_mul(r2, s) + fixed_mul(half, c));
    const int ay = cy + round_fixed16(-fixed_mul(r2, c) + fixed_mul(half, s));
    const int bx = cx + round_fixed16(fixed_mul(r2, s) - fixed_mul(half, c));
    const int by = cy + round_fixed16(-fixed_mul(r2, c) - fixed_mul(half, s));
    if (filled) {
        // Coordinates go in as y before x, and the tip is given twice to make the quad a triangle.
        fill_quad(Colour::FromPalette(colour), ty, tx, 0, ay, ax, 0, by, bx, 0, ty, tx, 0);
        return;
    }
    PrimitiveBatcher lines;
    lines.SetClip(true);
    lines.SetColor(Colour::FromPalette(colour));
    lines.AddLine(tx, ty, ax, ay);
    lines.AddLine(tx, ty, bx, by);
    lines.AddLine(ax, ay, bx, by);
}

void draw_lock_reticles(int cx, int cy, int ring_radius)
{
    ShipRecord* player = player_object;
    if (!player || !player->mtd_states || !any_weapon_designated()) return;
    MtdState& main = player->mtd_states[0];
    if (has_weapon(main)) {
        int colour = hud_colour();
        const ObjectDefinition* weapon = weapon_definition(player, 0);
        const int item = craft_weapon_slot_class(player, 0);
        if (weapon_reaches_target(weapon_class_by_item(item), main.target) == 0) colour = 4;
        const double max_range = weapon ? weapon->engage_range_high : 0.0;
        const double min_range = weapon ? weapon->engage_range_low : 0.0;
        // The ring shrinks with the weapon's reach: a ring radius of 100 and a range of 55000 give
        // 50, while 10000 gives 9, which is raised to 20. These limits are in design units, so the
        // scaling to pixels has to come last.
        int r = muldiv_saturating(ring_radius, truncate_to_int(max_range), kRangeScale);
        r = std::max(std::min(r, ring_radius), 20);
        r = w(r);
        // A weapon that cannot engage the target shows a red ring that blinks.
        if (colour == hud_colour() || hud_pulse == 0) {
            draw_circle(cx, cy, r, colour, 255);
            draw_range_arrow(cx, cy, r, truncate_to_int(std::min(max_range, double(kRangeScale))), colour, false);
            draw_range_arrow(cx, cy, r, truncate_to_int(min_range), colour, false);
            if (main.target) {
                // The filled arrow shows the centre distance less both radii, whereas lock_step
                // compares the centre distance itself. At 1000 with radii 50 and 30 it stands at
                // 920; overlapping objects give 0.
                const double range = target_distance(player, main.target) - main.target->radius - player->radius;
                const int value = truncate_to_int(std::clamp(range, 0.0, double(kRangeScale)));
                if (!(value == kRangeScale && hud_pulse == 1)) draw_range_arrow(cx, cy, r, value, colour, true);
            }
        }
    }

    PrimitiveBatcher lines;
    lines.SetClip(true);
    const int count = designation_count(player);
    for (int i = 0; i < count; ++i) {
        MtdState& d = player->mtd_states[i];
        if (!d.target || !has_weapon(d)) continue;
        // A main reticle that has left the screen goes back to scanning before the branches below
        // look at the state, so it wanders again in this same call.
        if (i == 0 && d.state != 0 && outside_view_window(d.x, d.y) && !player->is_other_craft) {
            debug_printf("designation 0 state %d -> 0 dist %.0f\n", d.state, target_distance(player, d.target));
            d.state = 0;
        }
        lines.SetColor(Colour::FromPalette(i == 0 ? hud_colour() : 95));
        if (d.state == 0) {
            std::int32_t ca = 0, sa = 0, cb = 0, sb = 0;
            sin_cos_binary_angle(ca, sa, static_cast<std::uint32_t>(d.scan_a) << 16);
            sin_cos_binary_angle(cb, sb, static_cast<std::uint32_t>(d.scan_b) << 16);
            // Two angles turning at different rates make the reticle wander, with twice the swing
            // sideways as up and down. lock_step compares this position with the target on its
            // next run.
            d.x = screen_short(cx + 2 * ((ca >> 25) - (sb >> 25)));
            d.y = screen_short(cy + (cb >> 25) - (sa >> 25));
            if (open_menu_count == 0) {
                // At 64 per millisecond a turn of 65536 takes 1024 ms, and at 29 about 2260 ms.
                // The sums are unsigned so that they wrap without signed overflow. An open menu
                // holds the scan still.
                d.scan_a = static_cast<std::int32_t>(static_cast<std::uint32_t>(d.scan_a) +
                                                     static_cast<std::uint32_t>(frame_ms) * 64u);
                d.scan_b = static_cast<std::int32_t>(static_cast<std::uint32_t>(d.scan_b) +
                                                     static_cast<std::uint32_t>(frame_ms) * 29u);
            }
        } else {
            const bool shown = d.state == 2 ? hud_blink == 1 : hud_pulse == 0;
            // Skips the cross as well as the reticle, so both disappear together in the dark
            // phase.
            if (!shown) continue;
            if (!object_is_hostile(player, d.target, false) && hud_blink == 1) {
                const int e = w(8);
                lines.AddLine(d.x - e, d.y - e, d.x + e, d.y + e);
                lines.AddLine(d.x + e, d.y - e, d.x - e, d.y + e);
            }
        }
        const int x = d.x, y = d.y, l = w(6);
        lines.AddLine(x, y - l, x - l, y);
        lines.AddLine(x, y - l, x + l, y);
        lines.AddLine(x + l, y, x - 1, y + l + 1);
        lines.AddLine(x - l, y, x, y + l);
    }
}
