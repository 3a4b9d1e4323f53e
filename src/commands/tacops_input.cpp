// The tactical screen's keys and mouse: picks on the map, pan, rotation and zoom drags, waypoint editing
// and position picking for the button bar, and leaving the screen.
#include "commands/key_commands.h"
#include "commands/keyboard.h"
#include "commands/menus.h"
#include "commands/tacops.h"
#include "core/debug_log.h"
#include "core/display_state.h"
#include "core/input_queues.h"
#include "core/start_switches.h"
#include "crew/craft_weapons.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/destruction.h"
#include "dynamics/model_geometry.h"
#include "dynamics/world_object.h"
#include "flight/player_control.h"
#include "hud/camera.h"
#include "hud/screen_projection.h"
#include "hud/view_state.h"
#include "commands/crew_menus.h"
#include "commands/fleet_craft_menus.h"
#include "commands/object_menus.h"
#include "commands/order_menus.h"
#include "terrain/planets.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"
#include "world/waypoints.h"

#include <algorithm>
#include <cstdint>

namespace {

// Turns the mouse state and key codes of the tactical screen into camera moves, selections and
// waypoint edits. TacopsKey runs TacopsMouse first unless a menu is open; TacopsMouse renews the
// world point under the cursor, lets the click mode use it, then handles the right button before
// the left. A drag is armed by its start function, which stores start values, and the continue
// function works from those until a release disarms it. tacops_click_mode decides whether a click
// selects, pans or places something.
constexpr int key_left_shift = 42;

bool shift_held()
{
    return key_down(key_left_shift);
}

void look_straight_down()
{
    chase_angles.yaw = 0;
    chase_angles.pitch = TACOPS_LOOK_DOWN;
    chase_angles.roll = 0;
}

// The map point under the cursor at that depth in front of the eye.
Vector3d cursor_point(float depth)
{
    Vector3d view;
    unproject_screen_point(view, tacops_mouse.x, tacops_mouse.y, depth);
    // Only the rotation is undone, so the result is an offset from the camera: TacopsMouse adds it
    // to tacops_camera, and continue_pan subtracts it from the anchor.
    return camera_transform.InverseRotateVector(view);
}

// A drag's angle: the start plus the share of a full turn that the cursor moved across the screen.
// The product is formed in 64 bits and wrapped, so that a drag across the whole screen turns exactly once.
std::int32_t drag_angle(std::int32_t start, int moved, int extent)
{
    // The floor of 1 avoids a division by zero on an extent of 0 or 1.
    const long long span = std::max(extent - 1, 1);
    // With an extent of 641 the span is 640: a move of 320 gives 0x8000, shifted to 0x80000000,
    // half a turn. A move of 640 gives 2^32, which wraps to 0 and ends at the start angle. The
    // shift is done unsigned so that leftward or upward moves wrap the same way.
    const long long share = 0x10000LL * moved / span;
    return std::int32_t(std::uint32_t(start) + std::uint32_t(static_cast<unsigned long long>(share) << 16));
}

void end_left_drag()
{
    tacops_mouse.left_armed = 0;
    tacops_mouse.left_moved = 0;
    tacops_mouse.in_window = 0;
}

void end_right_drag()
{
    tacops_mouse.right_armed = 0;
    tacops_mouse.right_moved = 0;
    tacops_mouse.in_window = 0;
}

// Map modes keep a fixed camera: a press outside the target window does nothing more there.
bool fixed_map_view()
{
    return tacops_view_mode == TACOPS_MAP || tacops_view_mode == TACOPS_ZONE;
}

void start_rotation()
{
    TacopsMouseState& m = tacops_mouse;
    m.in_window = tacops_cursor_in_target_window() ? 1 : 0;
    // Without arming, movement is not recorded, so in these modes the release still counts as a
    // click and zooms out.
    if (!m.in_window && fixed_map_view()) return;
    m.right_armed = 1;
    m.right_moved = 0;
    m.drag_start_x = m.x;
    m.drag_start_y = m.y;
    if (m.in_window) {
        m.drag_start_angles[0] = tacops_target_angles[0];
        m.drag_start_angles[1] = tacops_target_angles[1];
    } else {
        m.drag_start_angles[0] = chase_angles.yaw;
        m.drag_start_angles[1] = chase_angles.pitch;
    }
}

void continue_rotation()
{
    TacopsMouseState& m = tacops_mouse;
    if (!m.right_armed) return;
    // The angles are worked out from those stored at the press, not from the last call, so
    // rounding does not add up during a long drag.
    const std::int32_t a = drag_angle(m.drag_start_angles[0], m.x - m.drag_start_x, screen_width);
    const std::int32_t b = drag_angle(m.drag_start_angles[1], m.y - m.drag_start_y, screen_height);
    if (m.in_window) {
        tacops_target_angles[0] = a;
        tacops_target_angles[1] = b;
    } else {
        chase_angles.yaw = a;
        chase_angles.pitch = b;
    }
}

// Both single-button drags are disarmed, so when one button of the pair is let go the other
// neither pans nor rotates until it is pressed again.
void start_zoom_drag()
{
    TacopsMouseState& m = tacops_mouse;
    // Neither release of a zoom drag counts as a click.
    m.left_armed = m.right_armed = 0;
    m.left_moved = m.right_moved = 1;
    m.in_window = tacops_cursor_in_target_window() ? 1 : 0;
    m.zoom_start = m.in_window ? tacops_target_zoom : tacops_zoom;
    m.zoom_start_y = m.y;
}

void continue_zoom_drag()
{
    TacopsMouseState& m = tacops_mouse;
    const int dy = m.y - m.zoom_start_y;
    if (m.in_window) {
        // Each pixel is worth 4 units: from 500, moving 50 pixels up gives 300, and 120 pixels up
        // would give 20 and is held at 100.
        tacops_target_zoom = std::max(m.zoom_start + float(dy) * 4.0f, 100.0f);
    } else {
        const double h = double(std::max(screen_height, 1));
        // A drag over the full height changes the zoom by 2^32, so one pixel of 1024 is worth
        // 4194304. The result may leave the allowed range here; keyboard_camera clamps it in the
        // next frame before the view is built.
        tacops_zoom = float(double(m.zoom_start) + double(dy) * 4294967296.0 / h);
    }
}

void start_pan()
{
    TacopsMouseState& m = tacops_mouse;
    m.in_window = tacops_cursor_in_target_window() ? 1 : 0;
    if (!m.in_window && fixed_map_view()) return;
    // TacopsFrame puts the camera back on a followed object each frame, which would undo the pan.
    if (!m.in_window) tacops_follow_object = nullptr;
    m.left_armed = 1;
    m.left_moved = 0;
    tacops_drag_anchor = tacops_cursor_world;
}

void continue_pan()
{
    TacopsMouseState& m = tacops_mouse;
    if (!m.left_armed || m.in_window) return;
    // Camera plus offset must equal the anchor, so the grabbed point stays under the cursor: with
    // the anchor at x = 500 and an offset of 120, the camera goes to 380.
    tacops_camera = tacops_drag_anchor.Minus(cursor_point(tacops_zoom));
}

// Click mode 2: the transporter's set position on the object or the ground under the cursor.
void pick_set_position()
{
    tacops_set_marker_colour = 15;
    Vector3d p = tacops_cursor_world;
    Region* region = command_view_region;
    // Without a region there is no object to find, and the height comes from the terrain.
    DynamicObject* below = region ? surface_object_below(region, p) : nullptr;
    if (below) {
        DynamicObject* second = surface_object_below(region, Vector3d(p.x, p.y, 1.0));
        // The ray starts at the height of the second object's centre plus its diameter and ends as
        // far below zero. At z = 10 with radius 15 it runs from 40 down to -40; with no second
        // object it runs from 1 to -1.
        const double t = second ? second->position.z + 2.0 * second->radius : 1.0;
        p.z = ray_test(region, Vector3d(p.x, p.y, t), Vector3d(p.x, p.y, -t), second);
        // Colour 4 needs a definition with this flag clear; an object without a definition gets 9,
        // and open ground keeps 15.
        tacops_set_marker_colour = (below->definition && !(below->definition->flags & 0x10000)) ? 4 : 9;
    } else {
        p.z = terrain_height(p.x, p.y);
    }
    tacops_set_position = p;
    tacops_position_set = 1;
}

// The arming time of the weapon that a weapon slot launches, 0 when none.
int launch_delay_ms(int slot)
{
    if (slot < 0) return 0;
    const int cls = weapon_class_by_item(weapon_slot_item(slot));
    // No slot, no weapon class and no definition all lead to a delay of 0.
    const ObjectDefinition* d = cls > 0 ? object_definition_at(cls) : nullptr;
    return d ? d->recovery_time : 0;
}

// Click mode 3: the OTS weapon's detonation point; the countdown runs from the weapon's launch delay.
void pick_detonation_point()
{
    tacops_ots_point = Vector3d(tacops_cursor_world.x, tacops_cursor_world.y, 0.0);
    tacops_ots_state = 1;
    // This runs again on each mouse pass while mode 3 lasts, so the point and the countdown are
    // set anew until the mode ends.
    tacops_ots_countdown = launch_delay_ms(tacops_ots_slot);
}

void set_waypoint_position()
{
    waypoint_set_position(command_view_region, tacops_selected_group, tacops_cursor_world.x, tacops_cursor_world.y);
}

void set_waypoint_target()
{
    waypoint_set_target(command_view_region, tacops_selected_group, commanded_object);
    // Leaving the mode here makes one choice of target final; the next click selects as usual.
    tacops_click_mode = 0;
}

} // namespace

