#pragma once

struct Region;
struct DynamicObject;
struct MovingObject;
struct WorldObject;

// Puts a child object into the world next to its launcher: rounds, missiles, craft out of bays, pods,
// probes and created objects (type), from the launcher's tag `index`; the new object or null.
MovingObject* launch_object(Region* region, int type, int index, WorldObject* target, DynamicObject* launcher,
                            int value, const char* name, float size, int crew_index);
