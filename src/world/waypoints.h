#pragma once

struct WorldObject;

// Waypoints that target the object become position waypoints.
void waypoints_detach_object(WorldObject* object);
