#pragma once
#include "core/frame_state.h"

struct DynamicObject;

// The phases of the sea swell: the first advances by frame_ms, the second a sixteenth faster.
inline int& wave_clock_a = phase_clock_a;
inline int& wave_clock_b = phase_clock_fast;

// The movement of a non-person object in water: floating, listing, sinking and the seabed.
void float_and_sink(DynamicObject* object, int frame_ms);
// The water level of the object against its floating line (above 0: it rides above the line): the hull's
// for a craft, the floating line of a person's posture.
float water_level(DynamicObject* object);
