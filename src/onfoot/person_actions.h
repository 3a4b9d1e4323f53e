#pragma once
#include "onfoot/fp_character.h"

struct DynamicObject;
struct FpCharacter;
struct ShipRecord;
struct WorldObject;
class ModelNode;

// What a person on foot does with itself: stopping, gestures, animations, self-care and the weapon in
// its hand.
void stop_person(DynamicObject* person, WorldObject* facing, int dt);
// The walking step of a person on foot with the frame's time (person_walk_step); the goal is not read.
void person_combat_step(DynamicObject* person, WorldObject* goal);
// Turns the person's body and weapon toward the frame's steer point (person_turn_step).
void person_aim_and_fire(DynamicObject* person);
// Starts a gesture; false when it cannot start.
bool person_gesture(DynamicObject* person, int gesture, int variant);
// Type -1 holsters and starts the posture's own animation; a grenade 24..28 owned while no fuse runs
// becomes the grenade in hand; any other item is drawn. The variant is not used.
void person_set_animation(DynamicObject* person, int type, int variant);
// Starts the person's idle animation ("StandIdle", else "None"); the animation id, or -1.
int choose_person_animation(DynamicObject* person, int type);
bool needs_medpak(DynamicObject* person, int level);
bool needs_nutripak(DynamicObject* person, int level);
bool needs_armor_repair(DynamicObject* person, int level);
void use_medpak(DynamicObject* person);
void use_nutripak(DynamicObject* person);
void use_armor_repair_unit(DynamicObject* person);
void restore_person(DynamicObject* person);
void use_medical_kit(DynamicObject* person, int dt);
// Puts the weapon on the right hand back to the hand's own place (roles 0..10).
void weapon_on_hand_node(DynamicObject* person);
// The frame of the commander on foot under the player's control.
void update_player_person(ShipRecord* record, int frame_ms);

// A person takes a posture (0 stand .. 7 fly) as far as its ground, weightlessness, state and weapon
// allow; its animation id.
int set_stance(DynamicObject* person, int posture);
// Stops the person's movement: idle gait, and the word of its posture into the caption (or none).
int stance_stop(DynamicObject* person, char* caption);
// False while a heavy weapon (items 18..22) is in hand.
bool weapon_allows_prone(DynamicObject* person);
// A person engages its target this frame (range, aim, fire).
void person_engagement_step(DynamicObject* person);
// The model node of the weapon in the person's hand, or null.
ModelNode* current_weapon_node(DynamicObject* person);

// The gear commands of the player on foot.
// Uses the weapon or device in hand (release 0), or throws the readied grenade (release 1). True when
// something was fired or thrown, or a primed grenade needed nothing; false when nothing could be fired.
bool person_fire_weapon(DynamicObject* person, int release);
inline void throw_grenade(DynamicObject* person, int release)
{
    person_fire_weapon(person, release);
}
// Switches the person's DIE device flag (the player hears it go on or off).
void set_die_active(DynamicObject* person, int flag);
inline void set_dying_flag(DynamicObject* person, int flag)
{
    set_die_active(person, flag);
}
// One medical and nutrition step, one armour repair step, each with its sound.
void self_care_step(DynamicObject* person);
void armor_repair_step(DynamicObject* person);
// Plays the person's current animation again from its start.
void restart_person_animation(DynamicObject* person);
