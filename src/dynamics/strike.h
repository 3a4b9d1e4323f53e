#pragma once
#include <cstdint>

struct Region;
struct DynamicObject;

// The orbit-to-surface strike: a weapon launched from orbit with the mission ENTER ATMOSPHERE moves
// into the planet-surface region when it reaches the planet's entry point, falls onto its impact point
// (goal_position) and destroys everything within its blast radius; the planet-destroying type destroys
// the planet and everything in the region. A camera of its own follows the fall.

// The strike camera is the external view's spectator sub-mode (hud/view_state.h, hud/camera.h): the
// region it looks into is the spectator region, its focus point the spectator point, its distance the
// chase distance and its pitch and yaw the chase angles. Its own values: its state (0 off, 1 descent,
// 2 near the ground, 3 impact; the view code sets a negative value when the strike view is left), the
// distance it widens to, and the ground height under the weapon.
extern std::int32_t strike_camera_state;
extern float strike_camera_max_distance; // 10000.0 at start
extern float strike_camera_ground_height;
// Set for a strike by the planet-destroying weapon; read by the view code.
extern std::uint8_t planet_strike_view;

// A weapon entering the atmosphere (mission 16) that has come within reach of the planet's entry moves
// into the planet-surface region above its impact point, takes mission 17 and starts the strike camera.
void strike_entry_check(DynamicObject* missile);
// The descent of an orbit-to-surface weapon (mission 17) for frame_ms: sets work_goal_point, and at the
// ground strikes once and vanishes the weapon.
void ots_strike_descent(DynamicObject* missile, int frame_ms);

// One frame of the strike camera, after the collision pass of the region it looks into.
void strike_camera_step(int frame_ms);

// The view and key code call this when the player leaves the strike view (another view key, or a frame
// in another view): a running strike camera takes the negative state, so it stops, the weapon falls
// at its top speed, and kills leave their debris, smoke and fires again.
void strike_view_left();
