#pragma once

struct DynamicObject;
struct WorldObject;

// The speed control of a computer-steered object: the change of speed toward the point it steers to,
// written into the object's thrust for its next movement step, and the hyperspace jump it opens when that
// point is far. goal is the object steered to, or null.
void update_speed(DynamicObject* object, WorldObject* goal, int frame_ms);

// The distance to the steering point beyond which an object of the given radius tries a jump toward an
// object of the goal radius.
double hyperjump_distance(float object_radius, float goal_radius);
// How long the anomaly of a jump grows, from the definition's jump time and the engine and tow
// percentages.
int hyperjump_duration_ms(int jump_time, int engines_percent, int tow_percent);
