#pragma once
#include <cstdint>

struct Region;

// The orbit-to-surface strike's camera: the region it looks into and its state (0 off, 1 descent,
// 2 near the ground, 3 impact).
extern Region* strike_view_region;
extern std::int32_t strike_camera_state;

// One frame of the strike camera, after the strike-view region's collision pass.
void strike_camera_step(int frame_ms);
