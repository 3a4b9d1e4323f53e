// The tactical screen's view: its history of saved views, zoom, home view, resets and the opening of the
// screen on a region.
#include "audio/sound.h"
#include "commands/tacops.h"
#include "core/fatal_error.h"
#include "core/frame_state.h"
#include "core/input_queues.h"
#include "data/language_texts.h"
#include "data/connect.h"
#include "dynamics/strike.h"
#include "dynamics/world_object.h"
#include "effects/weather_effects.h"
#include "hud/cockpit.h"
#include "hud/g2d.h"
#include "hud/view_state.h"
#include "hud/weather.h"
#include "terrain/mission_zones.h"
#include "terrain/planet_defs.h"
#include "terrain/planets.h"
#include "terrain/pte_facade.h"
#include "terrain/scene_defs.h"
#include "terrain/terrain_engine.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/region_load.h"

#include <new>
#include <string>

// Moves the tactical camera between zoom levels and keeps a stack of earlier views, so that
// zooming out retraces the way in. TacopsPushView copies the shared camera, angle, mode, zoom and
// zone globals into a new list head, and TacopsPopView copies them back and frees the node. A push
// therefore has to come before the globals change. TacopsResetView drops the whole stack and
// returns to space mode; the local link and the opening by name choose command_view_region first
// and then build on it. Planet positions are worked out from current_planet, whose size gives the
// map's half width.
TacopsViewState* tacops_view_history = nullptr;

namespace {

// Half the width of the current planet's map in world units; 0 without a planet.
double map_half_width()
{
    const PlanetDef* planet = current_planet;
    // 256 times 800 is the 204800-unit cell side used by TacopsZoomToZone, so a planet of size 4
    // is 819200 units wide and gives 409600 here.
    return planet ? planet->size * 256.0 * 800.0 * 0.5 : 0.0;
}

bool planet_region(const Region* region)
{
    return region && region->planet_surface;
}

void look_down()
{
    chase_angles.yaw = 0;
    chase_angles.pitch = TACOPS_LOOK_DOWN;
    chase_angles.roll = 0;
}

void clear_zone()
{
    tacops_selected_zone = nullptr;
    tacops_zone_selected = 0;
}

// The camera moves to the cursor point; its height goes through a float, as the map keeps it.
void camera_to_cursor()
{
    const double height = double(float(tacops_camera.z));
    tacops_camera = Vector3d(tacops_cursor_world.x, tacops_cursor_world.y, height);
}

} // namespace

// The limits are strict, so a point exactly on the edge is off the map, and without a planet every
// point is. With size 4, y must lie within 409600 of the centre; x has the same limit, or 204800
// when map_mode is set, because that map draws x at half scale.
bool tacops_point_on_map(double x, double y, int map_mode)
{
    const double h = map_half_width();
    if (h <= 0.0) return false;
    const double hx = map_mode ? h / 2 : h;
    return y > -h && y < h && x > -hx && x < hx;
}

int tacops_history_depth()
{
    int n = 0;
    for (const TacopsViewState* s = tacops_view_history; s; s = s->next) ++n;
    return n;
}

// Does nothing when the newest saved view already follows the same object, so repeated zooms on
// one object leave a single entry to go back to.
void TacopsPushView()
{
    if (tacops_follow_object && tacops_view_history && tacops_view_history->follow == tacops_follow_object) return;
    // The nothrow form yields null on failure, which lets check_alloc handle it in place of an
    // exception.
    TacopsViewState* node = check_alloc(new (std::nothrow) TacopsViewState, "Tacops", __LINE__);
    node->camera = tacops_camera;
    node->yaw = chase_angles.yaw;
    node->pitch = chase_angles.pitch;
    node->roll = chase_angles.roll;
    node->mode = tacops_view_mode;
    node->zoom = tacops_zoom;
    node->region = tacops_follow_object ? tacops_follow_object->region : command_view_region;
    // Followed object and zone are borrowed pointers; the node owns neither, and deleting it
    // leaves both alone.
    node->follow = tacops_follow_object;
    node->zone = tacops_selected_zone;
    node->zone_shown = tacops_zone_selected;
    node->next = tacops_view_history;
    tacops_view_history = node;
}

