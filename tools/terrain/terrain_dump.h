#pragma once
#include <string>

class TerrainEngine;

// The engine's definition tables as `orvax-tool terrain defs` prints them: one line per record, its
// word, its index path and name, then its fields as key=value (reals with two decimals).
std::string terrain_definitions_dump(const TerrainEngine& engine);
// The first `count` entries of the scene list after a scan that gave `count`, as `terrain scan` prints.
std::string terrain_scan_dump(const TerrainEngine& engine, int count);
