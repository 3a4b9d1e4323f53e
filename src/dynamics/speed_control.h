#pragma once

struct DynamicObject;

// The speed control of a computer-steered object (and the jumps it starts).
struct WorldObject;
void update_speed(DynamicObject* object, WorldObject* goal, int frame_ms);
