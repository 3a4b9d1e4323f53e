#pragma once
#include <cstdint>

// The index in its upgrade list of the upgrade the logistics screen chose to install; a repair of kind
// 3 installs it.
extern std::int16_t chosen_upgrade;
