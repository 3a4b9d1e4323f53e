#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

// The demo planets' generated files, by name, made from a seed: the height map "tarsis1.pte" (hills and
// valleys, about a third below the climates' water level), the global map "tarsisg.ghm", each ground
// texture's 256 x 256 atlas of 4 x 4 tiles with its "_ht.raw" and "_fm.raw" tables, the shared textures
// (rocks, mud, water, masks, detail, "tmap.tga", sites, decals) and the crater patch "crater1.pcr".
std::map<std::string, std::string> demo_planet_files(std::uint32_t seed = 1);

// Writes demo_planet_files() into the folder of the terrain resource set. False, with a message, when it
// cannot.
bool build_planet_files(const std::filesystem::path& set_folder);
