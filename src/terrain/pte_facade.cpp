// The game's side of the terrain engine: the per-frame view step and the ground queries.
#include "terrain/pte_facade.h"

#include "core/frame_state.h"
#include "core/integer_math.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_geometry.h"
#include "hud/camera.h"
#include "terrain/day_clock.h"
#include "terrain/mission_zones.h"
#include "terrain/planets.h"
#include "terrain/terrain_engine.h"
#include "terrain/terrain_height.h"
#include "world/region_lists.h"
#include "world/scenario.h"
#include "world/fleet_records.h"

#include <cmath>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <strings.h>

// Converts between the game's world coordinates and the terrain engine's, answers ground queries
// and moves the engine's viewer with the camera. With H as half the planet's width, terrain x is H
// + world y and terrain z is H - world x. Ground queries ask the test ground first, then sample
// the fine grid near the viewer or the coarser cell grid. pte_update_view loads the region's
// planet when needed, places the viewer, renews surface objects when a cell changes and lifts the
// eye above the ground. It leaves pte_half_extent and pte_last_view behind, from which
// pte_draw_origin works back to world coordinates.
double pte_half_extent = 0.0;
// Terrain x, height and terrain z as last given to SetViewer, before any lift.
double pte_last_view[3] = {};
int pte_planet_loads = 0;
// The region name last asked for, kept even when no definition matched it.
std::string pte_loaded_for;
int pte_objects_created = 0;
double pte_last_lift = 0.0;
// While this is null, ground samples come from the cell grid.
const float* terrain_fine_heights = nullptr;

namespace {

// 128 cells of 800 units, half of the 256 cells that CellHeight can tell apart; further out the
// indices would wrap onto other ground.
constexpr double ground_reach = 102400.0;
constexpr double far_eye = 25600.0;

TerrainEngine* current_engine()
{
    return terrain_engine && terrain_engine->current_planet ? terrain_engine : nullptr;
}

double half_extent_of(const PlanetDef& planet)
{
    // The planet is size * 256 cells of 800 units wide, so size 1 gives a half extent of 102400.
    return planet.size * 256.0 * 800.0 * 0.5;
}

// One sample of the ground at a terrain point, from the fine grid where it covers the point, else from
// the cell grid.
struct GroundSample {
    float height = 0.0f;
    // The slopes are height differences over one spacing along terrain x and z, not gradients;
    // terrain_height combines the three into a normal.
    float slope_a = 0.0f, slope_b = 0.0f, spacing = 0.0f;
    bool valid = false, fine = false;
};

bool gas_giant(const TerrainEngine& e)
{
    return e.current_planet_type && e.current_planet_type->gaseous;
}

// The fine grid's sample indices for a point, when it lies on the grid.
bool fine_indices(const TerrainEngine& e, float lx, float lz, int& p, int& q, float& tx, float& tw)
{
    const float fx = lx / 800.0f, fz = lz / 800.0f;
    // A cell has 32 fine samples, 25 units apart, and the grid covers the viewer's zone cell and
    // one cell on each side.
    const float sx = (fx - static_cast<float>(e.viewer_zone_cell_x)) * 32.0f;
    const float sz = (fz - static_cast<float>(e.viewer_zone_cell_z)) * 32.0f;
    p = static_cast<int>(std::floor(sx)) + 32;
    // q runs against z, and tw is measured in the direction of q. An sz of 5.75 gives q = 63 - 5 =
    // 58 and tw = 0.25.
    q = 63 - static_cast<int>(std::floor(sz));
    tx = sx - std::floor(sx);
    tw = 1.0f - (sz - std::floor(sz));
    // The limits keep p + 1 and q + 1 inside the 96 samples when sample_ground reads the four
    // corners.
    return p >= 1 && p <= 94 && q >= 1 && q <= 94;
}

// The point's offsets from the viewer, when the engine keeps ground there.
bool within_reach(const TerrainEngine& e, double x_t, double z_t, float& lx, float& lz)
{
    if (gas_giant(e)) return false;
    // The difference is taken in doubles and only then narrowed, which keeps precision far from
    // the terrain's origin. On failure lx and lz are left unchanged.
    const double dx = x_t - e.viewer_origin_x, dz = z_t - e.viewer_origin_z;
    if (dx < -ground_reach || dx > ground_reach || dz < -ground_reach || dz > ground_reach) return false;
    lx = e.viewer_local_x + static_cast<float>(dx);
    lz = e.viewer_local_z + static_cast<float>(dz);
    return true;
}

GroundSample sample_ground(TerrainEngine& e, double x_t, double z_t)
{
    GroundSample s;
    float lx = 0.0f, lz = 0.0f;
    if (!within_reach(e, x_t, z_t, lx, lz)) return s;
    int p = 0, q = 0;
    float tx = 0.0f, tw = 0.0f;
    // The fine grid is preferred wherever it covers the point; the cell grid serves the rest of
    // the reach.
    if (terrain_fine_heights && fine_indices(e, lx, lz, p, q, tx, tw)) {
        const auto f = [](int i, int j) { return terrain_fine_heights[i * 96 + j]; };
        const float f00 = f(p, q), f01 = f(p, q + 1), f11 = f(p + 1, q + 1), f10 = f(p + 1, q);
        s.spacing = 25.0f;
        s.fine = s.valid = true;
        // Each square is two flat triangles, and this picks the one holding the point. With f11 =
        // 10, f01 = 6, f10 = 8, tx = 0.75 and tw = 0.5 the height is 10 - 1 - 1 = 8.
        if (tx + tw > 1.0f) {
            s.slope_a = f11 - f01;
            s.slope_b = f10 - f11;
            s.height = f11 + (tx - 1.0f) * s.slope_a + (1.0f - tw) * s.slope_b;
        } else {
            s.slope_a = f10 - f00;
            s.slope_b = f00 - f01;
            s.height = f00 + tx * s.slope_a - tw * s.slope_b;
        }
        return s;
    }
    const float fx = lx / 800.0f, fz = lz / 800.0f;
    // floor instead of a plain cast, so that a negative position falls into the cell below it:
    // -0.25 belongs to cell -1.
    const int i = static_cast<int>(std::floor(fx)), j = static_cast<int>(std::floor(fz));
    const float tx2 = fx - static_cast<float>(i), tz = fz - static_cast<float>(j);
    // CellHeight brings each index into 0..255.
    const float h00 = e.CellHeight(i, j), h01 = e.CellHeight(i, j + 1);
    const float h11 = e.CellHeight(i + 1, j + 1), h10 = e.CellHeight(i + 1, j);
    s.spacing = 800.0f;
    s.valid = true;
    // True when tz is greater than tx2. This is the same diagonal as in the fine grid, where tw
    // runs against z. With h00 = 0, h01 = 8, h11 = 12, tx2 = 0.25 and tz = 0.75 the height is 8 +
    // 1 - 2 = 7.
    if (1.0f - tx2 + tz > 1.0f) {
        s.slope_a = h11 - h01;
        s.slope_b = h01 - h00;
        s.height = h01 + tx2 * s.slope_a + (tz - 1.0f) * s.slope_b;
    } else {
        s.slope_a = h10 - h00;
        s.slope_b = h11 - h10;
        s.height = h10 + (tx2 - 1.0f) * s.slope_a + tz * s.slope_b;
    }
    return s;
}

} // namespace

