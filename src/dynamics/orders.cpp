#include "dynamics/orders.h"

#include "core/debug_log.h"
#include "core/game_random.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "world/fleet_records.h"

bool morale_check(DynamicObject* object)
{
    if (debug_log_rules_active()) return false;
    if (object->fleet_slot < 1 || object->fleet_slot >= FLEET_RECORD_COUNT || object->disabled) return false;
    if (fleet_records[object->fleet_slot].state != SLOT_IN_FLIGHT) return false;
    if (object->condition >= 75) return true;
    if (object->condition < 25) return false;
    return game_rand() % 50 < object->condition - 25;
}

bool mission_accepts_target(const DynamicObject* object, const WorldObject* candidate)
{
    const DynamicObject* c = as_dynamic(candidate);
    const int kind = c && c->definition ? c->definition->kind : -1;
    const int wanted = object->mission_parameter;
    switch (object->mission) {
    case MISSION_SEAD:
        if (kind != 10 && kind != 11 && kind != 13 && kind != 14 && kind != 18 && kind != 27 && kind != 28) return false;
        [[fallthrough]];
    case MISSION_SAD: return wanted < 0 || kind == wanted;
    case MISSION_CAP:
        if (kind != 10 && (kind < 19 || kind > 24)) return false;
        if (wanted < 0) return object->definition && (object->definition->flags & 8);
        return kind == wanted;
    case MISSION_PATROL:
    case MISSION_LAY:
    case MISSION_SWEEP:
    case MISSION_SAR: return candidate->position.Minus(object->position).Length() <= 240000.0;
    default: return true;
    }
}
