#pragma once

struct DynamicObject;

// The 16-bit id by which scripts know an object.
int object_id(const DynamicObject* object);
