#pragma once
#include <cstdint>

// Temporary: the terrain engine's answers that the game reads before their areas are built.
#include "terrain/terrain_engine.h"

struct Region;
// The day length in game minutes of the planet whose surface the region is; 0 while the region carries
// no planet data.
int planet_day_length(const Region* region);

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

// The terrain's texture helpers until the drawing kit exists: loading from the terrain resource set
// (format 0 = the device default; -1 without a device or file), release, the average colour of a
// rectangle (0x00RRGGBB) and the colour map written into its texture scrolled by the window's origin.
int TerrainLoadTexture(const char* name, int format, int flags);
int TerrainLoadAlphaTexture(const char* name, int flags);
int TerrainReleaseTexture(int id);
std::uint32_t TextureAverageColour(int id, int x, int y, int width, int height);
void TextureWritePixelsWrapped(int id, const std::uint32_t* pixels);
