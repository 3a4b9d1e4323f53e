#pragma once

// Temporary: the terrain engine's headers that areas not yet moved to them read through here.
#include "terrain/day_clock.h"
#include "terrain/mission_zones.h"
#include "terrain/terrain_engine.h"
#include "terrain/terrain_height.h"
