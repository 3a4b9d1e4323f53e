#pragma once
#include <cstdint>

// The condition that damage reads and the disabling it drives: the condition from the ratings, the
// disabled state, the 300000 ms timer of a disabled object that nobody claims, and a person's reaction
// to a hit.

struct DynamicObject;

// condition from the ratings of the definition's condition mask (a person: its health or its crew
// member's life factor); condition_low follows it down unless the object is captured.
void update_condition(DynamicObject* object);
// Disabling clears the object's fight: target, tow, distress, relations, contacts, turret and tube
// targets. Enabling only stands a person up again.
void set_disabled(DynamicObject* object, int on);
// 300000 ms for an object that is no fleet craft and has no script id.
void start_disabled_timer(DynamicObject* object);
// Starts the timer again while it runs for a disabled object that has disabled flags.
void refresh_disabled_timer(DynamicObject* object);
// A person other than the one the player controls reacts to a hit (gesture, pain timer).
void person_hit_reaction(DynamicObject* person, bool force);

constexpr std::int32_t DISABLED_TIMER_MS = 300000;
