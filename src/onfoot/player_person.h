#pragma once
#include <cstdint>

#include "core/transform.h"
#include "core/vector3d.h"

class ConfigFile;
struct DynamicObject;
struct ShipRecord;

// The commander on foot under the player's control (fleet slot 66): the movement keys, the speeds the
// person movement applies, wading, turning and mouse look, the jetpack and swimming, footsteps and
// fatigue. update_player_person (onfoot/person_actions.h) runs it once a frame from the flight step.

// The key tests, read from the frame's player input for the player's object. "View 24" is the on-foot
// first-person view without the external view; the keypad forms count only there.
bool key_forward();
bool key_back();
bool key_strafe_left();
bool key_strafe_right();
bool key_turn_left();
bool key_turn_right();
bool key_move_up();
bool key_move_down();
bool key_run();
bool key_pitch_down();
bool key_pitch_up();
bool key_roll_left();
bool key_roll_right();
bool key_free_look();

// The person's crew member is present and its fatigue factor is above 85.
bool player_exhausted(DynamicObject* person);
// The keys held this frame need jetpack thrust (in space every movement key off the ground).
bool jetpack_keys_held(DynamicObject* person);
// Footsteps of the player's person by stance and gait, left and right in turn.
void play_footsteps(DynamicObject* person, int ms);
// The crew member behind the person tires or recovers by stance, movement, weapon and role.
void update_fatigue(DynamicObject* person, int ms);
// a -= b, component by component.
void vec3_sub_assign(Vector3d& a, const Vector3d& b);

// The jetpack and the body in the air: engagement with the flight it drives, swimming and falling
// (movement keys read), turning in the air (off the ground), and the exhaust emitters.
void jetpack_engage_and_fly(ShipRecord* record, int ms);
void turn_in_air(ShipRecord* record, int ms);
void jetpack_exhaust(DynamicObject* person);
// The "ContrailFX" text of the configuration, null when absent.
const char* contrail_fx_setting(ConfigFile& config);

// The grenade fuse of the person's primed hand grenade.
void grenade_fuse_step(DynamicObject* person, int ms);

// Mouse look: the body's pitch in steps (±7936), the free look, the request to put the pointer back
// to the window centre, the aim of the wrist weapon, and whether the mouse turned the body this frame.
extern std::int32_t pitch_accumulator;
extern std::uint8_t free_look_active;
inline std::uint8_t& free_look = free_look_active;
extern std::uint8_t recentre_mouse;
extern Transform wrist_aim;
extern std::uint8_t foot_turning;
// The HUD's question: the player on foot turns by the mouse this frame.
bool player_turns_by_mouse();