// Restores views until one is wider than the zoom at entry, so one call always makes a visible
// step out if the stack has such a view. From zoom 3200 with 3200 and then 6400 saved, the first
// is applied and passed over and the second stops the loop. If none is wider, the oldest view
// stays in force; with an empty stack the view is unchanged.
void TacopsPopView()
{
    const float before = tacops_zoom;
    while (TacopsViewState* node = tacops_view_history) {
        tacops_follow_object = nullptr;
        tacops_zoom = node->zoom;
        tacops_camera = node->camera;
        chase_angles.yaw = node->yaw;
        chase_angles.pitch = node->pitch;
        chase_angles.roll = node->roll;
        tacops_follow_object = node->follow;
        tacops_selected_zone = node->zone;
        tacops_zone_selected = node->zone_shown;
        tacops_view_mode = node->mode;
        if (tacops_view_mode == TACOPS_SPACE || tacops_view_mode == TACOPS_MAP) {
            tacops_anim_ms = 0;
            clear_zone();
        }
        // The map and zone modes show a fixed piece of ground, so a followed object from the saved
        // view is dropped.
        if (tacops_view_mode == TACOPS_MAP || tacops_view_mode == TACOPS_ZONE) tacops_follow_object = nullptr;
        tacops_view_history = node->next;
        delete node;
        if (tacops_zoom > before) break;
    }
    // The second argument keeps the zoom, which also avoids a push that would put the view just
    // left back on the stack.
    if (tacops_view_mode == TACOPS_ZONE && tacops_zone_selected) TacopsZoomToZone(tacops_selected_zone, 1);
}

void TacopsClearHistory()
{
    while (TacopsViewState* node = tacops_view_history) {
        tacops_view_history = node->next;
        delete node;
    }
}

// Saves the current view, then lets the zoom pick the planet mode: up to TACOPS_ZONE_ZOOM it is
// the zone mode, and at or below TACOPS_CLOSE_ZOOM the close mode. A larger zoom keeps the mode,
// and in space mode only the zoom changes.
void TacopsSetZoom(float zoom)
{
    TacopsPushView();
    if (tacops_view_mode != TACOPS_SPACE) {
        if (zoom <= TACOPS_ZONE_ZOOM) tacops_view_mode = zoom > TACOPS_CLOSE_ZOOM ? TACOPS_ZONE : TACOPS_CLOSE;
        if (tacops_view_mode == TACOPS_MAP || tacops_view_mode == TACOPS_ZONE) {
            chase_angles.yaw = 0;
            chase_angles.pitch = TACOPS_LOOK_DOWN;
        }
        if (tacops_view_mode == TACOPS_MAP) clear_zone();
    }
    tacops_zoom = zoom;
}

void TacopsStepViewMode()
{
    if (tacops_view_mode == TACOPS_SPACE)
        tacops_view_mode = TACOPS_MAP;
    else if (tacops_view_mode == TACOPS_MAP)
        tacops_view_mode = TACOPS_ZONE;
    else
        tacops_view_mode = TACOPS_CLOSE;
}

// Undoes the last zoom step if one is saved and otherwise doubles the zoom. At the widest zoom it
// makes a full reset instead, and the planet map has no wider view.
void TacopsZoomOut()
{
    if (tacops_view_mode == TACOPS_MAP) return;
    if (tacops_zoom >= TACOPS_ZOOM_MAX)
        TacopsResetView(1);
    else if (tacops_view_history)
        TacopsPopView();
    else
        tacops_zoom *= 2.0f;
}

