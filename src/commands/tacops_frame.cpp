// The tactical screen's frame: the camera keys, the check of the shown region, the view transform and
// the layers of the map, then the panels and the menus. It replaces the scene drawing while the screen
// is open.
#include "commands/hud_hot_spots.h"
#include "commands/keyboard.h"
#include "commands/tacops.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/input_queues.h"
#include "crew/craft_weapons.h"
#include "data/connect.h"
#include "dynamics/world_object.h"
#include "effects/effect_list.h"
#include "effects/scenery.h"
#include "gfx/gfx_device.h"
#include "gfx/viewport.h"
#include "hud/camera.h"
#include "hud/cockpit.h"
#include "hud/g2d.h"
#include "hud/object_drawing.h"
#include "hud/personnel_screen.h"
#include "hud/scene_draw.h"
#include "hud/screen_batchers.h"
#include "hud/view_state.h"
#include "hud/world_pass.h"
#include "terrain/day_clock.h"
#include "terrain/terrain_engine.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/scenario.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr int key_alt = 56, key_left_shift = 42;
constexpr int key_up = 72, key_down_arrow = 80, key_left = 75, key_right = 77;
constexpr int key_insert = 82, key_delete = 83;
constexpr int key_home = 71, key_end = 79, key_page_up = 73, key_page_down = 81;
constexpr double grid_spacing = 33554432.0; // 2^25

// The screen may keep a region while the player is in it or in the space around it, while the view-region
// order opened it, while it lies around the capital ship or while a probe watches it.
bool region_may_be_shown(const Region* region)
{
    const ShipRecord* player = player_object;
    if (player && player->region && (player->region == region || player->region == region->related)) return true;
    if (region == view_order_region) return true;
    if (region->flags & REGION_AROUND_CAPITAL) return true;
    for (const ProbeSlot& slot : fleet_records[FLEET_CAPITAL_SHIP].probe_slots)
        if (slot.probe && slot.probe->region == region) return true;
    return false;
}

// The open menus' step as the cockpit runs it, under the screen's layout and with the HUD shown.
void menu_step()
{
    menu_view = VIEW_FLEET_COMMAND;
    const std::uint8_t hidden = hud_hidden;
    hud_hidden = 0;
    hud_menus_frame();
    hud_hidden = hidden;
    menu_hint_draw();
}

void set_flat_states(GfxDevice& device)
{
    device.SetState(kStateFogEnable, 0);
    device.SetState(kStateLighting, 0);
    device.SetState(kStateZEnable, 0);
    device.SetState(kStateZWrite, 1);
    device.SetState(kStateCullMode, 3);
    device.SetState(kStateAmbient, -2);
}

// The view angles turned into the view rotation: rows from the columns 1, 2 and 0 of the rotation by
// yaw about z, pitch about y and roll about x. The eye offset is the rotation's column 0 times the zoom.
Transform angle_rotation()
{
    Transform t;
    t.RotateZ(std::uint32_t(chase_angles.yaw));
    t.RotateY(std::uint32_t(chase_angles.pitch));
    t.RotateX(std::uint32_t(chase_angles.roll));
    return t;
}

