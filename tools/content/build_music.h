#pragma once
#include <filesystem>

// Writes the demo music into soundfx/music/ of the staged game tree: "main_theme.mp3" of three
// seconds and two tracks of two seconds, the last ending in an ID3v1 block. False, with the reason on
// standard error, when one cannot be written.
bool build_music(const std::filesystem::path& tree);
