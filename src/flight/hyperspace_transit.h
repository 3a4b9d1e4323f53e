#pragma once

struct DynamicObject;

// The movement of an object through the hyperspace anomaly it travels in.
void hyperspace_transit(DynamicObject* object, int frame_ms);
