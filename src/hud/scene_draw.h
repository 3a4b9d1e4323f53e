#pragma once
#include <cstdint>

#include "core/matrix.h"

// The frame of the flying and walking game: the camera for the view mode, the 3D viewport, the clear,
// the sky and backdrop, the world pass, the particle effects and the hyperspace tunnel, the full-screen
// glow, the cockpit layer and the menus, and on request the statistics lines. The frame's render step
// calls draw_all once per frame unless the tactical screen draws its own.

// Vertical field of view of the 3D viewport in degrees; 60 at the start of every frame.
extern float view_fov;
// The statistics lines are shown (a key command toggles them).
extern std::uint8_t show_statistics;
// The 3D viewport's projection, copied every frame for the screen projection helpers.
extern Matrix projection_matrix;
inline Matrix& view_projection = projection_matrix;

// Frames per second over periods of a little more than half a second, measured while the statistics
// lines are shown.
struct FrameStatistics {
    bool started = false;       // the first statistics frame has set start_ms
    std::uint32_t start_ms = 0; // the millisecond clock at the start of the period
    int frames = 0;             // frames counted in the period
    float fps = 0.0f;           // of the last complete period; 0 before the first
};
extern FrameStatistics frame_statistics;

class GfxDevice;
// The live particle effects seen from the camera (animated, moved with their parents, updated, built and
// drawn), and with `hyperspace_tunnel` the tunnel after them.
void draw_effect_list(GfxDevice& device, bool hyperspace_tunnel);

// Draws one frame. Without a region to draw the game ends: "NULL region in draw_all()", exit status 1.
void draw_all();
