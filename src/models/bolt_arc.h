#pragma once
#include "core/vector.h"

// The helpers of the bolt arc that crawls over a model's hull.

// A draw of the game generator below n: rand() / (32767 / n + 1) for 1 <= n <= 32766, else 0.
int RandomBelow(int n);
// The cubic Hermite point between p0 and p1 with the tangents m0 and m1.
Vector HermitePoint(const Vector& p0, const Vector& m0, const Vector& p1, const Vector& m1, float t);
// The Catmull-Rom point between b and c with unit tangents from a and d.
Vector CatmullRomPoint(const Vector& a, const Vector& b, const Vector& c, const Vector& d, float t);
// Between key points a and b (key k is points[2k]) puts the middle key halfway, pushed sideways by a
// random amount, and recurses on both halves, the left one first.
void DisplaceArcMidpoints(Vector* points, int a, int b);

// The spark stream's shared budget back to its start: empty, refilled from the next root's call.
void stream_budget_reset();
