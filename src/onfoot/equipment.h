#pragma once
#include <cstdint>

struct ClassEntry;
struct DynamicObject;

// The kit and armour limit of a person on foot and the role its animations and gear follow. equip_person
// itself is declared in onfoot/fp_character.h, leave_craft in onfoot/person_actions.h.

// Fills a person's item array (it must exist) from its class: the item classes of variable 25 once each,
// the (count, item class) lists of variables 28, 27 and 26, then one main weapon group kept at random.
void npc_kit_from_class(DynamicObject* person);
// The item id of an item class (the first element of its variable 29), -1 without one.
int class_item_index(ClassEntry* item_class);
// The armour limit the person's first armour item allows: the definition's maximum x percent / 100.
int person_max_armor(const DynamicObject* person);
// 0..13: the role the person's gear and animations follow.
int person_role_code(const DynamicObject* person);
// True for the body class of the heavy suit (2).
bool fp_is_heavy_body(int body_class);
// The body class of a definition kind: 2 for kind 7, 1 for 8, 9 and 34..37, else 0.
int person_body_class(int definition_kind);
// The person's 462 item counts: its crew member's kit, else its item array (null when it has none).
std::int16_t* person_kit(DynamicObject* person);
