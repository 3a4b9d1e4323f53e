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

struct ObjectDefinition;
struct ShipRecord;

// One of the person kinds (5, 7, 8, 9, 34..37); the dynamics' definition_is_person under its menus' name.
bool definition_is_person_kind(const ObjectDefinition* definition);

// A craft can carry cargo unless it is the last of its group (fleet slots 16, 32 and 48).
bool craft_can_carry_cargo(const DynamicObject* object);

// The 64-entry id list of a fleet record (its away team); 255 marks a free entry and is never listed.
bool ship_id_list_contains(const ShipRecord* record, int id);
bool ship_id_list_any(const ShipRecord* record);
// True when the id is listed afterwards: already there, or written into the first free entry; false
// when the list is full (or the id is 255).
bool ship_id_list_add(ShipRecord* record, int id);
// Frees the first entry of the id; false when none holds it.
bool ship_id_list_remove(ShipRecord* record, int id);

// A new radar mode rebuilds the radar contact list; the same mode changes nothing.
void set_radar_mode(ShipRecord* record, int mode);
