#pragma once

struct DynamicObject;

// The viewer's side of showing an object's trail emitters: false for the player's object during the
// orbit-entry, planetfall and landing view sequences (phases 5 to 8), for an object outside the region
// being viewed (the camera's region when one is set, else the player's), and for a fleet craft whose
// fleet record does not allow trails.
bool view_allows_trails(const DynamicObject* object);
