/*
 * Searches a plain list from the front, so of several entries with the same key the one added last
 * is found; removal drops only the entry and leaves the mesh itself alone.
 */
#include "models/mesh_cache.h"

#include <algorithm>
#include <strings.h>

std::vector<MeshCacheEntry> mesh_cache;

Mesh* mesh_cache_find(const std::string& key)
{
    for (const MeshCacheEntry& e : mesh_cache)
        if (strcasecmp(e.key.c_str(), key.c_str()) == 0) return e.mesh;
    return nullptr;
}

void mesh_cache_insert(const std::string& key, Mesh* mesh)
{
    mesh_cache.insert(mesh_cache.begin(), MeshCacheEntry{key, mesh});
}

void mesh_cache_remove(const Mesh* mesh)
{
    auto it = std::find_if(mesh_cache.begin(), mesh_cache.end(), [&](const MeshCacheEntry& e) { return e.mesh == mesh; });
    if (it != mesh_cache.end()) mesh_cache.erase(it);
}
