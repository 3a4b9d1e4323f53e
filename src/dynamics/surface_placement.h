#pragma once

struct DynamicObject;
struct Region;

// Objects on planet surfaces: heights, drones and ground vehicles.

// The name entry of the capital ship's drone slot the object stands in, or null.
const char* vehicle_slot_name(const DynamicObject* object);
// Puts the object on the ground (or on an object below) at the map point (x, y) of a planet surface.
void place_on_surface(DynamicObject* object, double x, double y);
// The height of the lowest point of the object's model below its origin (cached in the definition).
float ground_clearance(DynamicObject* object);
// Puts the object at a point (x, y, height in feet) of a mission zone of the region's planet, facing
// along a 16-bit binary angle; an unknown zone leaves it where it is.
void place_in_planet_zone(DynamicObject* object, Region* region, const char* zone, float x, float y, int feet,
                          int angle);
