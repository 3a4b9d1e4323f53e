#pragma once

struct DynamicObject;

// The terrain avoidance of aircraft over ms milliseconds.
void follow_terrain(DynamicObject* object, int ms);
