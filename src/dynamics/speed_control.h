#pragma once

struct DynamicObject;
struct WorldObject;

// The speed control of a computer-steered object: the change of speed toward the point it steers to,
// written into the object's thrust for its next movement step, and the hyperspace jump it opens when that
// point is far. goal is the object steered to, or null.
void update_speed(DynamicObject* object, WorldObject* goal, int frame_ms);
