#pragma once
#include <string>
#include <vector>

// commander-script's commands on the commander's personal gear, and their lines of the usage text.
extern const char commander_gear_usage[];
// Runs one command line split into words; `handled` is false for a command that is not one of these.
bool commander_gear_command(const std::vector<std::string>& words, std::string& error, bool& handled);
