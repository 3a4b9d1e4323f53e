// The smaller drawers and tests of the HUD: panel outlines, the on-foot crosshair and aim lock, the gun
// sight, the slot grids, the turn and mouse-steering indicators and the status tests.
#include "hud/hud_panels.h"

#include "audio/sound.h"
#include "commands/controls.h"
#include "core/angles.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/input_queues.h"
#include "core/integer_math.h"
#include "crew/craft_readiness.h"
#include "crew/craft_weapons.h"
#include "crew/object_info.h"
#include "data/alliance.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "hud/camera.h"
#include "hud/contact_markers.h"
#include "hud/screen_projection.h"
#include "hud/g2d.h"
#include "hud/hud_drawer.h"
#include "models/model_node.h"
#include "onfoot/person_actions.h"
#include "hud/personnel_screen.h"
#include "onfoot/person_combat.h"
#include "world/fleet_records.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace {


// A closed outline through design-unit points.
void draw_outline(std::initializer_list<std::pair<int, int>> points, int red, int green, int blue)
{
    PrimitiveBatcher batcher;
    batcher.SetClip(false);
    batcher.SetColor(Colour::FromRGBA(red, green, blue, 255));
    const std::pair<int, int>* p = points.begin();
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = p[i];
        // The modulo joins the last point back to the first, so callers list each corner once.
        const auto& b = p[(i + 1) % n];
        batcher.AddLine(design_x(a.first), design_y(a.second), design_x(b.first), design_y(b.second));
    }
}

// The slot the weapon groups at designations first..last of the craft use, by launcher slot.
bool slot_in_weapon_groups(const ShipRecord* craft, int slot, int groups)
{
    if (!craft->designations) return false;
    // The first groups of the craft are searched, no further than it has. The launcher grid passes
    // 8 for the capital ship and 1 for other craft.
    const int n = std::min(groups, fleet_designation_count(craft));
    for (int g = 0; g < n; ++g)
        if (craft->designations[g].weapon_index == slot) return true;
    return false;
}

// One numbered cell of a slot grid, in design units.
void slot_cell(int left, int y, int size, int palette, int number)
{
    // Half the side of the cell: size 30 gives 6, a square 12 units across. Despite its name, left
    // is the centre of the cell, since the square extends s to both sides of it.
    const int s = size / 5;
    fill_rect_clipped(design_x(left - s), design_y(y - s), design_x(left + s), design_y(y + s),
                      Colour::FromPalette(palette, 64), false);
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    // The number sits 4 units right of and below the centre of the cell.
    draw_text(text, design_x(left + 4), design_y(y + 4) + 1, kTextHCentre | kTextVCentre, 2, 0, false);
}

// A filled arrowhead: the tip, and two rear corners `back` along the direction and `side` across.
void arrowhead(int cx, int cy, std::int32_t s, std::int32_t c, int tip, int back, int side, int colour)
{
    // The factor f has 0x40000000 as 1.0: the shift by 14 leaves a 16.16 value that round_fixed16
    // turns into pixels. Length 12 at full factor gives 12. The product needs 64 bits, as 12 times
    // 0x40000000 overflows 32.
    const auto along = [](int length, std::int32_t f) {
        return round_fixed16(static_cast<std::int32_t>((static_cast<std::int64_t>(length) * f) >> 14));
    };
    // The y part is subtracted, so a positive c points up the screen: s = 0 with c at full scale
    // is an arrow straight up.
    const int tx = cx + along(tip, s), ty = cy - along(tip, c);
    const int bx = cx + along(back, s), by = cy - along(back, c);
    // The offset (c, s) is at right angles to the direction (s, -c), which sets the two rear
    // corners evenly about the axis.
    const int ox = along(side, c), oy = along(side, s);
    // The tip is given as both first and last corner, which makes the quad a triangle. Each corner
    // is passed as y, x, 0.
    fill_quad(Colour::FromPalette(colour, 255), ty, tx, 0, by + oy, bx + ox, 0, by - oy, bx - ox, 0, ty, tx, 0);
}

} // namespace

