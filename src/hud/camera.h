#pragma once

#include "core/transform.h"
#include "core/vector3d.h"

struct Region;
struct WorldObject;

// The camera of a frame, placed by the scene drawing at its start from the view state of
// hud/view_state.h: the view object and region, the camera's orientation and eye offset for the view
// mode, the floating render origin and the world-to-view transform that all 3D drawing of the frame uses.
//
// Orientations hold an object's axes as the columns of their rotation: forward, second axis (up x
// forward), up. After camera_view_conversion the rotation of `camera_transform` maps world axes to view
// axes (x the second axis, y up, z forward) and its translation is in view space, so that a world point
// w is drawn at rotation x (w - render_origin) + translation.

extern Transform camera_transform;
// From the eye to the view origin in world axes (eye = view_origin - camera_offset); rebuilt each frame.
extern Vector3d camera_offset;
// The world point the camera is attached to this frame.
extern Vector3d view_origin;
// World positions are drawn relative to render_origin (hud/g2d.h), which follows the view origin once
// it is more than this far away.
constexpr double RENDER_ORIGIN_RANGE = 30000.0;
// The object the tactical external views look along.
extern WorldObject* camera_lookat;
// The external camera's second and third objects; the saved game keeps the second.
extern WorldObject* camera_second_object;
extern WorldObject* camera_third_object;
// The last position of the object the static external view watches.
extern Vector3d static_view_point;
// The spectator camera's focus point (set by the spectator start: the strike's impact point).
extern Vector3d spectator_point;
// The on-foot weapon sight's zoom factor, 1.0 = no zoom.
extern float weapon_zoom;
// The debug offset of the first-person eye while the statistics are shown, and the first-person eye
// offset last shown.
extern Vector3d debug_eye_offset;
extern Vector3d eye_offset_shown;
// The screen row of the HUD horizon: half the screen height, moved up by the front views.
extern int view_centre_y;

// Steps 1 to 3 of the placement: the region to draw (the tactical screen's, else the camera target's
// or the player's; null when there is none) and the view object, the camera for the view mode and the
// HUD's attitude values, then the render origin.
Region* camera_place(WorldObject*& view_object);
// Step 4: camera_transform becomes the world-to-view transform.
void camera_view_conversion();

// The eye's world position once the camera is placed, displaced by view_origin - render_origin while the
// two differ.
void camera_position(Vector3d& out);
// Moves the debug eye offset.
void camera_offset_add(float x, float y, float z);

// The first-person eye correction, in the player's frame, for a crew role code and the item index of
// the weapon in hand; false when that pair has none.
bool first_person_eye_correction(int role, int item, Vector3d& out);
