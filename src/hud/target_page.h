#pragma once

struct Transform;
struct Vector3d;
struct WorldObject;

// Pages 1 and 2 of the display panel: the object the player has selected (or that the player's missile
// flies at, or that the tactical screen follows), its identification progress while it is scanned, then
// its target view in the data form (0) or the stores form (1).
void draw_target_panel(int x0, int x1, int y0, int y1, int form);

// The placement of `object` in the view of a viewer at `viewer` looking straight at it from twice its
// radius (a solid region feature from 400000, which sets `far`): false when the viewer stands on the
// object's point. While the player's missile flies the view is the missile's own.
bool target_page_camera(WorldObject* object, const Vector3d& viewer, Transform& camera, bool& far);