// Rounds a 16.16 value to the nearest integer: 0x18000 (1.5) gives 2 and -0x18000 gives -2. The
// sum is widened first, so values near the 32-bit limits do not overflow.
int round_fixed16(std::int32_t v)
{
    // Halves away from zero on both sides; an arithmetic shift of a negative value would floor.
    if (v >= 0) return static_cast<int>((static_cast<std::int64_t>(v) + 0x8000) >> 16);
    return static_cast<int>((static_cast<std::int64_t>(v) - 0x8000) / 65536);
}

void draw_panel_frame_centre(int red, int green, int blue)
{
    // t is the top of the tab on the left side, which runs down to 404: 54 units tall by default,
    // 42 for other craft. Without a player the default holds.
    const int t = player_object && player_object->is_other_craft ? 362 : 350;
    draw_outline({{219, 345}, {220, 344}, {418, 344}, {419, 345}, {419, 476}, {418, 477}, {220, 477}, {219, 476},
                  {219, 405}, {218, 404}, {201, 404}, {200, 403}, {200, t + 1}, {201, t}, {218, t}, {219, t - 1}},
                 red, green, blue);
}

void draw_panel_frame_left(int red, int green, int blue)
{
    // b sets the lower end of the tab on the right side. The outline climbs from the corner at 476
    // to b + 2, so b must stay below 474 to leave an edge between them; 473 gives 475.
    const int b = player_object && player_object->is_capital_ship ? 473 : 459;
    draw_outline({{198, 345}, {197, 344}, {3, 344}, {2, 345}, {2, 476}, {3, 477}, {197, 477}, {198, 476},
                  {198, b + 2}, {199, b + 1}, {217, b + 1}, {218, b}, {218, 417}, {217, 416}, {199, 416}, {198, 415}},
                 red, green, blue);
}

void draw_panel_frame_right(int red, int green, int blue)
{
    const bool capital = player_object && player_object->is_capital_ship;
    // The tab on the left side spans t to b + 1, which is 351 to 465 for the capital ship and 365
    // to 437 otherwise. Both ends move, unlike in the other two frames.
    const int t = capital ? 351 : 365, b = capital ? 464 : 436;
    draw_outline({{441, 345}, {442, 344}, {636, 344}, {637, 345}, {637, 476}, {636, 477}, {442, 477}, {441, 476},
                  {441, b + 2}, {440, b + 1}, {423, b + 1}, {422, b}, {422, t + 1}, {423, t}, {440, t}, {441, t - 1}},
                 red, green, blue);
}

void aim_lock_step(DynamicObject* person, WorldObject* aimed, int ms)
{
    // A new target, or losing it, restarts the 500 ms. The time already held on the old target is
    // not kept.
    if (aimed != person->aim_target) {
        person->aim_target = aimed;
        person->lock_timer = 500;
    }
    // The countdown pauses without a target. The step counts from the call that sets the target,
    // so at 100 ms a frame the lock comes on the fifth call. The timer then rests at exactly 0,
    // which keeps the sound from repeating and is the value draw_tdu_countdown tests for.
    if (person->lock_timer > 0 && person->aim_target) {
        person->lock_timer -= ms;
        if (person->lock_timer <= 0) {
            person->lock_timer = 0;
            sound_play("MENU_SELECT.WAV", nullptr, person, 0.0f, 1.0f, 0.0f);
        }
    }
}

bool sight_point(const Transform& head, const Vector3d& direction, int& sx, int& sy)
{
    const Vector3d v = head.InverseRotateVector(direction).Normalized();
    // Reorders the axes from the head's frame to the view's: the head's x becomes the depth z, its
    // y the view x and its z the view y.
    const Vector3d view(v.y, v.z, v.x);
    // A direction behind the eye would project to a mirrored point: the sight keeps its place then.
    return view.z > 4.76837158203125e-07 && project_to_screen(view, sx, sy);
}

