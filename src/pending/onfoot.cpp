// Placeholders of the persons on foot and their first-person gear.
#include "onfoot/person_actions.h"
#include "onfoot/fp_character.h"
#include "onfoot/naval.h"
#include "onfoot/player_person.h"
#include "pending/frame_services.h"
#include "pending/pending.h"
#include "dynamics/dynamic_object.h"
#include "world/fleet_records.h"

void grenade_fuse_step(DynamicObject* person, int ms)
{
    ORVAX_PENDING();
    pending_record("grenade_fuse_step", person, nullptr, ms);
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

void request_self_care(DynamicObject* person, int kind)
{
    ORVAX_PENDING();
    pending_record("request_self_care", person, nullptr, kind);
}
