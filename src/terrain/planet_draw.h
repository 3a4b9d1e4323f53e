#pragma once
#include <cstdint>

// Planets of a space region drawn from space: the sphere of the chosen level of detail, tile by tile
// with the planet's picture, the rim glow and the rings. The world pass calls both operations each
// frame.

struct Matrix;
struct Region;
struct RegionContent;
struct Transform;
struct WorldObject;

// The level last used to draw the planet at which the player's ship is.
extern int player_planet_lod;

// The planet's turn at the game clock: minute M with L milliseconds left, period P minutes (a full
// turn is 2^32); a period of 0 does not turn.
std::uint32_t planet_rotation_angle(int minutes, int ms_left, std::uint32_t period);
// The planet's world matrix: scaled to its radius, turned by the angle, placed relative to the render
// origin.
void planet_world_matrix(Matrix& out, const WorldObject& object, std::uint32_t angle);
// The nearest view depth of the planet's rings (at least 100; 10000000000 when none is nearer), or -1
// when the object has no region feature. Also loads its picture when `check_textures` asks.
float planet_setup_transform(WorldObject* object, int check_textures, const Transform& camera);
// The planet at a level of detail 0..7; `textured` 0 draws the plain grey sphere.
void draw_planet(WorldObject* object, int level, int textured);
// The setting "ExtPlanetCloudMap": the cloud-map program in place of the planet program.
bool config_ext_planet_cloud_map();
