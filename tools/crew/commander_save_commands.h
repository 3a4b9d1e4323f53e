#pragma once
#include <string>
#include <vector>

// commander-script's commands on the commander save file, and their lines of the usage text.
extern const char commander_save_usage[];
// Runs one command line split into words; `handled` is false for a command that is not one of these.
// `line` is the whole line (save-slot's name is the rest of it).
bool commander_save_command(const std::vector<std::string>& words, const std::string& line, std::string& error,
                            bool& handled);
// Set when a check-save refused its file: the script then ends with status 1.
extern bool commander_save_refused;
