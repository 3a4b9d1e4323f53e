#pragma once
#include <string>
#include <vector>

// commander-script's commands on the ship in game time: the minute step, hits on the capital ship's
// systems, decontamination and the officers' rounds; and their lines of the usage text.
extern const char commander_ship_usage[];
// Runs one command line split into words; `handled` is false for a command that is not one of these.
bool commander_ship_command(const std::vector<std::string>& words, std::string& error, bool& handled);
