#pragma once

struct DynamicObject;
struct ShipRecord;

// Readiness of the capital ship's equipment.
// The quick jump drive of the capital ship can recharge.
bool quick_jump_ready(DynamicObject* object);
// The cloak detector can be used.
bool cloak_detection_ready(DynamicObject* object);
// The readiness percent of capital-ship turret i.
int turret_readiness(int turret);
// The craft is alive, not disabled, and its fire-control system works.
bool fire_control_ok(DynamicObject* craft);
// A naval other craft whose selected weapon mount can be used.
bool naval_oc_has_mount(ShipRecord* craft);
