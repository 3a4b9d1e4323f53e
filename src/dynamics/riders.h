#pragma once

struct AttachedNode;
struct DynamicObject;
struct WorldObject;

// Objects resting on other objects. A rider's `attached_to` names its carrier; the carrier's `attached`
// list holds a node with the rider and its offset in the carrier's frame, and the region's object list
// holds the rider after the carrier, so that the carrier moves first each frame.

// Records the object's offset on the carrier (its node refreshed when it has one, else a free node
// reused, else a new node at the head). Returns the node.
AttachedNode* attached_add(DynamicObject* carrier, WorldObject* object);
// Unlinks and frees the carrier's first node of the object; nothing when there is none.
void attached_remove(DynamicObject* carrier, WorldObject* object);
// Empties the carrier's list; its riders ride on nothing.
void detach_riders(DynamicObject* carrier);
// Takes the object off whatever it stands on.
void detach_from_surface(DynamicObject* object);
// Relinks the object right behind its carrier in the region's object list when the carrier stands after
// it; otherwise nothing changes.
void move_after_carrier(DynamicObject* object);
// The new object rides where the old one rode (its node on the carrier passes to the new one).
void take_over_resting_place(DynamicObject* new_object, DynamicObject* old_object);
// The new object carries the old one's riders, in front of its own.
void take_over_riders(DynamicObject* new_object, DynamicObject* old_object);
// After a contact: the object comes to rest on the surface object when its ray down the object's up axis
// meets that object's model (and, with the steep test, the face touched is level enough). True when it
// rests there now, or when the contact is to be ignored (the ray missed, or the surface object rides on
// the object itself); false when the surface is too steep or there is none.
bool land_on_object(DynamicObject* object, DynamicObject* surface, bool steep_test);
