#pragma once
// Temporary: the services of the world pass whose areas are not built yet (the weather and the
// planet-surface scene). Their placeholders live in
// pending/views.cpp and record their calls; each moves to its area's header when that area lands.
struct Region;
struct Transform;
struct WorldObject;

// The overlays of the view have landed; the surface pass finds draw_trails here as before.
#include "hud/view_overlays.h"
// The whole scene of a planet-surface region.
void draw_planet_surface(Region* region, Transform camera);
// The live rain or snow effect is held (in space) or runs again (on a planet surface); holding it also
// forgets where the weather was anchored.
void weather_suspend(bool suspended);