void draw_tdu_countdown()
{
    ShipRecord* player = player_object;
    if (!player || !player->fp_character) return;
    // Comes before the item tests, so the markers appear whatever the person holds.
    draw_tagged_markers(player->region, camera_transform);
    // The screen centre is the sight's place whenever no aim direction is found below.
    int sx = screen_width / 2, sy = screen_height / 2;
    const int item = fp_current_weapon(player->fp_character);
    // Items 1 to 23 and 32 get past this test.
    if (item <= 0 || (item >= 24 && item <= 31) || item > 32) return;
    const bool tdu = item == 32;
    // These are the items that run the aim lock, each frame with the target traced for that frame.
    if (item == 18 || item == 19 || item == 20 || item == 23 || tdu)
        aim_lock_step(player, person_aim_trace(player), frame_ms);

    Vector3d direction;
    bool aimed = false;
    if (ModelNode* weapon = current_weapon_node(player)) {
        Matrix m;
        weapon->GetWorldTM(m);
        Vector3d position, point;
        // If the weapon has no such tag, aimed stays false and the sight keeps to the centre; the
        // aim rotation below is not tried.
        if (find_tag_vectors(weapon, position, point, 8, m)) {
            direction = point.Minus(position);
            aimed = true;
        }
    } else if (tdu) {
        // Without a weapon node, the first column of the aim rotation serves as the direction.
        const float(&r)[3][3] = player->aim_rotation.rotation;
        direction = Vector3d(r[0][0], r[1][0], r[2][0]);
        aimed = true;
    }
    if (aimed) sight_point(player->aim_rotation, direction, sx, sy);

    const int colour = hud_colour();
    {
        // The batcher lives only in this block, so it is destroyed before the boxes and labels
        // that follow are drawn.
        PrimitiveBatcher batcher;
        batcher.SetColor(Colour::FromPalette(colour));
        draw_gun_sight(batcher, sx, sy, 12);
    }
    // The boxed texts take the palette number in the bits from 16 up, with the low 16 bits left 0:
    // colour 10 is passed as 0xA0000.
    const int boxed = colour << 16;
    if (tdu) {
        draw_text(" TDU ", sx - design_x(12), sy, kTextRight | kTextVCentre | kTextBox, 0, boxed, true);
        draw_text(" TDU ", sx + design_x(12), sy, kTextVCentre | kTextBox, 0, boxed, true);
    }
    WorldObject* target = player->aim_target;
    if (!target) return;
    // While the lock counts down the box shows only when blink_fast is set; once the timer is 0 it
    // is steady.
    if (!(player->lock_timer > 0 && !blink_fast)) {
        // Two boxes one pixel apart make a thicker outline.
        draw_box(sx - design_x(8), sy - design_y(8), sx + design_x(8), sy + design_y(8), colour, false);
        draw_box(sx - design_x(8) - 1, sy - design_y(8) - 1, sx + design_x(8) + 1, sy + design_y(8) + 1, colour,
                 false);
    }
    char text[128];
    const int t = player->lock_timer;
    // Seconds and hundredths while counting: 470 ms reads 0:47. A timer of 0 means locked, and the
    // target's name is shown.
    if (t == 0) std::snprintf(text, sizeof text, " %s ", object_name(target));
    else std::snprintf(text, sizeof text, " %d:%02d ", t / 1000, t / 10 % 100);
    draw_text(text, sx, sy + design_y(12), kTextHCentre | kTextBox, 0, boxed, false);
    // The dynamic test must come before the cast, since designation_ms belongs to DynamicObject.
    // This time is in minutes and seconds: 90000 ms reads 1:30.
    if (tdu && target->IsDynamic()) {
        const int d = static_cast<DynamicObject*>(target)->designation_ms;
        if (d != 0) {
            std::snprintf(text, sizeof text, " %d:%02d ", d / 60000, d / 1000 % 60);
            draw_text(text, sx, sy - design_y(12), kTextHCentre | kTextBottom | kTextBox, 0, boxed, false);
        }
    }
}

