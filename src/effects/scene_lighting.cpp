/*
 * Hands out one shared set of light values and brings a direction given to it to unit length.
 */
#include "effects/scene_lighting.h"

SceneLighting* SceneLighting::Instance()
{
    static SceneLighting lighting;
    return &lighting;
}

Vector SceneLighting::initial_direction()
{
    Vector v(1.0f, 1.0f, 0.0f);
    v.Normalize();
    return v;
}

void SceneLighting::SetDirection(const Vector& direction)
{
    light_direction = direction;
    light_direction.Normalize();
}
