#pragma once
#include <cstdint>

struct Transform;
struct Vector;

// The wire globe of the HUD: 8 x 16 cells of a sphere of radius 1400 placed 4000 ahead of the viewer,
// turned by an orientation; only the cells turned toward the viewer are drawn, as one batch of world
// lines (additive, no depth test).

constexpr int kSphereGridRows = 9;     // latitudes -85 .. +85 degrees
constexpr int kSphereGridColumns = 17; // longitudes 0 .. 360 degrees, the last repeating the first

// The grid points and the cell normals, built on first use and kept for the process.
const Vector (&sphere_grid_points())[kSphereGridRows][kSphereGridColumns];
const Vector (&sphere_grid_normals())[kSphereGridRows][kSphereGridColumns];

void draw_sphere_grid(const Transform& orientation, std::uint32_t argb);
