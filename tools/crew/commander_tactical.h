#pragma once
#include <string>
#include <vector>

// commander-script's commands on the Tactical computer: the assignment rules, the picker's list and the
// crew page's rows, and their usage lines.
extern const char commander_tactical_usage[];
// Runs one command line split into words; `handled` is false for a command that is not one of these.
bool commander_tactical_command(const std::vector<std::string>& words, std::string& error, bool& handled);
