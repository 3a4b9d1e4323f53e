#pragma once
#include <string>
#include <vector>

// commander-script's commands on the ship's computers: the craft selection, a craft's labels and state,
// the bays, the friendly-base rule, the Logistix tabs and the power page's rules, and their usage lines.
extern const char commander_logistix_usage[];
// Runs one command line split into words; `handled` is false for a command that is not one of these.
bool commander_logistix_command(const std::vector<std::string>& words, std::string& error, bool& handled);