void keyboard_camera(int frame_ms)
{
    std::uint32_t step = std::uint32_t(frame_ms) * 0xA0000u;
    if (key_down(key_alt)) step /= 10;
    if (key_down(key_left_shift)) {
        // The camera slides by the arc the same step would turn the view through at the zoom distance,
        // about one screen a second (zoom / 65536 x step would throw it hundreds of screens a frame).
        const double along = double(tacops_zoom) * double(step) * (2.0 * 3.14159265358979323846 / 4294967296.0);
        // Screen up and right turned back into world axes.
        Transform view = angle_rotation();
        const Vector3d c1 = matrix_column(view.rotation, 1), c2 = matrix_column(view.rotation, 2);
        const Vector3d up = c2.Times(along), right = c1.Times(along);
        if (key_down(key_down_arrow)) tacops_camera = tacops_camera.Plus(up);
        if (key_down(key_up)) tacops_camera = tacops_camera.Minus(up);
        if (key_down(key_right)) tacops_camera = tacops_camera.Plus(right);
        if (key_down(key_left)) tacops_camera = tacops_camera.Minus(right);
    } else if (tacops_view_mode == TACOPS_SPACE || tacops_view_mode == TACOPS_CLOSE) {
        auto turn = [step](std::int32_t& angle, int sign) {
            angle = std::int32_t(std::uint32_t(angle) + (sign > 0 ? step : 0u - step));
        };
        if (key_down(key_down_arrow)) turn(chase_angles.pitch, 1);
        if (key_down(key_up)) turn(chase_angles.pitch, -1);
        if (key_down(key_right)) turn(chase_angles.yaw, 1);
        if (key_down(key_left)) turn(chase_angles.yaw, -1);
        if (key_down(key_insert)) turn(chase_angles.roll, 1);
        if (key_down(key_delete)) turn(chase_angles.roll, -1);
        int k = 0;
        if (key_down(key_end))
            k = -1;
        else if (key_down(key_home))
            k = 1;
        else if (key_down(key_page_up))
            k = 5;
        else if (key_down(key_page_down))
            k = -5;
        if (k != 0) tacops_zoom = float(double(tacops_zoom) * double(k * frame_ms + 1000) * 0.001);
        if (tacops_view_mode == TACOPS_CLOSE && tacops_zoom > TACOPS_CLOSE_ZOOM) tacops_zoom = TACOPS_CLOSE_ZOOM;
    }
    if (tacops_zoom < TACOPS_ZOOM_MIN) tacops_zoom = TACOPS_ZOOM_MIN;
    if (tacops_zoom > TACOPS_ZOOM_MAX) tacops_zoom = TACOPS_ZOOM_MAX;
}

// The world-to-view transform of the screen's camera; the render origin follows the camera in jumps.
void view_transform()
{
    camera_transform = angle_rotation();
    camera_offset = matrix_column(camera_transform.rotation, 0).Times(tacops_zoom);
    view_origin = tacops_camera;
    if (view_origin.Minus(render_origin).Length() > RENDER_ORIGIN_RANGE) render_origin = view_origin;
    camera_view_conversion();
}

void set_day_clock(const Region* region)
{
    if (!terrain_engine) return;
    // A planet without a day length has no time of day to show.
    const int length = planet_day_length(region);
    if (length <= 0) return;
    const std::uint32_t minutes = std::uint32_t(game_clock_minutes) + std::uint32_t(planet_clock_offset);
    terrain_engine->SetDayClock(int(minutes % std::uint32_t(length)));
}

// The grid of a space region grows ring by ring from the centre, each ring fading in before it settles.
void draw_grid()
{
    const int blink = int(tacops_anim_ms / 32);
    const double z = tacops_camera.z, edge = 32 * grid_spacing;
    for (int d = -32; d <= 32; ++d) {
        const int a = 2 * blink - std::abs(d);
        if (a < 0) continue;
        const std::uint32_t colour = Colour::FromPalette(a < 16 ? 159 - a : 106);
        const double at = d * grid_spacing;
        draw_world_line(camera_transform, Vector3d(at, edge, z), Vector3d(at, -edge, z), colour, true);
        draw_world_line(camera_transform, Vector3d(edge, at, z), Vector3d(-edge, at, z), colour, true);
        tacops_grid_lines += 2;
    }
}

void draw_effects(GfxDevice& device, Region* region)
{
    device.PushState(kStateFogEnable, 0);
    const Matrix identity;
    device.SetWVM(identity);
    device.SetMWM(identity);
    current_life_state = -128;
    draw_screen_effects(region);
    device.PopState(kStateFogEnable);
}

void draw_stalks(bool planet)
{
    if (!contact_list) return;
    for (int i = 0; i < contact_count; ++i) {
        const RadarContact& c = contact_list[i];
        if (!c.object || (planet && !tacops_object_visible(c.object))) continue;
        Vector3d ground;
        TacopsDrawStalk(camera_transform, c.position, ground, Colour::FromPalette(c.colour), planet ? 1 : 0, 0, 4.0f,
                        1);
    }
}

} // namespace

