// The tactical screen over a planet surface: the stage the zoom chooses, the whole-planet map with its
// climate bands, hour scale, terrain regions and mission zones (view mode 1), and the zone and close
// views over the terrain picture with the selected zone's scene placements (modes 2 and 3). Zones and
// placements are animated into view and entered into the display list.
#include "commands/tacops.h"
#include "core/frame_state.h"
#include "core/integer_math.h"
#include "core/transform.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "gfx/bitmaps.h"
#include "hud/g2d.h"
#include "hud/screen_projection.h"
#include "hud/camera.h"
#include "hud/contact_markers.h"
#include "hud/scene_draw.h"
#include "terrain/day_clock.h"
#include "terrain/planet_meshes.h"
#include "terrain/planets.h"
#include "terrain/pte_facade.h"
#include "terrain/scene_defs.h"
#include "terrain/terrain_engine.h"
#include "terrain/terrain_height.h"
#include "world/scenario.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <strings.h>

// Set by the zone and close views and cleared by the map, so the planet textures are checked again
// on each return to the map and not on each frame.
std::uint8_t tacops_palette_reload = 1;

namespace {

constexpr double CELL = 204800.0; // one mission-zone cell of the map
// Equal to four zone cells. Above this zoom the whole-planet map is shown.
constexpr float MAP_ZOOM_LIMIT = 819200.0f;
// Brightness of the hour labels in steps of three hours: t / 180 is 4 for the hours 12 to 14,
// which gives the full 255, and it falls off towards midnight.
constexpr int MAP_GREYS[9] = {80, 120, 160, 210, 255, 210, 160, 120, 80};

std::string upper(const char* text)
{
    std::string s = text ? text : "";
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A box of the map (x0..x1 across latitude, y0..y1) as four world lines at height z.
void draw_box(double x0, double y0, double x1, double y1, double z, std::uint32_t colour)
{
    const Vector3d a(x0, y0, z), b(x0, y1, z), c(x1, y1, z), d(x1, y0, z);
    draw_world_line(camera_transform, a, b, colour, true);
    draw_world_line(camera_transform, b, c, colour, true);
    draw_world_line(camera_transform, c, d, colour, true);
    draw_world_line(camera_transform, d, a, colour, true);
}

// An edge pulled out from the centre by 24 / g: far outside while g is small (g = 0 saturates), on its
// place at g = 24.
double fly_in(double centre, double edge, int g)
{
    // With the centre at 1000 and the edge at 1400, g = 6 gives 1000 + 400 * 24 / 6 = 2600, and g
    // = 24 gives 1400. Callers cap g at 24, or the box would go on shrinking.
    return centre + double(muldiv_saturating(truncate_to_int(edge - centre), 24, g));
}

// The region's planet map picture, loaded by check_planet_textures; null until then.
Bitmap* planet_map_bitmap(const Region* region)
{
    for (int i = 0; i < 4; ++i)
        if (planet_texture_keys[i] == region && planet_texture_slots[i]) return planet_texture_slots[i];
    return nullptr;
}

// A bitmap standing for the terrain engine's map texture of the ground around the viewer.
Bitmap* terrain_picture()
{
    const int texture = terrain_engine ? terrain_engine->tmap_texture : -1;
    if (texture < 0) return nullptr;
    // One bitmap shared by all calls: it is set up on the first and later calls change its texture
    // number alone. The caller gets a pointer to it and must not free it.
    static Bitmap picture = [] {
        Bitmap b;
        b.width = 256;
        b.height = 256;
        b.flags = kBitmapTexture;
        b.name = "terrain picture";
        return b;
    }();
    picture.texture_id = texture;
    return &picture;
}

// Loads the region's planet when the engine holds none or another one (names compared without case);
// a region whose name matches no definition is not loaded again every frame.
void load_region_planet(Region* region)
{
    if (!terrain_engine) pte_init();
    TerrainEngine* e = terrain_engine;
    if (!e || !region->name) return;
    if (e->current_planet && strcasecmp(e->current_planet->name, region->name) == 0) return;
    // The name last asked for is compared as well as the planet held, because a failed search
    // leaves them different. Without a current planet the load is tried again.
    if (e->current_planet && strcasecmp(pte_loaded_for.c_str(), region->name) == 0) return;
    pte_load_region_planet(region, e->terrain_visible);
    // Without a day length there is no time of day to set.
    const int length = planet_day_length(region);
    if (length > 0) {
        // The sum and the remainder are unsigned, so the result lies between 0 and length - 1.
        // With a day of 1440 minutes, minute 3000 sets the clock to 120.
        const std::uint32_t minutes = std::uint32_t(game_clock_minutes) + std::uint32_t(planet_clock_offset);
        e->SetDayClock(int(minutes % std::uint32_t(length)));
    }
    e->refresh_pending = 1;
}

void draw_climate_bands(const PlanetType* type, double h, double z)
{
    if (!type) return;
    const int n = std::min(type->climate_count, planet_type_climate_limit);
    const std::uint32_t line = Colour::FromPalette(11);
    double previous = 0.0;
    for (int l = 1; l <= n; ++l) {
        const Climate& band = type->climates[l - 1];
        if (l == n) {
            TacopsWorldText(band.name, Vector3d(0.0, -h, z), 5, 1, 0xFFFFFFFEu, -1);
            break;
        }
        // The border between two bands lies midway between the upper end of one and the lower end
        // of the next, on a scale where 0 is the map's edge and 256 its middle line. Ends of 60
        // and 68 give m = 64 and x = 0.375 h, mirrored at -x. The last band has no border and gets
        // one label on the middle line.
        const double m = (double(band.range_high) + double(type->climates[l].range_low)) / 2.0;
        const double x = (h - h * m / 256.0) / 2.0;
        draw_world_line(camera_transform, Vector3d(x, -h, z), Vector3d(x, h, z), line, true);
        draw_world_line(camera_transform, Vector3d(-x, -h, z), Vector3d(-x, h, z), line, true);
        const double label = (h - h * ((m + previous) / 2.0) / 256.0) / 2.0;
        TacopsWorldText(band.name, Vector3d(label, -h, z), 5, 1, 0xFFFFFFFEu, -1);
        TacopsWorldText(band.name, Vector3d(-label, -h, z), 5, 1, 0xFFFFFFFEu, -1);
        previous = m;
    }
}

// The local hours across the map; a planet without a day length has none.
void draw_hour_scale(Region* region, const PlanetDef& planet, double h, double z)
{
    (void)planet;
    const int length = planet_day_length(region);
    if (length <= 0 || !terrain_engine) return;
    // The planet data carry no day offset of their own: the scenario's offset is in the day clock.
    const std::int64_t day_offset = 0;
    // Converts the planet's clock to a day of 1440 minutes; the second remainder keeps it from
    // being negative. On a planet with a day of 720, clock 180 becomes 360.
    const std::int64_t b =
        ((std::int64_t(terrain_engine->GetDayClock()) + day_offset / 2) * 1440 / length % 1440 + 1440) % 1440;
    for (int t = 0; t < 1440; t += 60) {
        // The hour equal to b falls on the edge at -h, and the one twelve hours later falls on the
        // centre line at 0.
        const double y = 2.0 * (double((t - b + 1440) % 1440) * h / 1440.0 - h / 2.0);
        draw_world_line(camera_transform, Vector3d(-h / 2, y, z), Vector3d(h / 2, y, z), 0xFF0000FFu, true);
        char text[8];
        std::snprintf(text, sizeof text, "%02i", t / 60);
        TacopsWorldText(text, Vector3d(-h / 2, y, z), 8, 1, std::uint32_t(MAP_GREYS[t / 180]) * 0x010101u, -1);
    }
}

void draw_terrain_regions(const PlanetDef& planet, double h, double z, int blink)
{
    const std::uint32_t colour = Colour::FromPalette(10);
    int k = 1;
    for (const TerrainRegion* r = planet.first_region; r; r = r->next, ++k) {
        // Regions appear one after another, each a step later than the last, so the first one not
        // yet due ends the loop.
        if (k >= blink) break;
        double x0 = (h - r->row_first * CELL) / 2, x1 = (h - r->row_last * CELL) / 2;
        double y0 = r->col_first * CELL - h, y1 = r->col_last * CELL - h;
        // Each box grows from its centre to full size in eight steps: region 3 at blink 7 has s =
        // 4 and is drawn at half size.
        const int s = std::min(blink - k, 8);
        const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        x0 = cx + (x0 - cx) * s / 8;
        x1 = cx + (x1 - cx) * s / 8;
        y0 = cy + (y0 - cy) * s / 8;
        y1 = cy + (y1 - cy) * s / 8;
        draw_box(x0, y0, x1, y1, z, colour);
        if (tacops_display_flags & 0x1) {
            char label[80];
            std::snprintf(label, sizeof label, " %s/%s ", race_code(race_by_name(r->name_a)),
                          affiliation_code(affiliation_by_name(r->name_b)));
            TacopsWorldText(label, Vector3d(x1, y0, z), 258, 1, 0x0FFFFFFEu, (blink - k) / 2);
        }
    }
}

int zone_colour(const Mzone& zone)
{
    int colour = 14;
    for (const MzoneScene* q = zone.first_scene; q; q = q->next) {
        if (!q->scene) continue;
        const std::string name = upper(q->scene->name);
        // This name settles the colour at once. The 4 below does not end the search, since a later
        // scene may still bring the 11.
        if (name.find("BASE_") != std::string::npos) return 11;
        if (name.find("_MBASE") != std::string::npos || name.find("_NBASE") != std::string::npos) colour = 4;
    }
    return colour;
}

void draw_mission_zones(const PlanetDef& planet, double h, double z)
{
    // The zones wait for the first four seconds of the animation and then advance one step each 32
    // ms. Each zone starts a step after the one before, beginning again after 62, and needs 24
    // steps to settle: zone 5 at s = 15 has g = 10.
    const int s = (int(tacops_anim_ms) - 4000) / 32;
    int l = 0;
    for (const Mzone* zone = planet.first_mzone; zone; zone = zone->next, ++l) {
        const double x1 = h - zone->zone_z * CELL, x0 = x1 - CELL;
        const double y0 = zone->zone_x * CELL - h, y1 = y0 + CELL;
        const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        int sx = 0, sy = 0;
        // The map draws latitude at half scale, so cx is halved for the screen position, while the
        // mark keeps the full value. The mark is added before the animation test, so a zone can be
        // in the list before its box shows.
        const Vector3d v = view_point(camera_transform, Vector3d(cx / 2, cy, z));
        if (tacops_point_in_front(v) && project_to_screen(v, sx, sy))
            TacopsAddMark(sx, sy, l, 0, 3, truncate_to_int(cx), truncate_to_int(cy), 0);
        if (s < l % 62) continue;
        const int g = std::min(s - l % 62, 24);
        draw_box(fly_in(cx, x0, g) / 2, fly_in(cy, y0, g), fly_in(cx, x1, g) / 2, fly_in(cy, y1, g), z,
                 Colour::FromPalette(zone_colour(*zone)));
    }
}

void draw_map_stage(Region* region, const PlanetDef& planet, double h)
{
    const int blink = int(tacops_anim_ms / 64);
    tacops_camera = Vector3d(-0.15 * double(tacops_zoom), 0.0, 0.0);
    if (tacops_palette_reload || !planet_map_bitmap(region)) {
        check_planet_textures(region);
        tacops_palette_reload = 0;
    }
    // One flag governs the picture, the climate bands and the hours together. With it off, the
    // height stays 0 and the regions and zones are drawn on that plane.
    if (tacops_display_flags & 0x4) {
        tacops_camera.z = terrain_height(tacops_camera.x, tacops_camera.y);
        const double z = tacops_camera.z;
        if (Bitmap* map = planet_map_bitmap(region)) {
            bitmap_touch(map);
            const Vector3d corners[4] = {Vector3d(-h / 2, -h, z), Vector3d(-h / 2, h, z), Vector3d(h / 2, h, z),
                                         Vector3d(h / 2, -h, z)};
            draw_world_sprite(camera_transform, map, corners);
        }
        draw_climate_bands(planet.type ? planet.type : terrain_engine->current_planet_type, h, z);
        draw_hour_scale(region, planet, h, z);
    }
    draw_terrain_regions(planet, h, tacops_camera.z, blink);
    draw_mission_zones(planet, h, tacops_camera.z);
}

void draw_scene_placements(const Mzone& zone, double h)
{
    // The animation starts over every 4000 ms, unlike that of the zones on the map. Placement c
    // begins at step c + 1.
    const int s = int(tacops_anim_ms % 4000 / 32);
    int c = 0;
    for (const MzoneScene* q = zone.first_scene; q; q = q->next, ++c) {
        if (!q->scene) continue;
        // The extents run z min, x min, z max, x max along the terrain axes; terrain (x, z) lies at map
        // (h - z, x - h).
        const double* e = q->scene->extents;
        const double x0 = h - (q->z + e[2]), x1 = h - (q->z + e[0]);
        const double y0 = q->x + e[1] - h, y1 = q->x + e[3] - h;
        const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        int sx = 0, sy = 0;
        const Vector3d v = view_point(camera_transform, Vector3d(cx, cy, 0.0));
        if (tacops_point_in_front(v) && project_to_screen(v, sx, sy))
            TacopsAddMark(sx, sy, c, 0, 4, truncate_to_int(cx), truncate_to_int(cy), 0);
        if (s < c + 1) continue;
        const std::string name = upper(q->scene->name);
        int colour = name.find("SBASE") != std::string::npos   ? 11
                     : name.find("MBASE") != std::string::npos ? 4
                                                               : 15;
        if (!hud_blink) colour = 0;
        const int step = s - c - 1;
        // For 24 steps the box flies in through palette entries 71 to 94; after that it stands in
        // its own colour, or in 0 while hud_blink is off. Here both axes have full scale, so
        // nothing is halved.
        if (step < 24) {
            draw_box(fly_in(cx, x0, step), fly_in(cy, y0, step), fly_in(cx, x1, step), fly_in(cy, y1, step), 0.0,
                     Colour::FromPalette(71 + step));
        } else {
            draw_box(x0, y0, x1, y1, 0.0, Colour::FromPalette(colour));
        }
    }
}

void draw_zone_stage(Region* region, const PlanetDef& planet, double h)
{
    tacops_palette_reload = 1;
    // The terrain view is brought up to date before its texture is fetched below. Exactly one of
    // the two mode arguments is true.
    pte_update_view(region, camera_transform, tacops_view_mode != TACOPS_CLOSE, tacops_view_mode == TACOPS_CLOSE);
    Bitmap* picture = terrain_picture();
    if (!picture) return;
    tacops_camera.z = terrain_height(tacops_camera.x, tacops_camera.y);
    if (Mzone* zone = tacops_selected_zone) {
        // These are the origins that draw_status_lines measures the zone position from: element 0
        // lies on the map's y axis and element 1 on its x axis.
        tacops_zone_origin[0] = truncate_to_int(zone->zone_x * CELL - h);
        tacops_zone_origin[1] = truncate_to_int(h - zone->zone_z * CELL);
        tacops_zone_selected = 1;
    }
    // The terrain picture covers one cell centred on the camera, so it moves with the camera and
    // does not snap to the zone grid.
    const double half = CELL / 2, z = tacops_camera.z;
    const double x0 = tacops_camera.x - half, x1 = tacops_camera.x + half;
    const double y0 = tacops_camera.y - half, y1 = tacops_camera.y + half;
    const Vector3d corners[4] = {Vector3d(x0, y0, z), Vector3d(x0, y1, z), Vector3d(x1, y1, z), Vector3d(x1, y0, z)};
    draw_world_sprite(camera_transform, picture, corners);
    draw_box(x0, y0, x1, y1, z, Colour::FromPalette(9));
    if (tacops_selected_zone) draw_scene_placements(*tacops_selected_zone, h);
    (void)planet;
}

} // namespace

void TacopsDrawPlanet(Region* region)
{
    if (!region) return;
    // The mode is worked out afresh from the zoom on each draw: it starts at the map and steps on
    // once or twice. The zone view then fixes the zoom to its own value.
    tacops_view_mode = TACOPS_MAP;
    if (tacops_zoom <= MAP_ZOOM_LIMIT) {
        TacopsStepViewMode();
        if (tacops_zoom <= TACOPS_CLOSE_ZOOM) TacopsStepViewMode();
    }
    if (tacops_view_mode == TACOPS_ZONE) tacops_zoom = TACOPS_ZONE_ZOOM;
    load_region_planet(region);
    tacops_zoom = std::min(tacops_zoom, planet_view_extent());
    const PlanetDef* planet = terrain_engine ? terrain_engine->current_planet : nullptr;
    if (!planet) return;
    // 256 * 800 is the 204800 of CELL, so h is half the planet's width in cells: a size of 16
    // gives 1638400. On the map y runs from -h to h and x, at half scale, from -h / 2 to h / 2.
    const double h = planet->size * 256.0 * 800.0 * 0.5;
    if (tacops_view_mode == TACOPS_MAP)
        draw_map_stage(region, *planet, h);
    else
        draw_zone_stage(region, *planet, h);
}
