#pragma once

struct Vector3d;
struct WorldObject;

// Puts an object at a position facing a point: its first axis points at the point.
void object_place_facing(WorldObject* object, const Vector3d& position, const Vector3d& facing);
// The corners of the object's model box in world axes, asked of its group once and kept in the object
// (bounds_a, bounds_b); false when the box is not known.
bool object_model_bounds(WorldObject* object, Vector3d& a, Vector3d& b);
