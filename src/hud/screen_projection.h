#pragma once
#include "hud/screen_batchers.h"

struct Vector3d;

// The 3D view's projection for the HUD and the saving of the 2D clip window around a panel.

// Below this depth (n + z of the projection) a point is not projected.
constexpr double kMinProjectionDepth = 4.76837158203125e-07; // 2^-21

// The screen pixel of a view-space point (x across, y up, z forward) under the projection of the current
// view (view_projection): false, leaving sx and sy, when the point lies at or behind the projection's
// depth offset; offsets from the screen centre are held within +-2^30.
bool project_to_screen(const Vector3d& view, int& sx, int& sy);
// The view-space point at `depth` that projects to the screen pixel (sx, sy); a projection without scale
// leaves x and y at 0.
Vector3d& unproject_screen_point(Vector3d& out, int sx, int sy, float depth);
// The cone test of the markers and locks: the point lies in front of the eye and inside the view's
// frustum in both directions (the vertical test scaled by the projection's aspect).
bool view_point_in_cone(const Vector3d& view);

// A saved clip window, in the order of clip_window.
using ClipRect = ClipWindow;
void save_clip_window(ClipRect& saved);
void restore_clip_window(const ClipRect& saved);
// Sets the clip window to the 3D view's rectangle: the whole screen in every view.
void clip_to_view_window();
