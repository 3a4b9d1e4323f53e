#pragma once

struct Transform;

// The designations of the player's weapons: each ties a weapon to a target and moves from scanning (a
// reticle wanders over the view) to tracking (the reticle sits on the target) to locked (the target is
// inside the weapon's range band). The radar panel runs the lock step each frame; the HUD draws the
// range ring and the reticles.

// Locks made (a designation going from tracking to locked) since the start, for the world dump.
extern int designation_locks;

// The per-frame lock step of every designation; nothing unless a weapon is designated.
void update_target_locks(const Transform& camera);
// The range ring of the main designation and the reticles of all designations, around (cx, cy); the ring
// radius is in design units.
void draw_lock_reticles(int cx, int cy, int ring_radius);
// One triangular arrow pointing inward at the ring of radius r (pixels) at the angle of `value` (a full
// turn from the top is 110000 range units): filled, or an outline.
void draw_range_arrow(int cx, int cy, int r, int value, int colour, bool filled);
