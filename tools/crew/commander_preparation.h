#pragma once
#include <string>
#include <vector>

// commander-script's command on the crew's preparation for play, and its usage lines.
extern const char commander_preparation_usage[];
// Runs one command line split into words; `handled` is false for a command that is not this one.
bool commander_preparation_command(const std::vector<std::string>& words, std::string& error, bool& handled);
