#pragma once

struct DynamicObject;

// A ship or boat by its kind (17, 32, 33), or a carrier that cannot fly.
bool object_is_naval(const DynamicObject* object);
