#pragma once
#include "core/matrix.h"

#include <vector>

class ExplosionEmitter;

// An effect emitter whose drawing waits until its viewport is left, with the world-view matrix it was
// queued with.
struct ViewportEffectEntry {
    ExplosionEmitter* emitter = nullptr;
    Matrix matrix;
};

// A rectangle of the back buffer with its own projection; also the record callers pass to
// GfxDevice::SetViewport.
struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
    int orthographic = 0;
    // Degrees; the width of the view volume for an orthographic viewport.
    float field_of_view = 0.0f;
    float near_distance = 0.0f;
    float far_distance = 0.0f;
    // 1 / tan(field of view), of the full angle, and that times width / height: the sphere test's terms.
    float cotangent = 0.0f;
    float aspect = 0.0f;
    Matrix projection;
    std::vector<ViewportEffectEntry> effects;
};
