#pragma once

struct Region;
struct WorldObject;

// The tactical-operations screen drops every reference to an object that goes away.
void TacopsForgetObject(WorldObject* object);
// Forgets the screen's views, history and selections (a new world).
void TacopsResetAll();
// Leaves the tactical-operations screen for the player's current craft.
void TacopsExit();
// The object chosen on the tactical screen or from a menu; null when none.
extern WorldObject* tacops_selected_object;
// The region the tactical screen last drew; only that screen sets it.
extern Region* tacops_drawn_region;
