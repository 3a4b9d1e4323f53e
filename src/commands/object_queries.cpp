/*
 * Answers small questions about objects for the command menus, and edits the away-team list and
 * radar mode of a fleet record. The object predicates only read their argument. In the list, 255
 * means a free entry, so the functions that take an id accept only 0 to 254, and removal writes
 * 255 back and leaves a gap for a later add to fill.
 */
#include "commands/object_queries.h"

#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "hud/contact_list.h"
#include "world/fleet_records.h"

bool object_is_missile(const WorldObject* object)
{
    const DynamicObject* o = as_dynamic(object);
    const ObjectDefinition* d = o ? o->definition : nullptr;
    if (!d || !(d->flags & 0x4000u)) return false;
    const int k = d->kind;
    return k != 10 && k != 29 && k != 30 && k != 38 && k != 39 && k != 40;
}

bool object_is_afloat(const DynamicObject* object)
{
    return object->nav_mode == NAV_FLOATING || object->nav_mode == NAV_LISTING || object->nav_mode == NAV_SINKING;
}

// The definition decides which word holds the id; an object without a definition falls back to
// script_id.
int object_id(const DynamicObject* object)
{
    if (!object) return 0;
    const bool second = object->definition && (object->definition->flags & DEFINITION_SECOND_ID_WORD);
    return second ? object->script_id2 : object->script_id;
}

bool definition_is_person_kind(const ObjectDefinition* definition)
{
    return definition_is_person(definition);
}

// Only the slot number is tested, so objects outside the fleet, with a negative slot, pass.
bool craft_can_carry_cargo(const DynamicObject* object)
{
    return object && object->fleet_slot != 16 && object->fleet_slot != 32 && object->fleet_slot != 48;
}

bool ship_id_list_contains(const ShipRecord* record, int id)
{
    if (!record || id < 0 || id >= 255) return false;
    for (std::uint8_t entry : record->away_team)
        if (entry == id) return true;
    return false;
}

bool ship_id_list_any(const ShipRecord* record)
{
    if (!record) return false;
    for (std::uint8_t entry : record->away_team)
        if (entry != 255) return true;
    return false;
}

bool ship_id_list_add(ShipRecord* record, int id)
{
    if (!record || id < 0 || id >= 255) return false;
    // Checking first keeps ids unique, so removal need clear only one entry.
    if (ship_id_list_contains(record, id)) return true;
    for (std::uint8_t& entry : record->away_team)
        if (entry == 255) {
            entry = static_cast<std::uint8_t>(id);
            return true;
        }
    return false;
}

bool ship_id_list_remove(ShipRecord* record, int id)
{
    if (!record || id < 0 || id >= 255) return false;
    for (std::uint8_t& entry : record->away_team)
        if (entry == id) {
            entry = 255;
            return true;
        }
    return false;
}

void set_radar_mode(ShipRecord* record, int mode)
{
    if (!record || record->radar_mode == mode) return;
    record->radar_mode = static_cast<std::uint8_t>(mode);
    // -1 marks the contact list as stale; the early return above spares it when the mode stays the
    // same.
    contact_count = -1;
}
