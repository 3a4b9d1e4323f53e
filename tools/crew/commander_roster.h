#pragma once
#include <string>
#include <vector>

// commander-script's commands on the roster's texts, the commander's pay, rank and age, and the repair
// parts and crews, and their lines of the usage text.
extern const char commander_roster_usage[];
// Runs one command line split into words; `handled` is false for a command that is not one of these.
bool commander_roster_command(const std::vector<std::string>& words, std::string& error, bool& handled);
