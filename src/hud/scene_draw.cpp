// The frame of the flying and walking game, from the camera to the statistics lines.
#include "hud/scene_draw.h"

#include "commands/hud_hot_spots.h"
#include "commands/menus.h"
#include "commands/tacops.h"
#include "core/display_state.h"
#include "core/fatal_error.h"
#include "core/frame_state.h"
#include "core/program_shutdown.h"
#include "core/version.h"
#include "data/connect.h"
#include "effects/effect_list.h"
#include "effects/palette.h"
#include "effects/scenery.h"
#include "effects/special_fx_manager.h"
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "gfx/viewport.h"
#include "hud/camera.h"
#include "hud/cockpit.h"
#include "hud/g2d.h"
#include "hud/object_drawing.h"
#include "hud/view_state.h"
#include "hud/world_pass.h"
#include "models/model_node.h"
#include "platform/clock.h"
#include "terrain/day_clock.h"
#include "terrain/terrain_engine.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/scenario.h"

#include <cstdio>
#include <cstdlib>

float view_fov = 60.0f;
std::uint8_t show_statistics = 0;
Matrix projection_matrix;
FrameStatistics frame_statistics;

namespace {

constexpr float far_distance = 90000.0f;

// Drawing another region than the tactical screen drew last: the live palette back to the base one, and
// the tag effects of that screen's objects switched off and on again, which drops their old particles.
void region_change(Region* region)
{
    if (region == tacops_drawn_region) return;
    palette_load(nullptr, 0);
    Region* drawn = tacops_drawn_region;
    if (!drawn) return;
    for (WorldObject* o = region_first_object(drawn); o; o = region_next_object(drawn)) {
        if (!(o->flags & OBJECT_WORLD) || (o->flags & OBJECT_TRAIL) || !o->model) continue;
        o->model->SetVisible(false);
        o->model->SetVisible(true);
    }
}

// The 3D viewport over the whole screen; its projection is kept in projection_matrix.
void set_viewport(GfxDevice& device, const Region* region)
{
    // One record for the whole process, rewritten every frame.
    static Viewport viewport;
    float near_distance = region->planet_surface ? 0.6f : 2.0f;
    view_fov = 60.0f;
    if (view_mode == VIEW_ON_FOOT && player_object && player_object->on_foot) {
        near_distance = 0.05f;
        view_fov = 85.0f / weapon_zoom;
        if (weapon_zoom != 1.0f) near_distance = 0.6f;
    }
    select_depth_viewport(viewport, near_distance, far_distance);
    device.GetPM(projection_matrix);
}

// A planet's sky runs on its day clock: midday-dark while the player looks through the vision
// enhancer's third mode in the sight view, else the game's minute within the planet's day.
void set_day_clock(const Region* region)
{
    if (!terrain_engine) return;
    // A day of no length (or a negative one) gives no minute within it: the clock is left as it is.
    const int length = planet_day_length(region);
    if (length <= 0) return;
    const ShipRecord* player = player_object;
    if (player && player->die_active && player->vision_mode == 3 && view_mode == VIEW_ON_FOOT) {
        terrain_engine->SetDayClock(0);
        return;
    }
    const std::uint32_t minutes = std::uint32_t(game_clock_minutes) + std::uint32_t(planet_clock_offset);
    terrain_engine->SetDayClock(int(minutes % std::uint32_t(length)));
}

// The sky, the backdrop, the world pass, the lens flares, the particle effects and the tunnel.
void draw_world(GfxDevice& device, Region* region)
{
    const bool planet = region->planet_surface != 0;
    if (planet) {
        // The sky cube is built again when space is drawn next.
        skybox_release();
        update_sky_palette();
        set_day_clock(region);
    } else {
        draw_skybox(camera_transform, region);
    }
    draw_space_backdrop(region, camera_transform, 0);

    device.SetState(kStateZEnable, 1);
    device.SetState(kStateZWrite, 1);
    region_age_objects(region);
    current_life_state = -128;

    device.PushState(kStateFogEnable, 0);
    const Vector3d saved_origin = render_origin;
    const Matrix identity;
    device.SetWVM(identity);
    device.SetMWM(identity);
    draw_screen_effects(region);
    // The effects take the fog as the world pass left it.
    const int fog = device.GetState(kStateFogEnable);
    device.PopState(kStateFogEnable);

    if (!planet) draw_lens_flares(region);
    g2d_end_flat();

    device.PushState(kStateFogEnable, fog);
    draw_effect_list(device, true);
    device.PopState(kStateFogEnable);
    render_origin = saved_origin;
}

// Frames per second and the debug eye offsets, top right.
void draw_statistics()
{
    const std::uint32_t now = platform_clock_ms();
    FrameStatistics& s = frame_statistics;
    if (!s.started) {
        s.started = true;
        s.start_ms = now;
    }
    ++s.frames;
    // The clock wraps: its differences are taken unsigned.
    const std::uint32_t elapsed = now - s.start_ms;
    if (elapsed > 500) {
        s.fps = float(s.frames * 1000.0 / double(elapsed));
        s.start_ms = now;
        s.frames = 0;
    }
    reset_clip_window();
    char text[128] = {};
    // Before the first period ends fps is 0 and the frame time an infinity ("inf").
    std::snprintf(text, sizeof text, "v%s%s, %2.1f ms,%2.1f FPS", "", version_text, 1000.0 / double(s.fps),
                  double(s.fps));
    draw_text(text, screen_width, 0, 4, 0, 15, false);
    std::snprintf(text, sizeof text, "offset_add: %5.2f %5.2f %5.2f", debug_eye_offset.x, debug_eye_offset.y,
                  debug_eye_offset.z);
    draw_text(text, screen_width, 20, 4, 0, 15, false);
    std::snprintf(text, sizeof text, "lgvo: %5.2f %5.2f %5.2f", eye_offset_shown.x, eye_offset_shown.y,
                  eye_offset_shown.z);
    draw_text(text, screen_width, 40, 4, 0, 15, false);
}

} // namespace

