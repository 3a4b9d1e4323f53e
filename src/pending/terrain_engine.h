#pragma once
#include <cstdint>

// Temporary: the terrain engine's answers that the game reads before their areas are built.
#include "terrain/terrain_engine.h"

#include "terrain/day_clock.h"

// The scene placement under a point of a planet region, or null; whether a point lies within a
// placement's scene extents.
struct MzoneScene;
MzoneScene* scene_at_position(double x, double y, double z, Region* region);
bool scene_contains_position(const MzoneScene* scene, double x, double y, double z, Region* region);

// Whether the terrain engine runs a planet, and whether its current planet is gaseous (the planet
// type's flag). No engine runs yet: both answer the stand-in, which only tests and `orvax-tool sim`
// (`terrain ... gaseous`) set.
struct TerrainEngineStandIn {
    bool running = false;
    bool gaseous = false;
};
extern TerrainEngineStandIn terrain_engine_stand_in;
bool terrain_engine_running();
bool terrain_planet_gaseous();
