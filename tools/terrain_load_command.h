#pragma once
#include <string>
#include <vector>

class TerrainEngine;

// `terrain load PLANET [options]` on a started engine: seeds the game's random numbers, sets the window
// radius, loads the planet and applies the viewer steps and craters, printing the planet, viewer,
// window and hashes after each; then the asked heights and patches, and the pictures. The exit status.
int terrain_load_run(TerrainEngine& engine, const std::string& planet, const std::vector<std::string>& options);
