#pragma once

#include "core/start_switches.h"

struct DynamicObject;

// "-a": the player's craft under manual control also avoids the terrain.
inline std::uint8_t& player_terrain_avoidance = debug_flag_a;

// The terrain avoidance of aircraft over ms milliseconds.
void follow_terrain(DynamicObject* object, int ms);
// Rolls the object back toward level, eased over ms, while its nose is within about 64 degrees of the
// horizon.
void level_roll(DynamicObject* object, int ms);
