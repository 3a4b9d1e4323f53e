#pragma once
#include "onfoot/fp_character.h"

struct DynamicObject;
struct Region;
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
// Carries out step 1..18 of a gesture (salute, wave, stay there, follow me, treatment and restock holds);
// with save set the person must stand idle without a weapon drawn, and a stay or follow signal then
// reaches the person the commander addresses. False when the step was refused.
bool person_gesture(DynamicObject* person, int step, int save);
// Type -1 holsters and starts the posture's own animation; a grenade 24..28 owned while no fuse runs
// becomes the grenade in hand; any other item is drawn. The variant is not used.
void person_set_animation(DynamicObject* person, int type, int variant);
// Starts the person's idle animation ("StandIdle", else "None"); the animation id, or -1.
int choose_person_animation(DynamicObject* person, int type);
// Whether a medical pack, a nutrition pack or armour repair would help the person; with the stock test
// set, only when it has the pack or unit (or one in use).
bool needs_medpak(DynamicObject* person, int stock_test);
bool needs_nutripak(DynamicObject* person, int stock_test);
bool needs_armor_repair(DynamicObject* person, int stock_test);
// One use of a medical pack (two a pack), a nutrition pack, an armour repair unit (four a unit); false
// when there was nothing to use (an armour unit with none in stock answers true and changes nothing).
bool use_medpak(DynamicObject* person);
bool use_nutripak(DynamicObject* person);
bool use_armor_repair_unit(DynamicObject* person);
// Full restoration at a supply platform: health, armour, every owned weapon's rounds, 2 medical packs and
// 1 armour repair unit.
void restore_person(DynamicObject* person);
// Starts the player's timed self-care action, kind 0 heal, 1 resupply, 2 armour, unless it is not needed.
void request_self_care(DynamicObject* person, int kind);
// Runs the person's timed self-care action by dt ms.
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
// The eye height of a person along its up axis: 1.2 standing, 0.6 crouched, 0.3 prone or swimming.
float stance_height_factor(const DynamicObject* person);
// The commander steps out of the controlled craft into the region.
void leave_craft(Region* region, int force);
