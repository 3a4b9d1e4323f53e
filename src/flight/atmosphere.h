#pragma once

struct DynamicObject;

// The damage and effects of poisonous atmospheres and of burning leaks.
void gaseous_atmosphere_check(DynamicObject* object);
void burning_effects(DynamicObject* object);
