#pragma once

struct DynamicObject;

// Turns a craft toward the steer point over dt seconds.
void steer_craft(DynamicObject* object, float dt);
