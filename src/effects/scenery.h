#pragma once
#include "effects/palette.h"

class SkyCube;

// The sky cube of space regions, built by the skybox drawing; null while none is built.
extern SkyCube* current_skybox;

// Clear while the debris field around the camera is to be built again by the next backdrop drawing,
// which sets it.
#include <cstdint>
extern std::uint8_t backdrop_debris_ready;
inline std::uint8_t& backdrop_ready = backdrop_debris_ready;

void debris_init();
void stars_init();
void expire_debris(int ms, int all);

struct WorldObject;
struct MovingObject;
struct DynamicObject;
// The debris clusters of the object's region forget it.
void debris_forget_object(WorldObject* object);
// Turns a debris particle of an asteroid field into an object of its own in its region (the particle
// ends); null when none could be made.
DynamicObject* spawn_object_fragment(MovingObject* particle);

struct Region;
struct Transform;
// The sky cube of a space region around the camera.
void draw_skybox(const Transform& camera, Region* region);
// The sun, the debris around the camera and the starfield; drawn on planet regions too.
void draw_space_backdrop(Region* region, const Transform& camera, int flag);
// The lens flares of a visible sun.
void draw_lens_flares(Region* region);
