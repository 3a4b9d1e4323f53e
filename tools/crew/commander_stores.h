#pragma once
#include <string>
#include <vector>

// commander-script's commands on the ship's stores, power and equipment readiness, and their lines of
// the usage text.
extern const char commander_stores_usage[];
// Runs one command line split into words; `handled` is false for a command that is not one of these.
bool commander_stores_command(const std::vector<std::string>& words, std::string& error, bool& handled);
// Every power slot of the class at its new-game allotment: the maximum, the solar reactor and the
// engine half of it, the cloning module none.
void commander_new_game_power();
// The commander record takes the ship class of a model: its systems whole, every craft in its bay, the
// rooms rebuilt with their systems, the new game's power and empty stores.
void commander_fit_class(const char* model);
