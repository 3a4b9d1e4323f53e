#pragma once
#include <string>
#include <vector>

// commander-script's commands on the location markets and the place names; and their usage lines.
extern const char commander_markets_usage[];
// Runs one command line split into words; `handled` is false for a command that is not one of these.
bool commander_markets_command(const std::vector<std::string>& words, std::string& error, bool& handled);
