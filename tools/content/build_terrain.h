#pragma once
#include <filesystem>

// Writes the terrain engine's generated files of the demo into the folder of its resource set:
// "coastheight.ref" (65536 zero bytes). False, with a message, when it cannot.
bool build_terrain_files(const std::filesystem::path& set_folder);
