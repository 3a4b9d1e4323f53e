#pragma once

struct DynamicObject;

// The tactical step of a craft: flies what the last re-think chose.
void tactical_flight(DynamicObject* object, int dt);
