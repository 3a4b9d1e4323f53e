#pragma once

struct Vector3d;
struct WorldObject;

// Puts an object at a position facing a point: its first axis points at the point.
void object_place_facing(WorldObject* object, const Vector3d& position, const Vector3d& facing);
