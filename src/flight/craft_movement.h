#pragma once

struct DynamicObject;
struct Vector3d;

// The movement of every object that is not a person: the thrust of the frame becomes velocity, the
// velocity moves own_position, a flying craft's velocity follows its nose, fixed installations are set on
// the ground, and an object resting on another in space stays on it. Ground contact on planets, water and
// hyperspace have their own steps.

// The movement step of frame_ms milliseconds.
void move_craft(DynamicObject* object, int frame_ms);
// out = v / s, component by component; returns out.
Vector3d& vec3_div_scalar(Vector3d& out, const Vector3d& v, float s);
// The object's tower tows it (the link is mutual).
bool is_under_tow(const DynamicObject* object);