void draw_gun_sight(PrimitiveBatcher& batcher, int x, int y, int size)
{
    batcher.SetClip(false);
    const int outer_x = design_x(size), inner = design_x(4);
    // The upward arm is scaled by the height, the downward one by the width.
    const int up = design_y(size), down = design_x(size);
    batcher.AddLine(x - outer_x, y, x - inner, y);
    batcher.AddLine(x + inner, y, x + outer_x, y);
    batcher.AddLine(x, y - up, x, y - inner);
    batcher.AddLine(x, y + inner, x, y + down);
    // Adds a line one pixel to each side of every arm, making it three pixels thick. These begin
    // one pixel further from the centre, so the inner ends taper.
    for (int d : {-1, 1}) {
        batcher.AddLine(x - outer_x, y + d, x - inner - 1, y + d);
        batcher.AddLine(x + inner + 1, y + d, x + outer_x, y + d);
        batcher.AddLine(x + d, y - up, x + d, y - inner - 1);
        batcher.AddLine(x + d, y + inner + 1, x + d, y + down);
    }
}

void draw_launcher_slots(int x, int y, int size)
{
    ShipRecord* craft = player_object;
    if (!craft || craft->hud_lists == 0) return;
    const bool capital = craft->is_capital_ship != 0;
    // Craft that are neither capital, fighter nor other craft have n = 0.
    const int n = capital ? 20 : craft->is_fighter || craft->is_other_craft ? 10 : 0;
    // Centres the grid about the same place for one row or two. With size 24 the two rows lie at y
    // and y + 6, and the single row at y + 3, halfway between.
    const int top = y - (n == 10 ? size / 8 : size / 4);
    int slot = 0;
    for (int r = 1; r <= 8; ++r) {
        const int row_y = top + r * size / 4;
        for (int j = 0; j < 10; ++j) {
            const int left = x + (j + 1) * (size / 3);
            int palette = 4;
            // 9999 marks an empty slot, which keeps palette 4.
            if (loadout_slot_class(craft, slot) != 9999) {
                palette = 10;
                // The later tests override this colour: on the capital ship a hard point (14) wins
                // over a flagged class (9), and both win over a weapon group (11).
                if (slot_in_weapon_groups(craft, slot, capital ? 8 : 1)) palette = 11;
                if (capital) {
                    if (slot_on_hard_point(craft, slot)) palette = 14;
                    else if (weapon_slot_class_flagged(craft, slot)) palette = 9;
                }
            }
            slot_cell(left, row_y, size, palette, slot + 1);
            if (++slot >= n) return; // with no slots the cell of slot 0 is still drawn
        }
    }
}

void draw_mine_slots(int x, int y, int size)
{
    ShipRecord* craft = player_object;
    if (!craft || !craft->mine_list_shown || craft != &fleet_records[0]) return;
    const int row_y = y + size / 4;
    for (int j = 0; j < 10; ++j) {
        // The mine slots follow the 20 launcher slots, as 20 to 29, and are numbered 1 to 10 on
        // screen.
        const int slot = 20 + j;
        const int left = x + (j + 1) * (size / 3);
        slot_cell(left, row_y, size, loadout_slot_class(craft, slot) != 9999 ? 7 : 4, slot - 19);
    }
}

