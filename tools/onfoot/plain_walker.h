#pragma once
#include "flight/tactical_walk.h"

// A walker that does only what the persons' AI relies on, for the simulation and the tests while the
// on-foot code is missing: aiming turns the person upright toward the steer point, the combat step
// walks it ahead at `plain_walk_speed` (a person sent to a post walks to its slot and stands there),
// stopping clears its thrust and its velocity (but for a fall), and the aim trace puts
// the aim point straight ahead. Posture and weapon are the on-foot placeholders'.
constexpr float plain_walk_speed = 2.0f;
WalkServices plain_walk_services();
