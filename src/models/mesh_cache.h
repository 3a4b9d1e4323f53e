#pragma once
#include <string>
#include <vector>

class Mesh;

// The meshes of loaded models, shared by key: the model's name, the path of mesh names from the root to
// the node, the position and face counts and the graphics device's serial. The cache holds no
// reference; a mesh leaves it when it is deleted.
struct MeshCacheEntry {
    std::string key;
    Mesh* mesh = nullptr;
};

// Newest first.
extern std::vector<MeshCacheEntry> mesh_cache;

// The first mesh whose key equals `key` without regard to case; null when none.
Mesh* mesh_cache_find(const std::string& key);
// Puts the entry in front.
void mesh_cache_insert(const std::string& key, Mesh* mesh);
// Removes the first entry of the mesh, when there is one.
void mesh_cache_remove(const Mesh* mesh);