void draw_turn_indicator()
{
    const int cx = screen_width / 2, cy = screen_height / 2;
    // Maps the mouse's distance from the centre to a 16-bit angle, with 0 pointing up. At the
    // right edge of a 1024-pixel screen, 512 gives 16383, about a quarter turn, so the arrow
    // swings from left through up to right.
    const std::int32_t a = muldiv_saturating(mouse_x - screen_width / 2, 0x7FFF, screen_width);
    std::int32_t c = 0, s = 0;
    sin_cos_binary_angle(c, s, static_cast<std::uint32_t>(a) << 16);
    const int colour = hud_colour();
    // The arrow's base lies at the radius of the ring drawn next, so it seems to sit on the ring.
    arrowhead(cx, cy, s, c, design_x(12), design_x(8), design_x(8) / 4, colour);
    draw_circle(cx, cy, design_x(8), colour, 255);
}

void draw_mouse_steering()
{
    ShipRecord* player = player_object;
    if (!player || naval_oc_has_mount(player) || controller_setting != 2 || !mouse_flight) return;
    const int colour = hud_colour();
    // The vertical centre is that of the view, which need not be half the screen height.
    const int cx = screen_width / 2, cy = view_centre_y;
    const double dx = mouse_x - cx, dy = mouse_y - cy;
    const double d = std::sqrt(dx * dx + dy * dy);
    // Inside the ring there is no direction to show: the arrow and mouse cross appear only once
    // the pointer leaves it.
    if (d > design_x(12)) {
        // The offsets are divided by the screen size, so a wide screen does not skew the angle
        // toward the sides. Half a turn is 32768: a mouse straight to the right gives 16384.
        const double angle = std::atan2(dx / screen_width, dy / screen_height) * 32768.0 / 3.14159265358979323846;
        std::int32_t c = 0, s = 0;
        // The cast goes through a signed integer because converting a negative double straight to
        // unsigned is undefined.
        sin_cos_binary_angle(c, s, static_cast<std::uint32_t>(static_cast<std::int32_t>(angle)) << 16);
        // The angle runs from the y axis (down the screen) toward x: the direction is (s, c).
        arrowhead(cx, cy, s, -c, design_x(16) + static_cast<int>(d / 64), design_x(12), design_x(12) / 4, colour);
        draw_line(mouse_x - design_x(4), mouse_y, mouse_x + design_x(4), mouse_y, colour, true);
        draw_line(mouse_x, mouse_y - design_x(5), mouse_x, mouse_y + design_x(5), colour, true);
        draw_circle(mouse_x, mouse_y, design_x(4), colour, 255);
    }
    draw_circle(cx, cy, design_x(12), colour, 255);
}

bool target_is_friendly_shown()
{
    // The answer is for drawing, not a plain test of friendship: it turns false in each blink
    // phase, so the sign flashes.
    if (blink) return false;
    ShipRecord* player = player_object;
    return player && player->hud_target && object_is_friendly(player, player->hud_target);
}

bool sos_indicator()
{
    ShipRecord* player = player_object;
    if (!player) return false;
    const bool p = player->distress != 0;
    WorldObject* selected = player->hud_target;
    // Only bit 0 of the target's distress counts, while the player's counts when it is not 0.
    const bool q = selected && selected->IsDynamic() && (static_cast<DynamicObject*>(selected)->distress & 1) != 0;
    if (p && q) return true;
    // With one of them in distress the indicator flashes, in opposite phases: the player's shows
    // while blink is off, the target's while it is on. With both it is steady.
    return blink ? q : p;
}

bool autopilot_blink()
{
    return player_object && (player_object->autopilot_state & 1) != 0 && blink_fast;
}

bool fatal_weapon_warning()
{
    ShipRecord* player = player_object;
    if (!player || player != &fleet_records[0] || !player->weapons_armed || !player->designations) return false;
    // Groups 1 to 8 are looked at, as far as the craft has them; group 0 is left out.
    const int n = std::min(9, fleet_designation_count(player));
    for (int g = 1; g < n; ++g) {
        const MtdState& group = player->designations[g];
        // Indices 0 and 255 do not count as a weapon here, and a group without a target raises no
        // warning.
        if (group.weapon_index > 0 && group.weapon_index != 255 && group.target) return true;
    }
    return false;
}
