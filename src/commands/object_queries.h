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
