/*
 * Holds the single engine object and runs its start and stop. Init settles the resource set first,
 * because the loads after it may read through terrain_read_file, then loads definitions before
 * making meshes, vegetation and surfaces. Shutdown starts with the planet and clears the
 * definition tables towards the end. The coast table shows the file path: terrain_read_required
 * ends the game on a miss, and otherwise hands back the bytes.
 */
#include "terrain/terrain_engine.h"

#include "core/debug_log.h"
#include "core/resource_set.h"
#include "data/load_failure.h"
#include "gfx/gfx_device.h"
#include "terrain/cloud_layer.h"
#include "terrain/gas_giant.h"
#include "terrain/map_detail.h"
#include "terrain/vertex_programs.h"
#include "terrain/water_surface.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {
TerrainEngine engine_instance;
} // namespace

TerrainEngine* terrain_engine = nullptr;
// An alias of the engine's field, not a copy: a write through either name shows in both.
// engine_instance must stay defined above it.
PlanetDef*& current_planet = engine_instance.current_planet;
std::int32_t& planet_size = engine_instance.planet_size;
TerrainFileReader terrain_file_reader;

TerrainEngine& terrain_engine_object()
{
    return engine_instance;
}

bool terrain_read_file(const TerrainEngine& engine, const char* name, std::string& bytes)
{
    bytes.clear();
    // An installed reader is the only source: when it answers false, the resource set is not
    // tried.
    if (terrain_file_reader) return terrain_file_reader(name, bytes);
    if (ResourceEntry* entry = resource_find(engine.terrain_resource_set, name)) {
        if (const std::uint8_t* data = resource_load(engine.terrain_resource_set, entry)) {
            // The explicit size keeps zero bytes inside binary files, which a plain C string copy
            // would cut at.
            bytes.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(entry->size));
            return true;
        }
    }
    return false;
}

std::string terrain_read_required(const TerrainEngine& engine, const char* name)
{
    std::string bytes;
    // Without its definition files the engine cannot describe any planet: the game ends in order.
    if (!terrain_read_file(engine, name, bytes)) data_load_fatal(std::string("Cannot find file ") + name, 1);
    return bytes;
}

void TerrainEngine::Init()
{
    // A set chosen before Init is kept, since only 0 is replaced.
    if (!terrain_resource_set) terrain_resource_set = resource_handles[2];
    // The terrain textures are loaded from the device's second source (load flag 0x20): it must be the
    // engine's own set.
    assert(!gfx_device || !gfx_device->texture_set_second || gfx_device->texture_set_second == terrain_resource_set);
    LoadObjectDefs();
    LoadSceneDefs();
    LoadDefinitions();
    LoadCraterPatches();
    CreatePatchList();
    LoadCoastHeights();
    CreateTerrainBuffers();
    InitGrass();
    InitTrees();
    InitFlocks();
    ProbeShaderVersions(0.0f, 0.0f);
    water_surface.Create();
    cloud_surface.Create();
    gas_giant.LoadMap(*this);
}

void TerrainEngine::Shutdown()
{
    ReleasePlanet();
    FreePatchList();
    ReleaseTerrainBuffers();
    map_detail.ReleaseMesh();
    water_surface.Release();
    cloud_surface.Release();
    FreePlanetResources();
    ReleaseGrass();
    FreeTrees();
    flock_kinds.Free();
    FreePlanetDefs();
    FreePlanetTypes();
    // No planet is current any more: its type and extent went with the definitions.
    current_planet_type = nullptr;
    current_planet_index = -1;
    planet_extent = 0;
    weather_keyframes.clear();
    decal_systems.clear();
    crater_systems.clear();
    site_texture_count = 0;
    // The slots themselves stay in the table; only their names are emptied.
    for (TextureSlot& slot : texture_slots) slot.name[0] = '\0';
    FreeObjectDefs();
    tree_kinds.Clear();
    FreeSceneDefs();
}

void TerrainEngine::LoadCoastHeights()
{
    const std::string bytes = terrain_read_required(*this, "coastheight.ref");
    constexpr std::size_t table_size = 65536;
    if (bytes.size() != table_size)
        debug_printf("coastheight.ref holds %zu bytes, not %zu\n", bytes.size(), table_size);
    // Zero filling first keeps the table at full size whatever the file holds. A file of 65280
    // bytes fills rows 0 to 254 and leaves row 255 at 0; bytes past 65536 are dropped.
    coast_height_table.assign(table_size, 0);
    std::memcpy(coast_height_table.data(), bytes.data(), std::min(bytes.size(), table_size));
}
