#pragma once
#include <string>
#include <vector>

// commander-script's commands on the Tactical loadout page: the ordnance lists with their loading and
// unloading, the replacement check of a craft's function and the replacement itself, and their usage lines.
extern const char commander_loadout_usage[];
// Runs one command line split into words; `handled` is false for a command that is not one of these.
bool commander_loadout_command(const std::vector<std::string>& words, std::string& error, bool& handled);
