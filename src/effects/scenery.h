#pragma once
#include "effects/palette.h"

class SkyCube;

// The sky cube of space regions, built by the skybox drawing; null while none is built.
extern SkyCube* current_skybox;

void debris_init();
void stars_init();
void expire_debris(int ms, int all);

struct WorldObject;
// The debris clusters of the object's region forget it.
void debris_forget_object(WorldObject* object);
