#pragma once

struct DynamicObject;

// The ground under a non-person object in a planet-surface region: touch-down, splash-down, gravity,
// lift-off and lying flat.
void ground_contact(DynamicObject* object, int frame_ms);
