#pragma once
#include "effects/palette.h"

void debris_init();
void stars_init();
void expire_debris(int ms, int all);

struct WorldObject;
// The debris clusters of the object's region forget it.
void debris_forget_object(WorldObject* object);
