#pragma once
#include <string>
#include <vector>

// commander-script's commands on the Tactical loadout's people, cargo and drone functions, on the
// computers' craft selection, and their usage lines.
extern const char commander_loadout_cargo_usage[];
// Runs one command line split into words; `handled` is false for a command that is not one of these.
bool commander_loadout_cargo_command(const std::vector<std::string>& words, std::string& error, bool& handled);
