#pragma once

struct DynamicObject;

// The movement step of a person over dt ms.
void move_person(DynamicObject* object, int dt);
