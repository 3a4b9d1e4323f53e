#pragma once

struct Vector3d;

// The view sequences that fly the controlled craft.

// The controlled craft enters orbit of the planet at that position and descends.
void begin_planetfall(const Vector3d& planet);