void TacopsZoomIn()
{
    if (tacops_view_mode == TACOPS_MAP || tacops_view_mode == TACOPS_ZONE) {
        const bool map = tacops_view_mode == TACOPS_MAP;
        // Checked before the push, so a refused zoom leaves no entry on the stack.
        if (!tacops_point_on_map(tacops_camera.x, tacops_camera.y, map ? 1 : 0)) return;
        TacopsPushView();
        camera_to_cursor();
        // The whole-planet map shows x at half scale.
        if (map) tacops_camera.x *= 2.0;
        clear_zone();
        if (map) {
            tacops_view_mode = TACOPS_ZONE;
            tacops_zoom = TACOPS_ZONE_ZOOM;
        } else {
            tacops_view_mode = TACOPS_CLOSE;
            tacops_zoom = 12800.0f;
        }
        return;
    }
    // Each step halves the zoom and saves the view before it; at the minimum nothing is saved, as
    // nothing would change.
    if (tacops_zoom > TACOPS_ZOOM_MIN) {
        TacopsPushView();
        camera_to_cursor();
        tacops_zoom *= 0.5f;
    } else {
        tacops_zoom = TACOPS_ZOOM_MIN;
    }
}

void TacopsHome()
{
    if (tacops_view_mode == TACOPS_SPACE) {
        tacops_follow_object = nullptr;
        look_down();
    }
    Region* region = command_view_region;
    if (planet_region(region)) {
        if (!current_planet) return;
        // Relies on the numeric order of the modes: the close mode must be greater than
        // TACOPS_ZONE, and space and map must not be.
        if (tacops_view_mode <= TACOPS_ZONE) {
            tacops_zoom = planet_view_extent();
            tacops_view_mode = TACOPS_MAP;
            tacops_anim_ms = 0;
            tacops_camera = Vector3d(-0.15 * tacops_zoom, 0.0, 0.0);
            return;
        }
        // Popping overwrites the camera, yet the place looked at is still needed below to find the
        // zone under it.
        const Vector3d camera = tacops_camera;
        do {
            TacopsPopView();
        } while (tacops_view_history && tacops_view_mode > TACOPS_ZONE);
        if (tacops_view_mode != TACOPS_ZONE) {
            clear_zone();
            tacops_camera = camera;
            // Gives a later zoom out something to return to when the pops have emptied the stack.
            if (!tacops_view_history) TacopsPushView();
            tacops_view_mode = TACOPS_ZONE;
            tacops_zoom = TACOPS_ZONE_ZOOM;
        }
        if (Mzone* zone = mzone_at_position(camera.x, camera.y, camera.z, current_planet)) {
            tacops_selected_zone = zone;
            tacops_zone_selected = 1;
            TacopsZoomToZone(zone, 1);
        }
        return;
    }
    if (region) {
        tacops_camera = Vector3d();
        tacops_zoom = TACOPS_ZOOM_MAX;
    }
}

// Centres the camera on the zone's cell. Unless keep_zoom is set, the view is saved and zoomed
// first, so the saved entry still holds the old camera position.
void TacopsZoomToZone(Mzone* zone, std::uint8_t keep_zoom)
{
    if (!zone || !current_planet) return;
    tacops_selected_zone = zone;
    if (!keep_zoom) TacopsSetZoom(TACOPS_ZONE_ZOOM);
    const long long h = static_cast<long long>(map_half_width());
    const long long cell = 204800;
    // Grid z runs against map x, and grid x runs along map y. With size 4, h is 409600; zone_x 1
    // and zone_z 2 give x1 0 and y0 -204800, so the cell's centre is (-102400, -102400).
    const long long x1 = h - zone->zone_z * cell, y0 = zone->zone_x * cell - h;
    tacops_camera.x = double(x1 - cell / 2);
    tacops_camera.y = double(y0 + cell / 2);
    // TacopsZoomIn jumps to the cursor point, so the cursor has to follow or the next zoom would
    // leave the zone.
    tacops_cursor_world = tacops_camera;
    tacops_drag_anchor = tacops_camera;
}

