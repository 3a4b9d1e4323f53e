#pragma once

struct WorldObject;

#include <cstddef>
#include <vector>

// Clears every reference to an object that leaves its region: leaving = 0 when it only changes region
// (references that make sense across regions stay), 1 when it leaves the world for good. held = false
// tells that no object of the active regions holds it (objects_held_in_regions said so): the walk over
// them is left out.
void object_removed(WorldObject* object, int leaving, bool held = true);

// Which of the objects an object of the active regions (a dynamic object, in any field object_removed
// clears, or a structure as its home) holds: held[k] for objects[k]. One read-only walk for a batch that
// leaves together.
void objects_held_in_regions(const WorldObject* const* objects, std::size_t count, std::vector<bool>& held);