float terrain_height(double x, double y)
{
    if (float h = 0.0f; test_ground_height_at(x, y, h)) return h;
    // The results start as no ground with an upright normal, so an early return or an invalid
    // sample leaves no values from the previous query.
    surface_found = false;
    terrain_fine_grid = 0;
    terrain_on_map = 0;
    surface_normal = Vector3d(0.0, 0.0, 1.0);
    TerrainEngine* e = current_engine();
    if (!e) return 0.0f;
    pte_half_extent = half_extent_of(*e->current_planet);
    const GroundSample s = sample_ground(*e, pte_half_extent + y, pte_half_extent - x);
    surface_found = s.valid;
    terrain_on_map = s.valid ? 1 : 0;
    terrain_fine_grid = s.fine ? 1 : 0;
    // Since world x runs against terrain z and world y along terrain x, slope_b enters unchanged
    // and slope_a negated. A fine slope_a of 25 over a spacing of 25 gives (0, -25, 25), a 45
    // degree slope. An invalid sample has length zero and keeps the upright normal.
    const Vector3d n(s.slope_b, -s.slope_a, s.spacing);
    if (n.Length() > 0.0) surface_normal = n.Normalized();
    return s.height;
}

bool terrain_loaded_at(double x, double y)
{
    if (bool loaded = false; test_ground_loaded_at(x, loaded)) return loaded;
    TerrainEngine* e = current_engine();
    if (!e) return false;
    pte_half_extent = half_extent_of(*e->current_planet);
    float lx = 0.0f, lz = 0.0f;
    if (!within_reach(*e, pte_half_extent + y, pte_half_extent - x, lx, lz)) return false;
    int p = 0, q = 0;
    float tx = 0.0f, tw = 0.0f;
    // True only where the fine grid reaches; a point covered by the cell grid alone counts as not
    // loaded.
    return fine_indices(*e, lx, lz, p, q, tx, tw);
}