void TacopsZoomToScene(MzoneScene* placement)
{
    if (!placement || !current_planet) return;
    TacopsSetZoom(1600.0f);
    const double h = map_half_width();
    double tx = placement->x, tz = placement->z;
    // The extents run z min, x min, z max, x max along the terrain axes.
    if (const SceneDef* scene = placement->scene) {
        tx += (scene->extents[1] + scene->extents[3]) * 0.5;
        tz += (scene->extents[0] + scene->extents[2]) * 0.5;
    }
    // Same axis swap as for zones. With h 102400, a placement at x 50000, z 30000 and extents
    // -100, -200, 300, 400, the centre is x 50100, z 30100, and the camera goes to (72300,
    // -52300).
    tacops_camera.x = h - tz;
    tacops_camera.y = tx - h;
    tacops_cursor_world = tacops_camera;
    tacops_drag_anchor = tacops_camera;
}

// Returns to space mode and empties the history in either case; the camera, angles, zoom and
// followed object are reset only when full is set or no reset has run yet.
void TacopsResetView(int full)
{
    clear_zone();
    if (terrain_engine) terrain_engine->refresh_pending = 1;
    strike_camera_state = 0;
    tacops_anim_ms = 0;
    tacops_view_mode = TACOPS_SPACE;
    if (full || !tacops_first_use) {
        camera_target = nullptr;
        look_down();
        tacops_follow_object = nullptr;
        tacops_camera = Vector3d();
        tacops_zoom = TACOPS_ZOOM_MAX;
        tacops_first_use = 1;
    }
    tacops_wait_release = 1;
    TacopsClearHistory();
    tacops_ots_state = 0;
    tacops_position_set = 0;
    tacops_mark_count = 0;
    contact_count = -1;
    menu_view_last = -1;
    view_mode = VIEW_FLEET_COMMAND;
    screen_flash_ms = 0;
    clear_frame();
}

void TacopsStopWeather()
{
    if (weather_effect) weather_effect->Suspend();
    sound_set_rain(0.0f);
    sound_set_wind(0.0f);
}

void TacopsTaclinkLocal()
{
    TacopsStopWeather();
    tacops_zone_selected = 0;
    tacops_mouse.buttons_seen = mouse_buttons;
    strike_camera_state = 0;
    pte_mark_dirty();
    tacops_status_text = message_text("TACOPS_TACLINK_LOCAL");
    tacops_click_mode = 0;
    tacops_exit_request = 0;
    ShipRecord* player = player_object;
    if (!command_view_region && player) command_view_region = player->region;
    // Without a region the view stays as it was, though the weather is already stopped and the
    // status text set.
    if (!command_view_region) return;
    camera_target = nullptr;
    tacops_follow_object = nullptr;
    TacopsResetView(1);
    tacops_cursor_world = tacops_camera;
    if (planet_region(command_view_region) && player) {
        tacops_follow_object = player;
        // The reset left space mode, so this changes only the zoom, to four times the player's
        // radius, and saves the wide view for zooming out.
        TacopsSetZoom(player->radius * 4.0f);
    }
}

// Looks the region up by its name without dashes, so "A-12" is searched as "A12". An unknown name
// changes nothing; a failed load returns false too, but only after the view has been reset.
bool TacopsOpenRegionByName(const char* name)
{
    if (!name) return false;
    // The caller's text stays as it is: the dashes are dropped from a copy.
    std::string text;
    for (const char* c = name; *c; ++c)
        if (*c != '-') text += *c;
    Region* region = find_region(text.c_str());
    if (!region) return false;
    command_view_region = region_load(region, 1, 1);
    TacopsResetView(1);
    return command_view_region != nullptr;
}

void TacopsSyncCursor()
{
    tacops_cursor_world = tacops_camera;
    planet_texture_cache_clear();
}
