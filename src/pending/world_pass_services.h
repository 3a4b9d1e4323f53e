#pragma once
// Temporary: the services of the world pass whose areas are not built yet (the planets, the weather
// and the planet-surface scene). Their placeholders live in
// pending/views.cpp and record their calls; each moves to its area's header when that area lands.
struct Region;
struct Transform;
struct WorldObject;

// A planet seen from space at a level of detail 0..7; `detailed` 0 draws the plain sphere.
void draw_planet(WorldObject* object, int level, int detailed);
// Prepares a planet's drawing and answers its near distance; -1 when the object has no planet.
float planet_setup_transform(WorldObject* object, int flag, const Transform& camera);
// The overlays of the view have landed; the surface pass finds draw_trails here as before.
#include "hud/view_overlays.h"
// The whole scene of a planet-surface region.
void draw_planet_surface(Region* region, Transform camera);
// The live rain or snow effect is held (in space) or runs again (on a planet surface); holding it also
// forgets where the weather was anchored.
void weather_suspend(bool suspended);