DynamicObject* surface_object_below(Region* region, const Vector3d& point, float range)
{
    if (!region) return nullptr;
    Vector3d p = point;
    const float g = terrain_height(p.x, p.y);
    // Over water a point at or above sea level keeps its height.
    if (g >= 0.0f || p.z < 0.0) p.z = g;
    DynamicObject* kept = nullptr;
    double kept_distance = 0.0;
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o)) {
        // The player's own object and objects without a model cannot be the result.
        if (o == player_object || !o->group) continue;
        const Vector3d d = p.Minus(o->position);
        const Vector3d l = o->orientation.InverseRotateVector(d);
        // The segment runs two radii to each side of the object's centre and uses only the point's
        // sideways offsets. An object is therefore found whether the point lies above or below it.
        const double reach = 2.0 * o->radius;
        // Down through the object's frame (model axes: -y, z, x), so that the face met first is the top.
        const Vector a(static_cast<float>(-l.y), static_cast<float>(reach), static_cast<float>(l.x));
        const Vector b(static_cast<float>(-l.y), static_cast<float>(-reach), static_cast<float>(l.x));
        const bool coarse = o->definition && (o->definition->flags & 0x10000u);
        float t = 0.0f;
        if (!segment_hits_model(o->group, t, a, b, coarse, 0.0f)) continue;
        const double distance = d.Dot(d);
        // A range of zero means no limit. Both sides are squared distances, so no root is needed.
        if (range != 0.0f && distance > static_cast<double>(range) * range) continue;
        // The nearest object wins; at equal distance the earlier one in the region's list stays.
        if (!kept || distance < kept_distance) {
            kept = o;
            kept_distance = distance;
        }
    }
    return kept;
}

float planet_view_extent()
{
    const TerrainEngine* e = current_engine();
    if (!e) return 33554432.0f;
    // Three quarters of the planet's full width, 153600 for size 1.
    return static_cast<float>(e->current_planet->size * 256.0 * 800.0 * 0.75);
}

std::int32_t viewer_x_km()
{
    const TerrainEngine* e = current_engine();
    return e ? static_cast<std::int32_t>(e->viewer_origin_x * static_cast<double>(0.001f)) : 0;
}

std::int32_t viewer_z_km()
{
    const TerrainEngine* e = current_engine();
    return e ? static_cast<std::int32_t>(e->viewer_origin_z * static_cast<double>(0.001f)) : 0;
}

bool local_planet_time(Region* region, double x, double y, double, int& minutes)
{
    TerrainEngine* e = current_engine();
    if (!region || !region->gate_entry || !e) return false;
    const float w = static_cast<float>(e->current_planet->size * 800.0 * 256.0 * 0.5);
    if (y > w || y < -w || x > w || x < -w) return false;
    // A planet whose day has no length has no time of day.
    const int length = planet_day_length(region);
    if (length <= 0) return false;
    // The offset runs from -720 minutes at the -y edge to 720 at the +y edge.
    const int t = static_cast<int>(y * 1440.0 / (static_cast<double>(w) + w));
    const int c = muldiv_saturating(e->GetDayClock(), 1440, length);
    // Adding a day and taking the remainder twice keeps the result in 0..1439 even for a negative
    // sum. With t = 720 and c = 1000 the sum is 3160, which gives 280, or 04:40.
    minutes = ((t + c + 1440) % 1440 + 1440) % 1440;
    return true;
}

std::string local_planet_time_text(Region* region, double x, double y)
{
    if (!region || !region->gate_entry) return message_text("INFO_NO_PLANET");
    char text[128];
    int m = 0;
    if (local_planet_time(region, x, y, 0.0, m)) {
        std::snprintf(text, sizeof text, "%02d:%02d %s", m / 60, m % 60, message_text("INFO_LOCAL"));
        // The time comes first in the text, so the first colon is the one between hours and
        // minutes.
        if (hud_blink)
            if (char* colon = std::strchr(text, ':')) *colon = ' ';
    } else {
        std::snprintf(text, sizeof text, "--- : --- %s", message_text("INFO_LOCAL"));
    }
    return text;
}

int object_definition_index(const char* name)
{
    const int count = static_cast<int>(object_definitions.names.size());
    // The number of definitions stands for not found, so callers must compare with it before
    // indexing. If several definitions share a model file, the first is returned.
    if (!name) return count;
    for (int i = 0; i < count; ++i)
        if (strcasecmp(object_definitions.names[static_cast<std::size_t>(i)].model_file.c_str(), name) == 0) return i;
    return count;
}

bool pte_load_region_planet(const Region* region, int visible)
{
    if (!terrain_engine || !region || !region->name) return false;
    std::string lower = region->name;
    // tolower needs a value in the range of unsigned char; a negative char would be undefined.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool matched = terrain_engine->LoadPlanet(lower.c_str(), visible);
    ++pte_planet_loads;
    // Stored in the region's own spelling and regardless of the match, so that pte_update_view
    // does not load again on the next frame.
    pte_loaded_for = region->name;
    return matched;
}

