#pragma once

struct DynamicObject;

// The steps that bring an object back to its fresh state: at the end of a resupply and when a wreck's
// rebuild time is over.

// Empties the missile tubes and reloads the missile list from the object's class (variable 3, parents
// included); without that variable the list stays as it was. The pair array always holds exactly the
// class's list.
void rearm_object(DynamicObject* object);
// Frees the launch slots that wait for resupply (state 4).
void clear_pending_launch_slots(DynamicObject* object);
// Full repair: enabled, shield and armour full, ratings and condition 100, distress cleared, and the
// structure it stands for no longer marked destroyed.
void repair_object_full(DynamicObject* object);
