#pragma once
#include <string>
#include <vector>

#include <cstdint>

class TerrainEngine;

// 64-bit FNV-1a hashes of the cells' heights, textures and tiles and of the colour map.
struct TerrainHashes {
    std::uint64_t cells, colour;
};
TerrainHashes terrain_hashes(const TerrainEngine& engine);

// `terrain load PLANET [options]` on a started engine: seeds the game's random numbers, sets the window
// radius, loads the planet and applies the viewer steps and craters, printing the planet, viewer,
// window and hashes after each; then the asked heights and patches, and the pictures. The exit status.
int terrain_load_run(TerrainEngine& engine, const std::string& planet, const std::vector<std::string>& options);