void TacopsFrame(int frame_ms)
{
    view_fov = 60.0f;
    tacops_grid_lines = 0;
    GfxDevice* device = gfx_device;
    if (personnel_screen_open) {
        clear_frame();
        if (device) set_flat_states(*device);
        g2d_begin_flat();
        draw_personnel_screen();
        return;
    }
    tacops_anim_ms += unsigned(frame_ms);

    Region* region = command_view_region;
    if (!region) return;
    if (!region_may_be_shown(region)) {
        command_view_region = player_object ? player_object->region : nullptr;
        TacopsResetView(1);
        commanded_object = nullptr;
        tacops_cursor_world = tacops_camera;
        TacopsStaticScreen();
        menu_step();
        return;
    }
    tacops_drawn_region = region;
    const bool planet = region->planet_surface != 0;

    keyboard_camera(frame_ms);
    if (tacops_view_mode == TACOPS_MAP) tacops_camera = Vector3d(-0.15 * tacops_zoom, 0.0, 0.0);
    if (tacops_view_mode == TACOPS_MAP || tacops_view_mode == TACOPS_ZONE) {
        tacops_follow_object = nullptr;
        chase_angles.yaw = 0;
        chase_angles.pitch = TACOPS_LOOK_DOWN;
        chase_angles.roll = 0;
    } else if (tacops_follow_object) {
        tacops_camera = tacops_follow_object->position;
    }
    if (tacops_click_mode == 2 || tacops_click_mode == 3 || tacops_click_mode == 5) chase_angles.pitch = TACOPS_LOOK_DOWN;
    if (tacops_view_mode <= TACOPS_ZONE) TacopsStopWeather();

    view_transform();
    reset_clip_window();
    screen_centre_x = screen_half_width = (clip_window.x1 + 1 - clip_window.x0) >> 1;
    screen_centre_y = screen_half_height = (clip_window.y1 + 1 - clip_window.y0) >> 1;

    // One viewport record for the whole process, rewritten every frame.
    static Viewport viewport;
    if (device) {
        select_depth_viewport(viewport, planet ? 0.6f : 10.0f, 80000000.0f);
        device->GetPM(projection_matrix);
    }

    clear_frame();
    if (device) set_flat_states(*device);
    g2d_begin_flat();
    const bool space_view = !planet || tacops_view_mode == TACOPS_CLOSE;
    if (!planet || tacops_view_mode <= TACOPS_MAP) draw_space_backdrop(region, camera_transform, 0);
    if (device) {
        device->SetState(kStateZEnable, 1);
        device->SetState(kStateZWrite, 1);
    }
    if (planet) set_day_clock(region);
    region_age_objects(region);
    current_life_state = -128;
    tacops_mark_count = 0;
    build_contact_list(region);

    if (!planet && (tacops_display_flags & 0x10)) draw_grid();
    if (planet) TacopsDrawPlanet(region);
    if (device && space_view) {
        if (tacops_display_flags & 0x2) draw_effects(*device, region);
        draw_effect_list(*device, false);
    }
    g2d_end_flat();

    if (tacops_ots_slot >= 0 && !weapon_slot_class_flagged(tacops_ots_slot)) {
        tacops_ots_slot = -1;
        tacops_ots_state = 0;
        if (tacops_click_mode == 3) tacops_click_mode = 0;
    }
    TacopsDrawMarkers(planet);
    if (tacops_view_mode != TACOPS_MAP) {
        if (tacops_display_flags & 0x10) draw_stalks(planet);
        if (tacops_display_flags & 0x20) TacopsDrawWaypoints();
    }
    TacopsDrawPanels();

    tacops_mouse.x = mouse_x;
    tacops_mouse.y = mouse_y;
    tacops_mouse.buttons = mouse_buttons;
    menu_step();
}
