#pragma once
#include <cstdint>

class PrimitiveBatcher;
struct DynamicObject;
struct Transform;
struct Vector3d;
struct WorldObject;

// The smaller drawers and tests of the HUD: the bottom panels' outlines, the on-foot crosshair with its
// aim lock, the gun sight, the launcher and mine grids, the turn and mouse-steering indicators and the
// four status tests. Positions are design units unless said otherwise.

// The outline of one bottom panel in that colour (0..255 each), alpha 255.
void draw_panel_frame_centre(int red, int green, int blue);
void draw_panel_frame_left(int red, int green, int blue);
void draw_panel_frame_right(int red, int green, int blue);
// The on-foot crosshair at the weapon's muzzle direction, its aim lock and the target designator's texts.
void draw_tdu_countdown();
// Moves (sx, sy) to the screen point of a weapon's direction seen from the head; false, leaving them,
// when the direction does not point ahead of the eye.
bool sight_point(const Transform& head, const Vector3d& direction, int& sx, int& sy);
// The aim lock of a person for one frame: a new aim target restarts the 500 ms lock, which then runs
// down by the frame time and sounds once when it ends.
void aim_lock_step(DynamicObject* person, WorldObject* aimed, int frame_ms);
// The gun sight around (x, y) in pixels, its arms out to `size` design units, in the batcher's colour.
void draw_gun_sight(PrimitiveBatcher& batcher, int x, int y, int size);
// Grids of numbered slot squares.
void draw_launcher_slots(int x, int y, int size);
void draw_mine_slots(int x, int y, int size);
// On foot while the player turns by the mouse: an arrowhead and a circle at the screen centre.
void draw_turn_indicator();
// The mouse-steering indicator.
void draw_mouse_steering();
// A 16.16 fixed-point number to the nearest int, halves away from zero.
int round_fixed16(std::int32_t v);
// The status tests of the status icons.
bool target_is_friendly_shown();
bool sos_indicator();
bool autopilot_blink();
bool fatal_weapon_warning();
