#pragma once
// Temporary: the shape of the terrain engine that the window procedure shuts down.

class TerrainEngine {
  public:
    void Shutdown();
};

// Null while no planet engine exists.
extern TerrainEngine* terrain_engine;
