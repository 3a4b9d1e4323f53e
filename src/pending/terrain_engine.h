#pragma once
#include <cstdint>

// Temporary: the shape of the terrain engine that the window procedure and the scene drawing use.

class TerrainEngine {
  public:
    void Shutdown();
    // The planet's time of day in game minutes.
    void SetDayClock(int clock);
    int GetDayClock();
    // Turns a planet (its name in lower case) into its destroyed form.
    void DestroyPlanet(const char* planet);
    // Loads the planet of a planet-surface region (its name in lower case) for the start there; false
    // when there is no description of it.
    bool LoadPlanet(const char* name, int type);
};

struct Region;
// The day length in game minutes of the planet whose surface the region is; 0 while the region carries
// no planet data.
int planet_day_length(const Region* region);

// Zones along each side of the current planet, set by the planet loading; 0 while none is loaded.
extern std::int32_t planet_size;

// Null while no planet engine exists.
extern TerrainEngine* terrain_engine;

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
