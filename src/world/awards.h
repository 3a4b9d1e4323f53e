#pragma once

struct DynamicObject;
struct WorldObject;

// Experience and credits for a destroyed object; the killer may be null.
void award_kill_points(DynamicObject* victim, WorldObject* killer);
