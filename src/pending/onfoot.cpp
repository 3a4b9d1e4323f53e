// Placeholders of the persons on foot and their first-person gear.
#include "onfoot/person_actions.h"
#include "onfoot/fp_character.h"
#include "onfoot/naval.h"
#include "pending/frame_services.h"
#include "pending/pending.h"
#include "onfoot/person_actions.h"
#include "dynamics/dynamic_object.h"
#include "world/fleet_records.h"

void fp_character_delete(FpCharacter*, const ModelNode*)
{
    ORVAX_PENDING();
}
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
bool person_gesture(DynamicObject*, int, int)
{
    ORVAX_PENDING();
    return false;
}
void person_set_animation(DynamicObject*, int, int)
{
    ORVAX_PENDING();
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
void fp_set_posture(FpCharacter*, int)
{
    ORVAX_PENDING();
}
void fp_set_gait(FpCharacter*, int)
{
    ORVAX_PENDING();
}
void fp_place_weapon(FpCharacter*, float)
{
    ORVAX_PENDING();
}
int fp_stance(const FpCharacter*)
{
    ORVAX_PENDING();
    return static_cast<int>(pending_answer("fp_stance", 0));
}
int fp_previous_stance(const FpCharacter*)
{
    ORVAX_PENDING();
    return static_cast<int>(pending_answer("fp_previous_stance", 0));
}
int fp_current_weapon(const FpCharacter*)
{
    ORVAX_PENDING();
    return static_cast<int>(pending_answer("fp_current_weapon", -1));
}
ModelNode* fp_skeleton_model(FpCharacter*)
{
    ORVAX_PENDING();
    return nullptr;
}
void person_hook_animation(DynamicObject* person, ModelNode* model)
{
    ORVAX_PENDING();
    pending_record("person_hook_animation", person, model);
}
void set_stance(DynamicObject* person, int posture)
{
    ORVAX_PENDING();
    pending_record("set_stance", static_cast<WorldObject*>(person), nullptr, posture);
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
bool object_is_naval(const DynamicObject*)
{
    ORVAX_PENDING();
    return false;
}

void leave_craft(Region* region, int force)
{
    ORVAX_PENDING();
    pending_record("leave_craft", region, nullptr, force);
}
