// Placeholders of the persons on foot and their first-person gear.
#include "onfoot/person_actions.h"
#include "onfoot/fp_character.h"
#include "onfoot/naval.h"
#include "pending/frame_services.h"
#include "pending/pending.h"
#include "dynamics/dynamic_object.h"
#include "world/fleet_records.h"

void equip_person(DynamicObject*)
{
    ORVAX_PENDING();
}
void update_player_person(ShipRecord* record, int frame_ms)
{
    ORVAX_PENDING();
    pending_record("update_player_person", static_cast<WorldObject*>(record), nullptr, frame_ms);
}
void stop_person(DynamicObject* person, WorldObject* facing, int dt)
{
    ORVAX_PENDING();
    pending_record("stop_person", person, facing, dt);
}
void person_combat_step(DynamicObject* person, WorldObject* goal)
{
    ORVAX_PENDING();
    pending_record("person_combat_step", person, goal);
}
void person_aim_and_fire(DynamicObject* person)
{
    ORVAX_PENDING();
    pending_record("person_aim_and_fire", person);
}
bool person_gesture(DynamicObject*, int, int)
{
    ORVAX_PENDING();
    return false;
}
void person_set_animation(DynamicObject* person, int type, int variant)
{
    ORVAX_PENDING();
    pending_record("person_set_animation", static_cast<WorldObject*>(person), nullptr, type * 65536LL + variant);
}
bool needs_medpak(DynamicObject*, int)
{
    ORVAX_PENDING();
    return false;
}
bool needs_nutripak(DynamicObject*, int)
{
    ORVAX_PENDING();
    return false;
}
bool needs_armor_repair(DynamicObject*, int)
{
    ORVAX_PENDING();
    return false;
}
void use_medpak(DynamicObject*)
{
    ORVAX_PENDING();
}
void use_nutripak(DynamicObject*)
{
    ORVAX_PENDING();
}
void use_armor_repair_unit(DynamicObject*)
{
    ORVAX_PENDING();
}
void restore_person(DynamicObject*)
{
    ORVAX_PENDING();
}
void use_medical_kit(DynamicObject*, int)
{
    ORVAX_PENDING();
}
void weapon_on_hand_node(DynamicObject*)
{
    ORVAX_PENDING();
}

bool weapon_allows_prone(DynamicObject* person)
{
    ORVAX_PENDING();
    const int item = person && person->fp_character ? person->fp_character->weapon : -1;
    return item < 18 || item > 22;
}
void stance_stop(DynamicObject* person, WorldObject* facing)
{
    ORVAX_PENDING();
    pending_record("stance_stop", static_cast<WorldObject*>(person), facing);
}
// Until the postures exist the person simply takes the one asked for.
void set_stance(DynamicObject* person, int posture)
{
    ORVAX_PENDING();
    pending_record("set_stance", static_cast<WorldObject*>(person), nullptr, posture);
    if (person) fp_set_posture(person->fp_character, posture);
}
void person_engagement_step(DynamicObject* person)
{
    ORVAX_PENDING();
    pending_record("person_engagement_step", static_cast<WorldObject*>(person));
}
ModelNode* current_weapon_node(DynamicObject*)
{
    ORVAX_PENDING();
    return reinterpret_cast<ModelNode*>(pending_answer("current_weapon_node", 0));
}
int choose_person_animation(DynamicObject* person, int)
{
    ORVAX_PENDING();
    pending_record("choose_person_animation", person);
    return -1;
}
// A test makes an object naval with the answer "object_is_naval".
bool object_is_naval(const DynamicObject*)
{
    ORVAX_PENDING();
    return pending_answer("object_is_naval", 0) != 0;
}

void leave_craft(Region* region, int force)
{
    ORVAX_PENDING();
    pending_record("leave_craft", region, nullptr, force);
}
void request_self_care(DynamicObject* person, int kind)
{
    ORVAX_PENDING();
    pending_record("request_self_care", person, nullptr, kind);
}
