#pragma once
#include <string>
#include <vector>

// commander-script's commands on the Navitron's picks and labels and the Commlink's bulletins and log;
// and their usage lines.
extern const char commander_navcomm_usage[];
// Runs one command line split into words; `handled` is false for a command that is not one of these.
bool commander_navcomm_command(const std::vector<std::string>& words, std::string& error, bool& handled);
