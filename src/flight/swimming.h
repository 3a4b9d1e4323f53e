#pragma once
#include <cstdint>

// The nose-down turn (binary angle, 0 or negative) of a swimmer whose nose points up (forward_z, the z
// of its forward axis) at `height` (below 0: under the surface) over ms: stronger the nearer the surface,
// none below a height of -10, and never past level in one frame.
std::int32_t swimmer_pitch(double forward_z, double height, int ms);
