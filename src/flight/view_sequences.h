#pragma once

struct Vector3d;
struct ShipRecord;

// The view sequences that fly the controlled craft.

// The controlled craft enters orbit of the planet at that position and descends.
void begin_planetfall(const Vector3d& planet);
// The launch sequence of the controlled craft: the view (2 or 3) and the sequence's time.
void begin_launch_view_sequence(int view, int ms);
struct DynamicObject;
// A craft of fleet slots 0..16 has entered its orbit: a fixed orbit when one was ordered, else it flies
// on; the controlled craft hears which.
void orbit_reached(DynamicObject* object);
