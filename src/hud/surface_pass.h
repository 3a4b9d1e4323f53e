#pragma once
#include <cstdint>

struct Matrix;
struct Region;
struct Transform;

// The scene of a planet-surface region: the terrain engine's layers in their order and device states
// around the region's objects, the trails and the weather. The world pass calls it instead of the space
// scene.
void draw_planet_surface(Region* region, Transform camera);

// The view matrix of a camera transform in render axes: the rotation transposed with its axes taken in
// the order y, z, x, and the camera's offset as translation.
void view_matrix_render_axes(Matrix& out, const Transform& camera);

// Sees each step of the surface pass by name, with its argument (SURFACE_PASS_NO_ARGUMENT for a step
// that takes none): "pte_update_view" (its answer), "RefreshTerrain", "DrawSkyDome", "DrawBackdrop",
// "draw_region_objects", "DrawFullScreenGlow", "SetCommonStates", "DrawWater", "DrawTerrain",
// "DrawDetail", "DrawClouds", "DrawGasGiant", "DrawTrees", "DrawFlocks", "DrawGrass", "draw_trails",
// "draw_weather", "DrawQueuedQuads". Null by default; tools and tests log the pass through it.
constexpr int SURFACE_PASS_NO_ARGUMENT = -1;
using SurfacePassObserver = void (*)(const char* step, int argument);
extern SurfacePassObserver surface_pass_observer;
