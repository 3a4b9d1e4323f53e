#pragma once

struct WorldObject;

// Clears every reference to an object that leaves its region: leaving = 0 when it only changes region
// (references that make sense across regions stay), 1 when it leaves the world for good.
void object_removed(WorldObject* object, int leaving);
