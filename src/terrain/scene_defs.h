#pragma once
#include <cstdint>
#include <memory>
#include <vector>

// The surface object kinds of "pteObjects.ini", the scene layouts of "pteScene.ini" and the scene
// list: the scene objects near a point, from which the game side makes its surface objects.

struct TerrainRegion;

// One [object] block: a kind of surface object; with ".3D" appended its name names the game's model
// and object definition.
struct PteObjectDef {
    char name[32] = {};
    std::int32_t id = 1;
    std::uint8_t type = 0;
    std::uint8_t klass = 0; // "class"
    std::int32_t size = 0;
    float extents[4] = {-40.0f, -40.0f, 40.0f, 40.0f}; // x min, z min, x max, z max
    PteObjectDef* next = nullptr;
};

// A "texture" line of a scene: a texture patch at a cell offset from each object's cell.
struct ScenePatch {
    std::int8_t dx = 0, dz = 0;
    std::int32_t texture = 0;
    std::uint8_t flatten = 0;
};

// An "object" line of a scene.
struct SceneObjectPlacement {
    float x = 0.0f, y = 0.0f, z = 0.0f; // offset from the scene's origin; y is the height above the ground
    float angle_y = 0.0f, angle_z = 0.0f, angle_x = 0.0f; // degrees
    std::int32_t texture = 0;
    std::int32_t flatten = 0;
    std::int32_t index = 0;
    std::int32_t list_slot = 0; // the object's scene-list entry after the last scan
    PteObjectDef* definition = nullptr;
    SceneObjectPlacement* next = nullptr;
};

inline constexpr int scene_patch_limit = 32;

// One [scene] block.
struct SceneDef {
    std::int32_t id = 0;
    std::uint8_t not_base = 1; // 0 when the name contains "base_"
    std::int32_t use_count = 0;
    std::int32_t flags = 0; // 1: objects may stand below sea level and the ground stays as it is
    char name[32] = {};
    char display_name[32] = {};
    float start[6] = {}; // values 4..6: angles added to every object's
    // Relative to the placement: z min, x min, z max, x max (terrain axes).
    double extents[4] = {-400.0, -400.0, 400.0, 400.0};
    ScenePatch patches[scene_patch_limit];
    std::int32_t patch_count = 0;
    SceneObjectPlacement* objects = nullptr;
    SceneObjectPlacement* last_object = nullptr;
    SceneDef* next = nullptr;
    // The placements above when the definition file made them.
    std::vector<std::unique_ptr<SceneObjectPlacement>> object_storage;

    int StartPointCount() const;
    SceneObjectPlacement* StartPointAt(int i) const; // null past the end
};

// One entry of the scene list.
struct SceneListEntry {
    PteObjectDef* definition = nullptr;
    double x = 0.0, height = 0.0, z = 0.0; // terrain coordinates
    float angle_y = 0.0f, angle_z = 0.0f, angle_x = 0.0f;
    std::int32_t id = 0; // planet x 2^21 + zone x 2^14 + placement x 2^7 + object
    std::uint8_t spare = 0;
    TerrainRegion* region = nullptr;
};

inline constexpr int scene_list_capacity = 256;
