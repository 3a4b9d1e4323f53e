#pragma once
#include <filesystem>

// Makes the demo textures described by content/textures.txt (procedural recipes: checker, gradient,
// bars with transparent gaps, a mouse cursor, the models' plating, metal, mottling, cloth and pad) and
// writes each as a TGA or DDS file into its folder of the staged game tree `tree`. False, with the reason
// on standard error, when a line is wrong or a file cannot be written.
bool build_textures(const std::filesystem::path& content, const std::filesystem::path& tree);
