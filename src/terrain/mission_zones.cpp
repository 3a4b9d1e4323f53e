// Terrain regions, mission zones and scene placements under world points, their names for the HUD, and
// the craters made on planets.
#include "terrain/mission_zones.h"

#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "core/frame_state.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "terrain/pte_facade.h"
#include "terrain/scene_defs.h"
#include "terrain/terrain_engine.h"
#include "world/region_lists.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <strings.h>

namespace {

// One zone is 256 cells of 800 units along a side: 256 * 800 = 204800.
constexpr double zone_units = 204800.0;
constexpr int name_back_off_ms = 1000;

// Half the planet's side in world units. World coordinates have their origin at the map's centre,
// so adding H shifts them to terrain coordinates that start at an edge. A size of 4 zones gives
// 409600.
double half_extent(const PlanetDef& planet)
{
    return planet.size * 800.0 * 256.0 * 0.5;
}

// The zone column and row of a world point; H enters as a float where it is subtracted.
void zone_of(double x, double y, const PlanetDef& planet, int& column, int& row)
{
    const double h = half_extent(planet);
    column = static_cast<int>((h + y) / zone_units);
    // Rows run against x, which is why x is subtracted. With size 4, the point x = 300000, y = 0
    // has column 409600 / 204800 = 2 and row 109600 / 204800 = 0. H is a multiple of 102400, which
    // a float holds exactly at ordinary planet sizes, so the cast changes nothing there.
    row = static_cast<int>((static_cast<double>(static_cast<float>(h)) - x) / zone_units);
}

// Whether the point lies within the placement's scene extents.
bool placement_holds(const MzoneScene& q, double x, double y, const PlanetDef& planet)
{
    // A placement without a scene has no extents to read and so holds no point.
    if (!q.scene) return false;
    const double h = half_extent(planet);
    // The point's offset from the placement in terrain axes: f runs along terrain x, which comes
    // from world y, and g along terrain z, which comes from world x reversed.
    const double f = (h + y) - q.x, g = (h - x) - q.z;
    // The extents run z min, x min, z max, x max along the terrain axes.
    const double* e = q.scene->extents;
    // All four edges count as inside, so a point on an edge shared by two placements lies in both,
    // and list order decides between them.
    return e[1] <= f && f <= e[3] && e[0] <= g && g <= e[2];
}

std::string upper(std::string text)
{
    // toupper is undefined for negative values, which a plain char above 127 may be, hence the
    // cast through unsigned char.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// One name query's memory: the last hit (kept through misses) and the back-off after a miss.
template <class T> struct NameQuery {
    // Borrowed from the planet's lists, not owned. Find reads through it on the next call, so it
    // must be forgotten before those records are freed.
    const T* hit = nullptr;
    // Runs down only inside Find, by one frame_ms per call. At 40 ms a frame, 25 calls after a
    // miss answer null and the 26th searches again.
    int back_off_ms = 0;
    // Backs the pointer handed to the caller, so it has to outlive the call.
    std::string text;

    // The remembered hit when it still holds the point, else a new search unless backing off.
    template <class Contains, class Search> const T* Find(Contains contains, Search search)
    {
        // The remembered hit is tested before any search, so where records overlap it stays the
        // answer until the point leaves it.
        if (hit && contains(hit)) return hit;
        if (back_off_ms > 0) {
            back_off_ms = std::max(0, back_off_ms - frame_ms);
            return nullptr;
        }
        // A miss keeps the last hit: coming back into it answers at once, back-off or not.
        const T* found = search();
        if (!found) {
            back_off_ms = name_back_off_ms;
            return nullptr;
        }
        hit = found;
        return hit;
    }
};

// These memories don't note which planet a hit came from; the containment test simply uses the
// planet passed in. Call pte_forget_names before asking about another planet.
NameQuery<TerrainRegion> region_query;
NameQuery<Mzone> zone_query;
NameQuery<MzoneScene> scene_query;

} // namespace

// Searches the planets by name first, then that planet's zones. The half width is written once the
// planet is found, even if the zone then is not, and stays untouched when the planet is unknown.
Mzone* find_mzone(const char* planet_name, const char* zone_name, double* half_width)
{
    // Null names become empty strings, since both strcasecmp and the %s of the log need a real
    // string.
    const char* p = planet_name ? planet_name : "";
    const char* z = zone_name ? zone_name : "";
    PlanetDef* planet = nullptr;
    if (terrain_engine)
        for (PlanetDef& def : terrain_engine->planet_defs)
            if (strcasecmp(def.name, p) == 0) {
                planet = &def;
                break;
            }
    if (!planet) {
        if (debug_log_is_open()) debug_printf("Cannot locate MZONE: %s or planet %s\n", z, p);
        return nullptr;
    }
    if (half_width) *half_width = half_extent(*planet);
    for (Mzone* zone = planet->first_mzone; zone; zone = zone->next)
        if (strcasecmp(zone->name, z) == 0) return zone;
    if (debug_log_is_open()) debug_printf("Cannot locate MZONE: %s on planet %s\n", z, p);
    return nullptr;
}

// Compares whole zones, so any point inside the same 204800-unit square gives the same answer. If
// two zones share a square, the one listed first wins.
Mzone* mzone_at_position(double x, double y, double, const PlanetDef* planet)
{
    if (!planet) return nullptr;
    int column = 0, row = 0;
    zone_of(x, y, *planet, column, row);
    for (Mzone* zone = planet->first_mzone; zone; zone = zone->next)
        if (zone->zone_x == column && zone->zone_z == row) return zone;
    return nullptr;
}

bool mzone_contains_position(const Mzone* zone, double x, double y, double, const PlanetDef* planet)
{
    if (!zone || !planet) return false;
    int column = 0, row = 0;
    zone_of(x, y, *planet, column, row);
    return zone->zone_x == column && zone->zone_z == row;
}

// Both ends of the ranges are included: col_first 2 and col_last 4 cover three columns.
bool terrain_region_contains_position(const TerrainRegion* region, double x, double y, double, const PlanetDef* planet)
{
    if (!region || !planet) return false;
    int column = 0, row = 0;
    zone_of(x, y, *planet, column, row);
    return region->col_first <= column && column <= region->col_last && region->row_first <= row &&
           row <= region->row_last;
}

// Regions may overlap; the first in list order that holds the point is returned.
TerrainRegion* terrain_region_at_position(double x, double y, double z, const PlanetDef* planet)
{
    if (!planet) return nullptr;
    for (TerrainRegion* region = planet->first_region; region; region = region->next)
        if (terrain_region_contains_position(region, x, y, z, planet)) return region;
    return nullptr;
}

// Looks just at placements listed under the zone the point is in. scene_contains_position tests
// the extents alone, so a remembered scene can still hold a point that has crossed into the next
// zone.
MzoneScene* scene_at_position(double x, double y, double, const PlanetDef* planet)
{
    if (!planet) return nullptr;
    int column = 0, row = 0;
    zone_of(x, y, *planet, column, row);
    for (Mzone* zone = planet->first_mzone; zone; zone = zone->next) {
        // Goes on instead of stopping, so that several zones on the same square all have their
        // scenes tried.
        if (zone->zone_x != column || zone->zone_z != row) continue;
        for (MzoneScene* q = zone->first_scene; q; q = q->next)
            if (placement_holds(*q, x, y, *planet)) return q;
    }
    return nullptr;
}

bool scene_contains_position(const MzoneScene* scene, double x, double y, double, const PlanetDef* planet)
{
    return scene && planet && placement_holds(*scene, x, y, *planet);
}

const char* pte_region_name_at(double x, double y, double z, char separator, const PlanetDef* planet)
{
    const TerrainRegion* r = region_query.Find(
        [&](const TerrainRegion* hit) { return terrain_region_contains_position(hit, x, y, z, planet); },
        [&] { return terrain_region_at_position(x, y, z, planet); });
    if (!r) return "NONE";
    // The text is built again on each hit, because the separator can differ between calls.
    // Starting from a std::string makes the plus signs join text.
    region_query.text = std::string(race_code(race_by_name(r->name_a))) + separator +
                        affiliation_code(affiliation_by_name(r->name_b));
    return region_query.text.c_str();
}

const char* pte_mzone_name_at(double x, double y, double z, const PlanetDef* planet)
{
    const Mzone* zone = zone_query.Find([&](const Mzone* hit) { return mzone_contains_position(hit, x, y, z, planet); },
                                        [&] { return mzone_at_position(x, y, z, planet); });
    if (!zone) return "NONE";
    zone_query.text = upper(zone->name);
    return zone_query.text.c_str();
}

const char* pte_scene_name_at(double x, double y, double z, const PlanetDef* planet)
{
    const MzoneScene* q = scene_query.Find(
        [&](const MzoneScene* hit) { return scene_contains_position(hit, x, y, z, planet); },
        [&] { return scene_at_position(x, y, z, planet); });
    if (!q || !q->scene) return "NONE";
    std::string text = q->scene->name;
    // An empty race label drops the whole bracket, even if an affiliation is set. With both set
    // the name ends in a bracket holding race code, slash and affiliation code.
    if (q->label_a[0]) {
        text += std::string("[") + race_code(race_by_name(q->label_a));
        if (q->label_b[0]) text += std::string("/") + affiliation_code(affiliation_by_name(q->label_b));
        text += "]";
    }
    // Upper case comes before the prefix test, so a prefix is found however it was written:
    // "scene_dock" ends as "DOCK".
    text = upper(text);
    if (text.find("SCENE_") != std::string::npos)
        text.erase(0, 6);
    else if (text.find("SITE_") != std::string::npos)
        text.erase(0, 5);
    scene_query.text = text;
    return scene_query.text.c_str();
}

// Also drops the stored texts, so pointers returned earlier by the name queries must not be used
// after this.
void pte_forget_names()
{
    region_query = {};
    zone_query = {};
    scene_query = {};
}

void add_planet_crater(Region* region, double x, double y, double, float radius)
{
    if (!region || !region->name || !terrain_engine || !terrain_engine->current_planet) return;
    PlanetDef& planet = *terrain_engine->current_planet;
    // Craters are cut into the current planet alone, so a region with another name is left without
    // a record too.
    if (strcasecmp(region->name, planet.name) != 0) return;
    const double h = half_extent(planet);
    // The region's plain lists are malloc'ed records freed with the region.
    auto* crater = static_cast<CraterRecord*>(ORVAX_CHECK_ALLOC(std::calloc(1, sizeof(CraterRecord))));
    crater->x = h + y;
    crater->z = static_cast<double>(static_cast<float>(h)) - x;
    // From world units to cells of 800 units. A radius of 4400 is recorded as 5.5, while AddCrater
    // below gets the whole part, 5.
    crater->radius = radius / 800.0f;
    crater->next = region->records_a;
    region->records_a = crater;
    terrain_engine->AddCrater(planet.name, crater->x, crater->z, static_cast<int>(crater->radius));
}

// Unlike add_planet_crater this doesn't compare names: the caller must pass the region that
// belongs to the current planet. The region's list itself is not changed.
void readd_region_craters(Region* region)
{
    if (!region || !terrain_engine || !terrain_engine->current_planet) return;
    const char* name = terrain_engine->current_planet->name;
    for (PlainRecord* r = region->records_a; r; r = r->next) {
        // The cast relies on records_a holding nothing but CraterRecord entries.
        const auto* crater = static_cast<const CraterRecord*>(r);
        terrain_engine->AddCrater(name, crater->x, crater->z, static_cast<int>(crater->radius));
    }
}

void refresh_referenced_tags(DynamicObject* object)
{
    if (!object) return;
    const auto refresh = [](WorldObject* other) {
        // Sets the time back to 15000 instead of adding to it, so an object reached through
        // several links gains nothing extra. The cast requires scenery_source, when set, to point
        // at a SurfaceTag.
        if (other && other->scenery_source) static_cast<SurfaceTag*>(other->scenery_source)->keep_alive = 15000;
    };
    // Unset links may stay in this list, since refresh skips null. A new object link needs an
    // entry here if it is to keep its target's tag alive.
    for (WorldObject* link : {object->target, object->leader, object->escorted, object->goal, object->route_step,
                              object->tractor_anchor, object->attached_to, object->landed_on, object->towed,
                              object->towed_by, object->tow_target, object->dock_target, object->tdu_object,
                              object->escort_threat, object->locked_object,
                              object->contact_object, object->aim_target,
                              object->hostility_link})
        refresh(link);
    if (object->tracked)
        for (int i = 0; i < object->max_tracked; ++i) refresh(object->tracked[i]);
    // The lengths of the turret and tube arrays come from the definition, so without one neither
    // array can be walked.
    if (const ObjectDefinition* def = object->definition) {
        if (object->turrets)
            for (int i = 0; i < def->turret_count; ++i) refresh(object->turrets[i].target);
        if (object->missile_tubes)
            for (int i = 0; i < def->tube_count; ++i) refresh(object->missile_tubes[i].target);
    }
}

// A null source gives a default-built vector.
Vector3d scenery_source_position(const void* source)
{
    return source ? static_cast<const SurfaceTag*>(source)->position : Vector3d();
}
