#pragma once
#include "core/vector.h"

#include <cstdint>
#include <memory>

// Planets seen from space: one unit sphere of radius 1000000 in eight levels of detail (0 the finest),
// each with a ring band of 192 points around its equator, drawn in nine materials (the eight texture
// tiles of a 1024 x 512 planet picture, then the ring). The process-wide pieces live from planet_init
// to planet_textures_free; planet_init, planet_textures_free and planet_texture_cache_clear are declared
// in terrain/planets.h.

class Mesh;
struct Bitmap;
struct Region;

inline constexpr int planet_lod_count = 8;
inline constexpr int planet_ring_point_count = 96; // inner points; as many outer ones follow
inline constexpr int planet_ring_material = 8;
inline constexpr float planet_mesh_radius = 1000000.0f;

extern std::unique_ptr<Mesh> planet_meshes[planet_lod_count];
extern const int planet_band_counts[planet_lod_count];
// Sphere points of the mesh built last: 2N^2 + N + 15.
extern int planet_point_count;
// The region whose picture each cache slot holds (newest first); the bitmaps are planet_texture_slots.
extern const Region* planet_texture_keys[4];
extern Bitmap* ring_bitmap;
// The inner (0..95) and outer (96..191) ring points now in the meshes, and their radii in percent.
extern Vector ring_points[2 * planet_ring_point_count];
extern int ring_radii[2];
// The average colour of the newest planet picture, its brightest channel scaled to 255.
extern int planet_colour[3];

// The sphere points and triangles of a level of detail before the ring is added (the table of counts).
int planet_sphere_points(int bands);
// Builds the mesh of one level of detail, with its buffers when a graphics device exists.
std::unique_ptr<Mesh> build_planet_mesh(int level);

// Fills ring_points and ring_radii for these radii.
void set_planet_ring_points(int inner_percent, int outer_percent);
// Ring points at indices first .. first + 191 for these radii: into the mesh's positions while it is
// built, else into its built vertices (uploaded again). Also fills ring_points and ring_radii.
void build_planet_ring_points(Mesh& mesh, int inner_percent, int outer_percent, int first);
// Rewrites ring_points and the ring points of all eight meshes for other radii.
void rebuild_planet_rings(int inner_percent, int outer_percent);

// Loads "NAME.tga" as a 1024 x 512 32-bit picture into cache slot 0 (the oldest slot drops), cut into
// 256-pixel tiles, and measures planet_colour: 1 when loaded, 0 when there is no such picture or it
// has another size.
int load_planet_texture(const char* name);
// The same for a picture already decoded (32 bits a pixel): 1 when it went into slot 0; a picture of
// another size is freed unless a slot holds it.
int planet_texture_accept(Bitmap* picture);
// Loads the region's planet picture (its first surface text, else its second) into slot 0 with the
// region as key: 1. Neither loading is fatal ("Error opening %s/%s").
int check_planet_textures(const Region* region);
