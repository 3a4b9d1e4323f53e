#pragma once

struct DynamicObject;

// Small steps of a craft's flight besides the steering: recovering from drifting backward, the take-off
// of a landed aircraft, the hover manoeuvres and levelling at once.

// An object whose velocity does not point ahead turns upright, loses speed and is pushed along its nose.
void recover_forward(DynamicObject* object, int ms);
// A flying object resting on a planet's ground jumps up and forward and starts its take-off run.
void take_off(DynamicObject* object);
// The hover manoeuvre of hover_command (1..9) over dt seconds: a slide and an eased roll or pitch.
void hover_step(DynamicObject* object, float dt);
// Brings the nose and the wings back to level at once.
void level_attitude(DynamicObject* object, int ms);
