#pragma once

#include <cstdint>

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

// The tactical screen's working state.
extern int tacops_button_page;       // the bottom bar's button page: 0 closed, 1 the main buttons, 2..4 pages
extern int tacops_click_mode;        // what a click in the view does: 0 select, 2 transporter position,
                                     // 3 detonation point, 4 waypoint target, 5 waypoint position
extern int tacops_exit_request;      // set: the screen closes at its next frame
extern int tacops_selected_group;    // the craft group (1..16 fighters) the waypoint buttons act on
extern int tacops_ots_slot;          // the selected OTS weapon slot 0..20, -1 none
extern int tacops_ots_state;         // 0 idle, 1 choosing the detonation point
extern std::uint8_t tacops_position_set; // the transporter or detonation position was set
extern Vector3d tacops_set_position;
// Whether a button of the tactical bar may be used now.
bool TacopsButtonEnabled(int code);
