#pragma once
#include "core/vector.h"

// A 3-vector that glides from one value to another over a duration. The vector part is the current
// value; `Step` advances it. The gear record times its weapon moves with it.
struct Vec3Lerp : Vector {
    float t = 0.0f;
    float rate = 0.0f; // 1 / duration in seconds
    Vector start{0.0f, 0.0f, 0.0f};
    Vector end{0.0f, 0.0f, 0.0f};
    int done = 1;

    Vec3Lerp() : Vector(0.0f, 0.0f, 0.0f) {}
    ~Vec3Lerp() override = default;

    // A zero duration jumps to `to` at once.
    void Start(const Vector& from, const Vector& to, float duration);
    // Like Start, from the current value.
    void Retarget(const Vector& to, float duration);
    // Nothing once done; t = 1 exactly still interpolates, past 1 the value is `end` and the move is done.
    void Step(float dt);
    int Done() const { return done; }

    Vector Value() const { return Vector(x, y, z); }
};
