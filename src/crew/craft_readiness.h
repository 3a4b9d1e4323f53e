#pragma once

struct DynamicObject;

// Readiness of the capital ship's equipment.
// The quick jump drive of the capital ship can recharge.
bool quick_jump_ready(DynamicObject* object);
// The cloak detector can be used.
bool cloak_detection_ready(DynamicObject* object);
// The readiness percent of capital-ship turret i.
int turret_readiness(int turret);
