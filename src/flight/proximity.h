#pragma once

// The approach reports and automatic transitions of the player's craft near the features of its region.

// ms before the next report may be given; the frame loop counts it down.
extern int proximity_report_ms;
// The pull of a wormhole on the player's flight controls this frame (0 when none).
extern int wormhole_pull;

// Once a frame for the player's craft: reports, wormhole pull, black-hole damage, planetfall, gate
// jumps, the map edge, and on a planet the climb back to space.
void AnnounceProximity();
// The frame loop's countdown of the report timer, kept at 0 or above.
void proximity_timer_step(int ms);
