#pragma once
#include "core/vector3d.h"
#include "dynamics/motion_helpers.h"

struct DynamicObject;
struct FpCharacter;
struct WorldObject;

// How computer-controlled persons walk, turn and fight, and how any person fires and throws grenades.
//
// The work vectors are the steering's own, shared by every person in turn: the point the person walks
// and turns toward this frame, the position it is measured from (its own, set by the tactical step) and
// the point its target is engaged at. The distance to the walk point is the person's goal_distance.
inline Vector3d& walk_point = work_steer_point;
inline Vector3d& walk_origin = work_position;
inline Vector3d& engage_point = work_goal_point;

// Speed, gait and velocity of a person toward the walk point; `unused` is not read.
void person_walk_step(DynamicObject* person, WorldObject* unused, int ms);
// Yaws the body toward the walk point (a half turn when it lies behind), pitches the weapon hand or,
// in the air, the body, and rolls an airborne body toward level; dt in seconds.
void person_turn_step(DynamicObject* person, float dt);
// The first object on the person's line of fire, or null (a static object hit first also gives null);
// the person's aim_point becomes that object's position or the end of the line.
WorldObject* person_aim_trace(DynamicObject* person);
// An object with a cloak (bit 4 of its cloak byte) drops an engaged cloak, or marks a running one
// engaged.
void object_toggle_cloak(DynamicObject* object);

// Sets the record's weapon_drawn byte.
void fp_set_weapon_drawn(FpCharacter* c, int flag);
// The shot kind of the last discharge of any person.
extern int last_shot_kind;

// Bits of the cloak byte (cloak_device).
inline constexpr unsigned char CLOAK_ENGAGED_BIT = 0x04;
inline constexpr unsigned char CLOAK_FITTED_BIT = 0x10;
