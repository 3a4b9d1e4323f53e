#pragma once

struct Transform;
struct Vector3d;

// The rotation whose first column is the unit direction, the second the unit of (0, 0, 1) x the first
// and the third the first x the second; a direction within 0.99 of straight up or down gets fixed axes.
void matrix_from_direction(Transform& rotation, const Vector3d& direction);
