#pragma once
#include <cstdint>
#include <vector>

// The definition loaders' access to the main resource set: a whole file copied out of the shared load
// buffer (the next load would overwrite it).

// Reads a file of the main resource set into `out`. False when the set has no such file or it cannot
// be read.
bool main_resource_read(const char* name, std::vector<std::uint8_t>& out);

// Opens the main resource set of the game directory for the tools, as the start-up does. False when
// it will not open.
bool main_resource_open();
