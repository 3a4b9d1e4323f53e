// Placeholders of the persons on foot and their first-person gear.
#include "onfoot/person_actions.h"
#include "onfoot/fp_character.h"
#include "onfoot/naval.h"
#include "onfoot/player_person.h"
#include "pending/frame_services.h"
#include "pending/pending.h"
#include "dynamics/dynamic_object.h"
#include "world/fleet_records.h"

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

// s125: the gear commands of the key commands on foot.
// Until the gear lands the flag at least takes its value, so that the DIE keys can be played.
void set_die_active(DynamicObject* person, int flag)
{
    ORVAX_PENDING();
    pending_record("set_die_active", person, nullptr, flag);
    if (person) person->die_active = flag ? 1 : 0;
}
void self_care_step(DynamicObject* person)
{
    ORVAX_PENDING();
    pending_record("self_care_step", person);
}
void armor_repair_step(DynamicObject* person)
{
    ORVAX_PENDING();
    pending_record("armor_repair_step", person);
}
void restart_person_animation(DynamicObject* person)
{
    ORVAX_PENDING();
    pending_record("restart_person_animation", person);
}
