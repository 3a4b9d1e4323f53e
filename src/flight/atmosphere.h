#pragma once

struct DynamicObject;

// The harm of a gaseous planet's atmosphere to large objects, and the fire and smoke of badly damaged
// objects. Both are paced by the wall clock (`time_ms`), not by the frame time.
void gaseous_atmosphere_check(DynamicObject* object);
void burning_effects(DynamicObject* object);
// Not active, or the measure that keeps it going (by its definition's condition mask) is used up.
bool object_is_burnt_out(const DynamicObject* object);
// A random particle texture name, in one shared buffer that the next call overwrites.
const char* fire_texture_name();
const char* smoke_texture_name();
const char* smoke_texture_name_a();
