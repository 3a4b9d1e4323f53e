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

// Loads language n - 1 for n in 1..10 (as a 16-bit value); other values do nothing.
void language_select(int n);

// The file names of the five resource sets for language_index, in the order init opens them. An index
// outside 0..4 is first set to 0 (and language 1 selected).
void resource_set_names(const char* names[5]);