bool tacops_cursor_in_target_window()
{
    if (!(tacops_display_flags & 0x80)) return false;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    tacops_target_window_rect(x0, x1, y0, y1);
    const int x = tacops_mouse.x, y = tacops_mouse.y;
    // The edges belong to the window on all four sides.
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

// Returns false when nothing lies under the cursor, which lets TacopsMouse start a pan; true makes
// it ignore the mouse until the buttons are up.
bool TacopsClick()
{
    Vector3d low, high;
    int count = 0;
    const int hit = TacopsPick(low, high, count);
    if (hit < 0) return false;
    const Vector3d centre((low.x + high.x) * 0.5, (low.y + high.y) * 0.5, (low.z + high.z) * 0.5);
    // The largest side of the picked box sets the zoom: a box of 300 by 120 by 40 gives 300.
    const double extent = std::max({high.x - low.x, high.y - low.y, high.z - low.z});
    const bool shift = shift_held();
    // The cursor point and the anchor move along with the camera, since TacopsMouse renews the
    // cursor point only on its next pass.
    const auto centre_camera = [&centre] {
        tacops_camera = centre;
        tacops_cursor_world = centre;
        tacops_drag_anchor = centre;
    };
    // Several marks under a plain click are framed from above and none is selected; with shift the
    // camera stays and the mark that TacopsPick returned is taken.
    if (count > 1 && !shift) {
        centre_camera();
        TacopsSetZoom(float(extent));
        tacops_follow_object = nullptr;
        look_straight_down();
        return true;
    }
    const TacopsMark& mark = tacops_marks[hit];
    switch (mark.kind) {
    case 0:
        commanded_object = mark.object;
        if (!shift) {
            centre_camera();
            double z = extent;
            if (count == 1) {
                // A lone contact is shown from twice its extent, 600 for an extent of 300, and is
                // followed from then on.
                z *= 2.0;
                tacops_follow_object = mark.object;
            }
            TacopsSetZoom(float(z));
            if (count > 1) {
                tacops_follow_object = nullptr;
                look_straight_down();
            }
        }
        // In mode 4 the same click chooses a waypoint's target, so the object menu opens in mode 0
        // alone.
        if (count == 1 && tacops_click_mode == 0 && commanded_object) {
            const char* name = object_name(commanded_object);
            debug_printf("tacops: object menu of %s\n", name ? name : "?");
            open_object_menu();
        }
        break;
    case 1:
    case 2:
        tacops_selected_group = mark.reference;
        waypoint_set_current(mark.reference, mark.sub_index);
        // The waypoint's own target is the object the click selects.
        if (mark.kind == 2) commanded_object = waypoint_target(mark.reference, mark.sub_index);
        // Kind 1 makes the waypoint's position follow the cursor until the next click ends it;
        // kind 2 goes on to the choice of a target.
        if (count == 1) tacops_click_mode = mark.kind == 1 ? 5 : 4;
        break;
    case 3:
        if (!shift) {
            tacops_selected_zone = tacops_mzone_by_index(mark.reference);
            tacops_camera = mark.world_position;
            TacopsSetZoom(TACOPS_ZONE_ZOOM);
            tacops_follow_object = nullptr;
            look_straight_down();
            tacops_anim_ms = 0;
        }
        break;
    case 4:
        if (!shift) {
            tacops_camera = centre;
            TacopsSetZoom(1600.0f);
            tacops_follow_object = nullptr;
            look_straight_down();
        }
        break;
    default:
        break;
    }
    return true;
}

void TacopsMouse()
{
    TacopsMouseState& m = tacops_mouse;
    const bool left = (m.buttons & 1) != 0, right = (m.buttons & 2) != 0;
    // The press that was used by a click or a menu is ignored until both buttons are up, or it
    // would also act on the map.
    if (tacops_wait_release) {
        if (left || right) return;
        tacops_wait_release = 0;
    }
    if (m.x != m.previous_x || m.y != m.previous_y) {
        // Movement counts for an armed drag only, and a single pixel is enough to turn the click
        // into a drag.
        if (m.left_armed) m.left_moved = 1;
        if (m.right_armed) m.right_moved = 1;
        m.previous_x = m.x;
        m.previous_y = m.y;
    }
    // A zoom of 0 would put the cursor point at no depth at all, so 1 stands in for it.
    m.unprojection_zoom = tacops_zoom != 0.0f ? tacops_zoom : 1.0f;
    float depth = m.unprojection_zoom;
    // Placing a waypoint on a planet uses the vertical part of the eye offset that view_transform
    // stored in the last frame.
    if (command_view_region && command_view_region->planet_surface && tacops_click_mode == 5)
        depth = float(-camera_offset.z);
    tacops_cursor_world = tacops_camera.Plus(cursor_point(depth));

    // These modes run with or without a button held, so the point tracks the cursor; it uses the
    // cursor point computed just above.
    switch (tacops_click_mode) {
    case 2: pick_set_position(); break;
    case 3: pick_detonation_point(); break;
    case 5: set_waypoint_position(); break;
    default: break;
    }

    if (right) {
        if (m.right_down)
            continue_rotation();
        else if (m.left_down && !m.click_consumed)
            start_zoom_drag(); // the right button joins a left drag: the pair zooms
        else
            start_rotation();
        m.right_down = 1;
    } else if (m.right_down) {
        if (!m.right_moved) TacopsZoomOut();
        end_right_drag();
        // Releasing the right button cancels the click mode, after a drag as well as after a
        // click.
        tacops_click_mode = 0;
        m.right_down = 0;
    }

    if (left) {
        if (!m.left_down && right) {
            start_zoom_drag();
        } else if (m.left_down && right) {
            continue_zoom_drag();
        } else if (m.left_down) {
            if (!m.click_consumed && tacops_click_mode == 0) continue_pan();
        } else if (tacops_cursor_in_target_window()) {
            // A press in the target window is marked as used, so its release neither zooms the map
            // nor places anything.
            m.click_consumed = 1;
        } else if (tacops_click_mode == 0 || tacops_click_mode == 4) {
            if (TacopsClick())
                tacops_wait_release = 1;
            else
                start_pan();
            // This comes after TacopsClick because the click stores the contact it hit in
            // commanded_object; tested earlier, it would see the previous selection.
            if (tacops_click_mode == 4 && commanded_object) set_waypoint_target();
        }
        // A press that TacopsClick used is not recorded as down, so its release is not taken for a
        // second click.
        if (!tacops_wait_release) m.left_down = 1;
    } else {
        if (!m.click_consumed && m.left_down) {
            switch (tacops_click_mode) {
            case 0:
                // A press that hit nothing and did not drag zooms in on release. In the fixed map
                // modes the pan is not armed, so there a moved press zooms in too.
                if (!m.left_moved) TacopsZoomIn();
                break;
            case 4:
                if (commanded_object) set_waypoint_target();
                break;
            case 2:
            case 3:
                tacops_click_mode = 0;
                break;
            case 5:
                set_waypoint_position();
                tacops_click_mode = 0;
                break;
            default:
                break;
            }
        }
        if (!m.click_consumed) end_left_drag();
        m.left_down = 0;
        m.click_consumed = 0;
    }
}

// Returns 0 when the key was used up here and the code itself when the caller may still handle it.
int TacopsKey(int code)
{
    // While a menu is open the mouse belongs to it; the flag keeps the press that closes the menu
    // from reaching the map.
    if (root_menu)
        tacops_wait_release = 1;
    else
        TacopsMouse();
    if (tacops_exit_request) {
        tacops_click_mode = 0;
        TacopsExit();
        return 0;
    }
    const auto labels_on = [](int detail) {
        // Choosing a detail level also switches the labels on, even if code 57 had turned them
        // off.
        label_detail = detail;
        tacops_display_flags |= 0x1;
    };
    switch (code) {
    case 1:
    case 75:
    case 218:
        return 0;
    case 12:
        TacopsZoomOut();
        return 0;
    case 13:
        TacopsZoomIn();
        return 0;
    case 28:
        tacops_display_flags ^= 0x2;
        return 0;
    case 51:
    case 52:
        // The two page keys belong to this screen only while the flag is set; otherwise they are
        // passed on.
        if (!(tacops_display_flags & 0x800)) return code;
        tacops_manifest_page = std::int8_t(tacops_manifest_page + (code == 51 ? -1 : 1));
        return 0;
    case 57:
        tacops_display_flags ^= 0x1;
        return 0;
    case 59: case 60: case 61: case 62: case 63: case 64: case 65: case 66: case 67:
        // From an external view these keys reset the view and drop the camera target without
        // leaving the screen.
        if (external_view) {
            TacopsResetView(1);
            camera_target = nullptr;
        } else {
            TacopsExit();
        }
        return 0;
    case 216:
    case 231:
        TacopsExit();
        return 0;
    case 68:
        if (commanded_object) set_chase_view(6, 8, 2.0f);
        return 0;
    case 76:
        TacopsHome();
        return 0;
    case 157: labels_on(6); return 0;
    case 257: labels_on(5); return 0;
    case 357: labels_on(4); return 0;
    case 457: labels_on(3); return 0;
    case 557: labels_on(2); return 0;
    case 657: labels_on(1); return 0;
    case 757: labels_on(0); return 0;
    case 245:
        if (cheat_mode && commanded_object) {
            kill_object(commanded_object, player_object, 0, "ALT-X from TACOPS");
            // The selection is dropped so that later commands do not act on the object just
            // killed.
            commanded_object = nullptr;
        }
        return 0;
    default:
        return code;
    }
}

void TacopsExit()
{
    TacopsClearHistory();
    open_menu_count = 0;
    // With no region TacopsFrame returns before it draws the map, and a contact count of -1 leaves
    // draw_stalks nothing to walk through.
    command_view_region = nullptr;
    contact_count = -1;
    planet_texture_cache_clear();
    // The view goes back to the player's own slot; without a player no slot is switched.
    if (ShipRecord* p = player_object) switch_to_fleet_slot(p->fleet_slot);
}
