#pragma once
#include <cstdint>

#include "core/vector3d.h"

// The steering of a craft toward the steer point of its tactical step: small eased turns about its three
// axes and the navigation modes that carry a flying craft through the alignment manoeuvres when the point
// lies far off its nose. A craft in a fixed orbit is carried round its centre instead.

struct DynamicObject;
struct Transform;

extern const Vector3d world_up;     // (0, 0, 1)
extern const Vector3d world_y_axis; // (0, 1, 0)

// Turns the object toward steer_point over dt seconds and switches its navigation mode.
void steer_craft(DynamicObject* object, float dt);

// The eased turn about one axis: a quarter of the way from *turn toward the demanded turn, which is the
// angle (in 1/2048 of a half turn, turned the other way for a negative sign) times dt over the divisor,
// limited by the turn performance the engines and a tow leave (and by cap when that is smaller; cap 0 is
// no cap). Stores and returns the new turn in binary units.
float smooth_turn_rate(DynamicObject* object, int angle, int sign, float* turn, float performance, float dt,
                       float cap, int divisor);

// The binary angle of an eased turn: truncated toward zero, saturating.
std::uint32_t eased_turn_angle(float turn);
