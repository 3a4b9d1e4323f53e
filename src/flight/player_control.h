#pragma once

// Which fleet craft the player controls: the capital ship, a carried craft or the commander on foot.

struct ShipRecord;

// Finishes a change of player_object (already stored by the caller): the view group of the new record,
// the camera and the radar selection; the view, palette and planet textures of the old place go.
void take_control_of_object(ShipRecord* previous, int previous_view_mode);
// Gives the player fleet slot n (0..66) when that is possible, launching a craft still aboard the
// capital ship first; otherwise nothing changes.
void switch_to_fleet_slot(int n);
// A point of the tactical-operations screen in palette colour, only inside the 2D clip window.
void plot_clipped_point(int x, int y, int colour);
