#pragma once

struct FpCharacter;
class ModelNode;

// Deletes a person's first-person character with its gear, and its model unless that model is the one
// given (the person's own, which its owner deletes).
void fp_character_delete(FpCharacter* character, const ModelNode* owner_model);
struct DynamicObject;
// Creates the person's first-person character record on first use and fills its gear.
void equip_person(DynamicObject* person);
// Hooks a person's animation controller to its new model instance.
void person_hook_animation(DynamicObject* person, ModelNode* model);
