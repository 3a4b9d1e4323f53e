#pragma once

struct DynamicObject;

// Objects resting on other objects.

// Takes the object off whatever it stands on.
void detach_from_surface(DynamicObject* object);
