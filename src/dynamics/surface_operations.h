#pragma once
#include <string>

#include "core/vector3d.h"

struct DynamicObject;
struct Region;
struct WorldObject;

// Objects on planet surfaces: the depth of a model below its origin, placement in mission zones and on the
// map, the altitude read-out, the approach point of a fleet craft, whether the commander is aboard a craft,
// a shuttle's drones and ground vehicles, and the transporter.

// Map cells of a planet's mission zones, and the units of a foot.
constexpr double SURFACE_CELL_SIZE = 204800.0;
constexpr float UNITS_PER_FOOT = 0.3048f;

// The depth of the lowest point of the object's model below its origin, cached in the definition (a
// person is measured anew on every call).
float model_floor_offset(DynamicObject* object);
// The flight and sensor code's name for the same depth.
inline float ground_clearance(DynamicObject* object)
{
    return model_floor_offset(object);
}
// Puts the object at a point (x, y, height in feet) of a mission zone of the region's planet, facing
// along a 16-bit binary angle; an unknown zone leaves it where it is.
void place_in_planet_zone(DynamicObject* object, Region* region, const char* zone, float x, float y, int feet,
                          int angle);
// Puts the object on the ground (or on an object below) at the map point (x, y) of a planet surface.
void place_on_surface(DynamicObject* object, double x, double y);
// The object's altitude in feet: above mean sea level with `msl`, else above the ground (at or below the
// ground the read-out falls back to mean sea level). With `text` the read-out is written there, with the
// unit when `suffix` is set and in thousands ("12.3") above 1000 feet when `thousands` is set.
float format_altitude(DynamicObject* object, std::string* text, int suffix, int msl, int thousands);
// A fleet craft remembers the planet it approaches and the point 150000 units outside its radius on the
// line from the planet to the craft.
void set_planet_approach_point(DynamicObject* object, const WorldObject* planet);
// Whether the commander's own crew member is aboard the craft.
bool commander_is_aboard(const DynamicObject* craft);
// A shuttle's work on a planet surface: setting down and taking back its ground vehicle and its drone.
// Each tells the player what happened. `number` -1 takes the first one in the shuttle's region.
void deploy_atv(DynamicObject* shuttle);
void deploy_drone(DynamicObject* shuttle);
void retrieve_drone(DynamicObject* shuttle, int number);
void retrieve_atv(DynamicObject* shuttle, int number);
// The transporter: the person appears 3 units short of the point along its forward axis; its followers in
// the region (those escorting it) beam after it to the destination one by one.
void beam_to_position(DynamicObject* person, DynamicObject* destination, const Vector3d& point);
