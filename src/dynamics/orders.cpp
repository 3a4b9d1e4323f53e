#include "dynamics/orders.h"

#include "core/debug_log.h"
#include "core/game_random.h"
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