void draw_all()
{
    view_fov = 60.0f;
    WorldObject* view_object = nullptr;
    Region* region = camera_place(view_object);
    if (!region) {
        fatal_error("NULL region in draw_all()");
        program_shutdown();
        std::exit(1);
    }
    region_change(region);
    camera_view_conversion();

    reset_clip_window();
    screen_centre_x = screen_half_width = (clip_window.x1 + 1 - clip_window.x0) >> 1;
    screen_centre_y = screen_half_height = (clip_window.y1 + 1 - clip_window.y0) >> 1;

    GfxDevice* device = gfx_device;
    if (!device) return;
    const bool world = !(personnel_screen_open && view_mode == VIEW_COMMAND_CRAFT);
    device->SetState(kStateCullMode, 3);
    set_viewport(*device, region);
    clear_frame();
    device->SetState(kStateFogEnable, 0);
    device->SetState(kStateLighting, 0);
    device->SetState(kStateZEnable, 0);
    device->SetState(kStateZWrite, 1);
    device->SetState(kStateAmbient, int(0xFFFFFFFEu));
    g2d_begin_flat();

    if (world) draw_world(*device, region);
    if (!region->planet_surface) ShaderManager::Instance()->DrawFullScreenGlow();
    if (player_object && player_object->screen_blanked) clear_frame();

    draw_cockpit_view(region, camera_transform);
    menu_view = view_mode;
    hud_menus_frame();
    menu_hint_draw();

    if (show_statistics) draw_statistics();
}

void draw_effect_list(GfxDevice& device, bool hyperspace_tunnel)
{
    device.PushWVM();
    device.LoadIdentityWVM();
    Matrix view;
    matrix_from_orientation_transposed(view, camera_transform);
    device.SetWVM(view);
    effect_list.AnimateAll();
    effect_list.FollowParents();
    effect_list.UpdateAll();
    effect_list.BuildAll();
    effect_list.DrawAll();
    if (hyperspace_tunnel)
        if (SpecialFxManager* effects = SpecialFxManager::Instance()) effects->DrawHyperspaceTunnel();
    device.PopWVM();
}
