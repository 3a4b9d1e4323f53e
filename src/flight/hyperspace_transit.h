#pragma once

struct DynamicObject;

// The movement of an object through the hyperspace anomaly it travels in.
void hyperspace_transit(DynamicObject* object, int frame_ms);
// The eased fraction of the path at that time of the transit: 0.5 at half the duration; 1 (arrived) when
// the duration is not positive.
double hyperspace_path_fraction(int timer_ms, int duration_ms);
