#pragma once
#include <cstdint>
#include <string>

#include "core/transform.h"
#include "core/vector3d.h"

// The game's side of the terrain engine: the per-frame view step and the questions the game asks about
// the ground, in world coordinates (x and y the ground plane, z up). The terrain axes follow from them:
// terrain x = H + world y, terrain z = H - world x, terrain height = world z, H half the current planet's
// extent. The ground queries themselves are declared in terrain/terrain_height.h.

struct Region;

// H of the current planet, recomputed by every conversion.
extern double pte_half_extent;
// The camera's terrain position at the last placement of the viewer.
extern double pte_last_view[3];
// Planets the view step has loaded since the process began, and the region name it loaded the last one
// for (a region whose name matches no definition is not loaded again every frame).
extern int pte_planet_loads;
extern std::string pte_loaded_for;
// Every load of a region's planet goes through here: the region's name (lower-cased) to the terrain
// engine, counted in pte_planet_loads and remembered in pte_loaded_for. False when no definition has
// the name (the engine then holds its first planet).
bool pte_load_region_planet(const Region* region, int visible);
// Surface objects made by the terrain code since the process began.
extern int pte_objects_created;
// The last lift the view step gave the camera (0 when none).
extern double pte_last_lift;

// Once a frame on a planet surface, before the surface is drawn: loads the region's planet when needed,
// points the engine's viewer at the camera (the eye, or the view origin when the eye stands far off),
// makes the surface objects around it when the viewer changed cell and `create_objects` is set, and
// lifts a camera that went below ground to 0.5 above it unless `no_lift` is set. 1 when a planet is
// current afterwards.
int pte_update_view(Region* region, const Transform& view, bool no_lift, bool create_objects);

// The world point at the origin of the frame the terrain engine draws in: the corner of the viewer's
// cell, at height 0 (the engine's heights are world heights). Drawn relative to this point the ground
// and the region's objects meet; (0, 0, 0) without a planet.
Vector3d pte_draw_origin();

// Three quarters of the current planet's extent; 2^25 without a planet.
float planet_view_extent();
// The viewer's terrain position in kilometres, truncated; 0 without a planet.
std::int32_t viewer_x_km();
std::int32_t viewer_z_km();

// The local time as "HH:MM Local" (the first colon a space while the HUD blink phase is on), "--- : ---
// Local" when it cannot be told, or the no-planet text for a region without a planet.
std::string local_planet_time_text(Region* region, double x, double y);

// The planet map, centred in the screen rectangle and at most 255 pixels across each way, with the
// map mask's alpha; nothing but the end of flat drawing when no planet map is loaded.
void draw_planet_map_window(int left, int top, int right, int bottom);

// The index of the first object definition whose model name equals `name` (any case); the number of
// definitions when none does.
int object_definition_index(const char* name);

// The detail layer's fine grid of 96 x 96 heights around the viewer (spaced 25 units), when the detail
// layer has built one; null otherwise. The ground query reads it first where it covers the point.
extern const float* terrain_fine_heights;
