#pragma once
#include <string>

#include "core/vector3d.h"
#include "terrain/planet_defs.h"

// The game's view of a planet's map: terrain regions (rectangles of zones with a race and an
// affiliation), mission zones (single named zones that missions and scripts refer to) and the scene
// placements inside them; the names the HUD shows for a world point; the surface objects made from the
// scenes near the viewer; and the craters made on a planet. A world point's zone on the current planet
// is column (H + y) / 204800 and row (H - x) / 204800, H half the planet's extent.

struct Region;
struct DynamicObject;

// The mission zone of that name on the planet of that name (both compared without regard to case), or
// null; `half_width` gets H of that planet.
Mzone* find_mzone(const char* planet, const char* zone, double* half_width);

Mzone* mzone_at_position(double x, double y, double z, const PlanetDef* planet);
bool mzone_contains_position(const Mzone* zone, double x, double y, double z, const PlanetDef* planet);
TerrainRegion* terrain_region_at_position(double x, double y, double z, const PlanetDef* planet);
bool terrain_region_contains_position(const TerrainRegion* region, double x, double y, double z,
                                      const PlanetDef* planet);
// The scene placement whose scene extents hold the point, or null.
MzoneScene* scene_at_position(double x, double y, double z, const PlanetDef* planet);
bool scene_contains_position(const MzoneScene* scene, double x, double y, double z, const PlanetDef* planet);

// The names shown for a point: race code, separator and affiliation code of the terrain region; the
// mission zone's name; the scene's name with its own race and affiliation codes. "NONE" when there is
// none; after a miss each answers "NONE" for 1000 ms of frame time before it searches again. The text
// stays valid until the next call of the same query.
const char* pte_region_name_at(double x, double y, double z, char separator, const PlanetDef* planet);
const char* pte_mzone_name_at(double x, double y, double z, const PlanetDef* planet);
const char* pte_scene_name_at(double x, double y, double z, const PlanetDef* planet);
// Forgets the remembered hits and back-offs of the three name queries.
void pte_forget_names();

// "DJP.3D" objects made since the last model-instance list began: each takes the class that many
// entries after its own.
extern int surface_object_counter;
// Makes or confirms the surface objects of the scenes near the terrain point (x_t, z_t).
void pte_create_scene_objects(Region* region, double x_t, double z_t);

// Records a crater at the world point (x, y) of a radius in world units on the region's crater list and
// cuts it into the current planet, when the region is the current planet's.
void add_planet_crater(Region* region, double x, double y, double ignored, float radius);
// A planet loaded anew has lost its craters: cuts in the region's remembered ones again, oldest first.
void readd_region_craters(Region* region);

// The position of the region tag (a terrain-scene structure or a debris-cluster entry) an object was
// made from.
Vector3d scenery_source_position(const void* source);

// Keeps alive the tags of the objects the object refers to.
void refresh_referenced_tags(DynamicObject* object);
inline void touch_referenced_tags(DynamicObject* object)
{
    refresh_referenced_tags(object);
}
