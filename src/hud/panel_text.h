#pragma once
#include <string>

// Text helpers of the HUD panels.

// A region's name as the HUD shows it: the whole name less one final 'z' or 'Z'; "" for no name.
std::string region_display_name(const char* name);
// The name (when given) directly followed by value / 1000, with two decimals below 10000 and one from
// 10000 on; a negative value counts as 0. Callers end the name with their own separator.
std::string format_named_value(const char* name, double value);
