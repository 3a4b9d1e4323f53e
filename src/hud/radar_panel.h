#pragma once
#include "core/vector3d.h"

class SpriteBatcher;
struct Transform;
struct WorldObject;

// The HUD's round radar scope: every admitted contact as a dot on a sphere projection (centre straight
// ahead, rim straight behind), the target's name, range, closing speed and altitude, the target's marker
// and the gun lead markers in the view, then the lock step of the designations.

// Draws the panel into the screen rectangle x0..x1, y0..y1 (inclusive) and the target's markers into the
// 3D view; `camera` turns a world point into view space (camera_transform's convention).
void draw_radar_panel(SpriteBatcher& batcher, int x0, int x1, int y0, int y1, const Transform& camera);
// The offsets of a view-space point on a scope of radius r; false when the point is not on the scope
// (within 10 units of the eye, not a number, or outside the square of the scope).
bool radar_project(double x, double y, double z, int& out_x, int& out_y, int r);
// A dot colour component washed toward white by a weak sensor signal (a signed byte), never past 255.
int radar_signal_wash(int component, int signal);
// The "R" (range) and "C" (closing speed) texts of a target; nothing for a null object.
void draw_target_range_text(WorldObject* object, int x, int y, int placement, int x2, int y2, int placement2,
                            int colour);
