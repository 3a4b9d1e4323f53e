#pragma once

struct Region;
struct DynamicObject;

// The collision pass of a region, after every object and shot of it moved.
void collide_region_objects(Region* region);
// One frame of an object's collision avoidance manoeuvre.
void update_collision_avoidance(DynamicObject* object);
