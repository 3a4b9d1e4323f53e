#pragma once

#include "core/vector3d.h"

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
// The tactical-operations screen's camera position.
extern Vector3d tacops_camera;
// The region the tactical screen last drew; only that screen sets it.
extern Region* tacops_drawn_region;
// A key code on the tactical-operations screen: the code the key commands go on with (0 when taken).
int TacopsKey(int code);
// Opens the tactical-operations screen on the player's region.
void TacopsTaclinkLocal();
