#pragma once
#include <string>

// `orvax-tool scenario --player destination:REGION` and `--player cancel-destination`: the capital
// ship's destination region set or cancelled, printed as OP -> RESULT with the fields that changed.

// Whether the word is one of these commands (a destination with a region name after the colon).
bool scenario_route_op(const std::string& word);
// Runs the command; false (with a message) when the region is unknown or there is no player craft.
bool scenario_route_perform(const std::string& word);
