#pragma once

// Entries of the radar contact list; -1 marks the list stale, to be rebuilt before its next use.
extern int contact_count;

struct Vector3d;
struct DynamicObject;
// Recomputes the colour code of the object's radar contact entry.
void update_contact_colour(DynamicObject* object);
// The colour code of the object's radar contact entry.
int contact_colour(const DynamicObject* object);
// The position of an entry of the radar contact list follows its object.
void contact_set_position(int slot, const Vector3d& position);

struct WorldObject;
// Recomputes the colour of the object's entry in the radar contact list.
void update_contact_colour(WorldObject* object);

struct Region;
// The region the fleet-command view looks at; null while the tactical-operations screen is closed.
extern Region* command_view_region;
