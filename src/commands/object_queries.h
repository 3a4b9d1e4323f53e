#pragma once

struct DynamicObject;
struct WorldObject;

// A missile: a self-guided definition (flag 0x4000) that is no mine or grenade kind.
bool object_is_missile(const WorldObject* object);

// Floating, listing or sinking on water.
bool object_is_afloat(const DynamicObject* object);

// The 16-bit id by which scripts know an object: its first id word (`script_id`), or its second
// (`script_id2`) when its definition has DEFINITION_SECOND_ID_WORD; 0 for no object.
int object_id(const DynamicObject* object);
// Moves the object to the front of recent-object list `list` (0..2; mission persons go to list 2).
void recent_object_push(int list, DynamicObject* object);
// The priority list of the player's targets, most recent first; empty entries are null.
constexpr int PRIORITY_LIST_SIZE = 20;
extern WorldObject* priority_list[PRIORITY_LIST_SIZE];
