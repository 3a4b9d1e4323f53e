#pragma once

// The per-frame update of one dynamic object: its timers and kills by rule, wreck restoration, spin and
// tumble, trails, the flight of self-guided weapons, repair and regeneration, movement, weapon mounts,
// the AI re-think on its timer, the tactical step, the person steps and towing.

struct DynamicObject;

// One frame of dt ms for the object. The region update calls it for every object that nobody tows; a
// tower calls it for the object it tows, after moving itself.
void update_dynamic_object(DynamicObject* object, int dt);
// The wreck timer of a time skip: lowered by ms but not below 1, so that the object's own next update
// restores it.
void wreck_timer_step(DynamicObject* object, int ms);
// The missile tubes' reload and lock counts of a frame; a tube locking on the player's object marks the
// object as a missile threat (DynamicObject::missile_threat) until its next frame.
void missile_tube_step(DynamicObject* object, int dt);
// A towed object hangs at its tower's tow point and turns toward the tower's axes.
void follow_tow(DynamicObject* object);

// Test hook of the simulation harness: when set and it answers true for the object, the tactical step
// is skipped (the hook has set the steer point or the thrust itself).
extern bool (*tactical_step_hook)(DynamicObject* object);
