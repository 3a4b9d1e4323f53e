// Placeholders of the persons on foot and their first-person gear.
#include "onfoot/person_actions.h"
#include "onfoot/fp_character.h"
#include "onfoot/naval.h"
#include "pending/frame_services.h"
#include "pending/pending.h"
#include "pending/fp_gear.h"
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
void fp_set_posture(FpCharacter*, int)
{
    ORVAX_PENDING();
}
void fp_set_gait(FpCharacter* character, int gait)
{
    ORVAX_PENDING();
    pending_record("fp_set_gait", character, nullptr, gait);
}
void fp_place_weapon(FpCharacter*, float)
{
    ORVAX_PENDING();
}
// Until the on-foot area exists, the gear is the small record of pending/fp_gear.h that tests fill.
int fp_stance(const FpCharacter* character)
{
    ORVAX_PENDING();
    return character ? character->stance : 0;
}
int fp_previous_stance(const FpCharacter* character)
{
    ORVAX_PENDING();
    return character ? character->previous_stance : 0;
}
int fp_current_weapon(const FpCharacter* character)
{
    ORVAX_PENDING();
    return character ? character->in_hand : -1;
}

namespace {
bool item_in_range(int item)
{
    return item >= 0 && item < FpCharacter::item_count;
}
} // namespace

bool fp_has_item(const FpCharacter* character, int item)
{
    ORVAX_PENDING();
    if (item == -1) return true;
    if (!character || !item_in_range(item)) return false;
    if (character->owned[item]) return true;
    return item >= 24 && item <= 28 && character->rounds[item][0] > 0;
}
int fp_ammo_slot(const FpCharacter* character, int item, int k)
{
    ORVAX_PENDING();
    if (!character || !item_in_range(item) || k < 0 || k > 3) return 0;
    return character->counters[item][k];
}
int fp_rounds_available(const FpCharacter* character, int item, int bank)
{
    ORVAX_PENDING();
    if (!character || !item_in_range(item) || bank < 0 || bank > 3) return -1;
    return character->rounds[item][bank];
}
int fp_current_fire_mode(const FpCharacter* character)
{
    ORVAX_PENDING();
    return character ? character->fire_mode : 0;
}
void fp_select_weapon(FpCharacter* character, int item)
{
    ORVAX_PENDING();
    pending_record("fp_select_weapon", character, nullptr, item);
    if (character) character->in_hand = item_in_range(item) ? item : -1;
}
void fp_cycle_weapon_mode(FpCharacter* character)
{
    ORVAX_PENDING();
    pending_record("fp_cycle_weapon_mode", character);
    if (character) character->fire_mode = (character->fire_mode + 1) % 3;
}
void fp_reload_weapon(FpCharacter* character, int item, int mode, int flag)
{
    ORVAX_PENDING();
    pending_record("fp_reload_weapon", character, nullptr, item * 100 + mode * 10 + flag);
}
int fp_remove_item(FpCharacter* character, int item)
{
    ORVAX_PENDING();
    pending_record("fp_remove_item", character, nullptr, item);
    if (!character || !item_in_range(item) || !character->owned[item]) return 0;
    character->owned[item] = 0;
    return 1;
}
bool weapon_allows_prone(DynamicObject* person)
{
    ORVAX_PENDING();
    const int item = person && person->fp_character ? person->fp_character->in_hand : -1;
    return item < 18 || item > 22;
}
void stance_stop(DynamicObject* person, WorldObject* facing)
{
    ORVAX_PENDING();
    pending_record("stance_stop", static_cast<WorldObject*>(person), facing);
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
// Until the postures exist the person simply takes the one asked for.
void set_stance(DynamicObject* person, int posture)
{
    ORVAX_PENDING();
    pending_record("set_stance", static_cast<WorldObject*>(person), nullptr, posture);
    if (!person || !person->fp_character) return;
    person->fp_character->previous_stance = person->fp_character->stance;
    person->fp_character->stance = posture;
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

bool fp_animation_locked(const FpCharacter*)
{
    ORVAX_PENDING();
    return pending_answer("fp_animation_locked", 0) != 0;
}
bool fp_death_animation_running(const FpCharacter*)
{
    ORVAX_PENDING();
    return pending_answer("fp_death_animation_running", 0) != 0;
}
void fp_death_animation(FpCharacter* character, int kind)
{
    ORVAX_PENDING();
    pending_record("fp_death_animation", character, nullptr, kind);
}

Vector3d onfoot_scratch_position;
