#pragma once

struct DynamicObject;

// The tactical step of a person: walks what the last re-think chose.
void tactical_walk(DynamicObject* object, int dt);
