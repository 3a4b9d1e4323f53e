#pragma once
// Temporary: the shape of the planet descriptions that the terrain engine will load (planets, their
// terrain regions, mission zones and scene placements, and the scene definitions), as far as the game
// side reads them before the engine exists. `current_planet` stays null until a test or a run puts one.

struct PteObjectDef {
    char name[32] = {}; // its first field: the object's name, which names its instance list
};

struct SceneObjectPlacement {
    PteObjectDef* definition = nullptr;
    SceneObjectPlacement* next = nullptr;
};

struct SceneDef {
    char name[32] = {};
    // Relative to the placement: minimum z, minimum x, maximum z, maximum x (engine axes).
    double extents[4] = {-400.0, -400.0, 400.0, 400.0};
    SceneObjectPlacement* objects = nullptr;
    SceneDef* next = nullptr;

    int StartPointCount() const;
    SceneObjectPlacement* StartPointAt(int i) const; // null past the end
};

struct TerrainRegion {
    char name[32] = {};
    int index = 0;
    TerrainRegion* next = nullptr;
};

struct MzoneScene {
    int index = 0;
    double x = 0.0, z = 0.0; // engine coordinates
    SceneDef* scene = nullptr;
    MzoneScene* next = nullptr;
};

struct Mzone {
    int index = 0;
    char name[32] = {};
    TerrainRegion* region = nullptr;
    MzoneScene* first_scene = nullptr;
    Mzone* next = nullptr;

    int SceneCount() const;
    MzoneScene* SceneAt(int i) const; // null past the end
};

struct PlanetDef {
    char name[16] = {};
    int size = 0; // in zones of 256 cells
    Mzone* first_mzone = nullptr;
    TerrainRegion* first_region = nullptr;
};

// The planet the terrain engine runs, null in space.
extern PlanetDef* current_planet;