Vector3d pte_draw_origin()
{
    if (!terrain_engine || !terrain_engine->current_planet) return Vector3d();
    const TerrainEngine& e = *terrain_engine;
    // The viewer stands at (cell offset x, height, -cell offset z) of the engine's frame, and at the last
    // terrain position placed: world y = x_t - H, world x = H - z_t.
    const double h = pte_half_extent;
    // With h = 102400 and a last view of x 102500 and z 102300, the viewer is at world x 100 and y
    // 100 before the cell offsets are added.
    return Vector3d(h - pte_last_view[2] + static_cast<double>(e.viewer_cell_offset_z),
                    pte_last_view[0] - h - static_cast<double>(e.viewer_cell_offset_x), 0.0);
}

int pte_update_view(Region* region, const Transform& view, bool no_lift, bool create_objects)
{
    // Returns 1 once the view has been handled and 0 without an engine, a named region or a
    // planet. The engine is started on first use, and the dirty flag then forces the viewer to be
    // placed.
    if (!pte_started) {
        pte_init();
        pte_view_dirty = 1;
    }
    if (!terrain_engine || !region || !region->name) return 0;
    TerrainEngine& e = *terrain_engine;
    // A region whose name matches no definition loads the first one; it is loaded once, not every frame.
    if (!e.current_planet || strcasecmp(pte_loaded_for.c_str(), region->name) != 0) {
        pte_load_region_planet(region, e.terrain_visible);
        const int length = planet_day_length(region);
        // The sum is unsigned so that the remainder cannot be negative. A planet without a day
        // length gets clock 0, which also avoids dividing by zero.
        const std::uint32_t minutes = static_cast<std::uint32_t>(game_clock_minutes) +
                                      static_cast<std::uint32_t>(planet_clock_offset);
        e.SetDayClock(length > 0 ? static_cast<int>(minutes % static_cast<std::uint32_t>(length)) : 0);
        e.refresh_pending = 1;
        pte_view_dirty = 1;
    }
    if (!e.current_planet) return 0;
    PlanetDef& planet = *e.current_planet;
    // The destroyed mark on the planet keeps this from being repeated for a planet already
    // destroyed.
    if ((region->flags & 0x20) && !planet.destroyed) {
        std::string lower = region->name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        e.DestroyPlanet(lower.c_str());
    }
    if (!planet.craters) readd_region_craters(region);
    const double h = pte_half_extent = half_extent_of(planet);

    const Vector3d offset = camera_offset;
    // A camera offset of 25600 or more that also points at least that far along the view's z is
    // left out, and the viewer stands at the view origin instead.
    const Vector3d l = offset.Length() < far_eye || view.RotateVector(offset).z < far_eye ? offset : Vector3d();
    const double x_t = h + view_origin.y - l.y;
    const double z_t = h - view_origin.x + l.x;
    double y_t = view_origin.z - l.z;
    pte_last_lift = 0.0;
    // An unmoved camera skips SetViewer and the object check; the ground test below still runs
    // each time.
    if (pte_view_dirty || x_t != pte_last_view[0] || y_t != pte_last_view[1] || z_t != pte_last_view[2]) {
        pte_last_view[0] = x_t;
        pte_last_view[1] = y_t;
        pte_last_view[2] = z_t;
        pte_view_dirty = 0;
        e.SetViewer(x_t, y_t, z_t);
        const std::int32_t cells[4] = {e.window_origin_x, e.window_origin_z, e.viewer_cell_x, e.viewer_cell_z};
        // Objects are renewed only when the window or the viewer enters another cell. The cells
        // are recorded even when no objects were created.
        if (cells[0] != pte_last_cells[0] || cells[1] != pte_last_cells[1] || cells[2] != pte_last_cells[2] ||
            cells[3] != pte_last_cells[3]) {
            if (create_objects && !(region->flags & 0x20)) {
                pte_objects_dirty = 1;
                pte_create_scene_objects(region, x_t, z_t);
            }
            for (int k = 0; k < 4; ++k) pte_last_cells[k] = cells[k];
        }
    }
    // The eye is kept at least 0.5 above the ground. With the ground at 100 and the eye at 98, g
    // is 100.5 and the lift is 2.5.
    const double g = static_cast<double>(e.ground_height) + 0.5;
    // Makes the test below fail, so nothing is moved.
    if (no_lift) y_t = g;
    if (g > y_t) {
        const double d = g - y_t;
        // The eye rises with the view origin it hangs from.
        view_origin.z += d;
        // The camera's translation must follow the raised origin, with the same shift turned into
        // the view's frame.
        camera_transform.translation = camera_transform.translation.Minus(view.RotateVector(Vector3d(0.0, 0.0, d)));
        pte_last_lift = d;
    }
    return 1;
}
