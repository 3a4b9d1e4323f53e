#pragma once

struct DynamicObject;

// The tactical step of a craft: turns the AI state of the last re-think into the steer point of the
// frame, the change of speed and the state changes when a point or goal is reached. It never moves the
// object; the movement step does.
void tactical_flight(DynamicObject* object, int frame_ms);
// The point a fighter flies out to after a pass (break_point): four to seven reach distances ahead of
// the goal point, at a random angle round the object's forward axis.
void pick_attack_offset_point(DynamicObject* object);
