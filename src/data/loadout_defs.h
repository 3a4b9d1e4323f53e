#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// "LOADOUTS.INI": the starting loadouts, ten item kinds each (one per fighter stores slot). The list
// is read again every time the definitions are loaded.

using LoadoutRecord = std::array<int, 10>;

// 0, or 1 with its error-log line ("unable to access LOADOUTS.INI", "File LOADOUTS.INI authenticity
// verification failed").
int loadouts_load();
int loadouts_load_bytes(std::span<const std::uint8_t> file);
// Appends one record per line of comma-separated numbers; ';' lines and empty lines add nothing.
void loadouts_parse(std::string_view body);
void loadouts_free();

int loadout_count();
// Loadout m, or null when m is not below the count.
const LoadoutRecord* loadout_table_entry(int m);
