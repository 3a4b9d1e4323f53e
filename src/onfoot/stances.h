#pragma once

struct DynamicObject;

// Stances (0 stand, 1 crouch, 2 prone, 3 jump, 4 float, 5 swim, 6 dead, 7 fly) and gaits (0 idle,
// 1 walk, 2 left, 3 right, 4 back, 5 run, 6 run back, 7 dead) of a person on foot, the movement
// caption the HUD shows, and stopping a person. The declarations the other areas call live in
// onfoot/person_actions.h; these are the rest.

// The person's 40-byte caption buffer, made (empty) on first use.
char* person_caption(DynamicObject* person);
// Run (or run back), "RUN "; a weightless person in the air, or one floating or swimming, stops instead.
int stance_run(DynamicObject* person, char* caption);
// The gait of the stance and the movement direction, with the stance's word as the caption.
int stance_gait_name(DynamicObject* person, char* caption);
// nav_mode 8 (floating) or 11; nav_mode 7 (beached).
bool object_is_floating_or_sinking(const DynamicObject* object);
bool object_is_beached(const DynamicObject* object);
