#pragma once
#include "dynamics/collision_avoidance.h"

struct Region;
struct DynamicObject;

// The collision pass of a region, after every object and shot of it moved.
void collide_region_objects(Region* region);
