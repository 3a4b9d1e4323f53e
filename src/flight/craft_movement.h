#pragma once

struct DynamicObject;

// The movement step of a craft over dt ms.
void move_craft(DynamicObject* object, int dt);
