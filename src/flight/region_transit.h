#pragma once

struct RegionContent;
struct ShipRecord;

// Objects between regions and planets.

// The region content of the planet of a fleet record's region, or null.
RegionContent* planet_data_of_object(ShipRecord* record);

struct DynamicObject;
struct Region;
struct Vector3d;
// An arrival point of a region for the object: at the static content of that index (-1: one at random),
// raised above a base, with a point to face.
void pick_arrival_point(DynamicObject* object, Region* region, int content, Vector3d* position, Vector3d* facing);

// The one move of an object from one region to another, placed at the position facing the point.
void transfer_object_to_region(DynamicObject* object, const Vector3d& position, const Vector3d& facing, Region* from,
                               Region* to);

struct WorldObject;
// The object the current docking request works on, kept until its questions are answered.
extern WorldObject* dock_candidate;
