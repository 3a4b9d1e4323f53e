#pragma once
#include "core/vector3d.h"

struct Region;
struct Transform;
struct WorldObject;

// The symbols the HUD draws over objects in the 3D view (box, bracket, cross, corner brackets, numbered
// disc or square, boxed name and distance, the CALS read-out) with their labels, the pointer to a target
// off screen and the markers of the vision overlays.

// Marker kinds; a kind with 0x100 added is a box whose labels stand on filled boxes.
enum : int {
    MARKER_BOX = 0,
    MARKER_BRACKET = 1,
    MARKER_CROSS = 2,
    MARKER_CORNERS = 3,
    MARKER_DISC = 4,
    MARKER_SQUARE = 5,
    MARKER_NAME = 6,
    MARKER_CALS = 7,
    MARKER_BOXED_LABELS = 0x100,
};

// The colour of the last marker drawn; the off-screen pointer takes it once and resets it to 0.
extern int last_marker_colour;

// One marker for an object (or none) at a view-space point seen from `viewer`; nothing when the point is
// off screen. `complete` takes the object as fully identified, `ring` allows the abandoned-craft ring,
// kinds 4 and 5 show number + 1.
void draw_contact_marker(WorldObject* object, const Vector3d& viewer, const Vector3d& point, int colour, int kind,
                         int complete = 0, int ring = 0, int number = 0);
// The pointer toward the player's target when it lies outside the rectangle x0..x1, y0..y1.
void draw_target_pointer(int centre_y, const Transform& camera, int x0, int y0, int x1, int y1);
// The markers of the vision overlays for the region.
void draw_tagged_markers(Region* region, const Transform& camera);
// The view-space point of a world point under a camera transform (camera_transform's convention).
Vector3d view_point(const Transform& camera, const Vector3d& world);
