#pragma once

struct DynamicObject;
struct WorldObject;

// What the AI knows of its surroundings: the tracked contacts, the threat reaction of every re-think and
// the target choice.

// The sensor sweep: the nearest objects the object can engage, friends included, sorted by gap, into
// its tracked contacts; each turret takes the first contact it can engage.
void update_tracked_contacts(DynamicObject* object);
// The threat reaction: the sweep, then a person's stance, a station's or a carrier's defenders and the
// reports of the player's fighters; ends with the scripts' sensor triggers.
void ai_find_target(DynamicObject* object);
// The nearest hostile the object may take as a target, measured from `reference`; range 0 is
// unlimited; flags 2: only objects whose target is the reference, 4: only those whose target is the
// object itself. Null when none.
DynamicObject* ai_nearest_hostile(DynamicObject* object, WorldObject* reference, double range, int flags);
// Whether a target at distance d is within the object's reach (heights and kinds on planets).
bool ai_can_engage(DynamicObject* object, WorldObject* target, double d);
// Whether a team may still be put down where the object stands.
bool deploy_room_at(DynamicObject* object);
