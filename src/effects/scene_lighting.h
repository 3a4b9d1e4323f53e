#pragma once
#include "core/vector.h"

// The main light of the scene as the shader programs see it: where the light travels, its colour and
// the ambient colour. The view drawing writes it each frame; the shader constant setters read it.
struct SceneLighting {
    static SceneLighting* Instance();

    // Copies the vector and makes it unit length.
    void SetDirection(const Vector& direction);

    Vector light_direction = initial_direction();
    float light_colour[3] = {0.91f, 0.98f, 0.99f};
    float ambient_colour[3] = {0.2f, 0.2f, 0.2f};

  private:
    static Vector initial_direction();
};
