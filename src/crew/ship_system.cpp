#include "crew/ship_system.h"

#include "crew/ship_location.h"

#include <cstring>

void ShipSystem::init(int index, int definition_index)
{
    assign_minute = 0;
    state = SYSTEM_OPERATIONAL;
    condition = 100;
    start_condition = target_condition = from_condition = 0;
    minutes_left = minutes_total = 0;
    repair_kind = 0;
    std::memset(damaged_parts, 0, sizeof damaged_parts);
    reserved = 0;
    system_index = static_cast<std::int16_t>(index);
    definition = static_cast<std::int16_t>(definition_index);
    room = nullptr;
    room_id = -1;
    power_link = nullptr;
    reorder_parts = 0;
}

void ShipSystem::attach_room(ShipLocation* location)
{
    room = location;
    room_id = location ? location->id : -1;
}

void ShipSystem::detach_room()
{
    room = nullptr;
    room_id = -1;
}

void ShipSystem::set_power_link(std::int16_t* allotment)
{
    power_link = allotment;
}

int ShipSystem::output() const
{
    if (system_is_destroyed(this)) return 0;
    return power_link ? condition * *power_link : condition;
}

int system_condition(const ShipSystem* system)
{
    return system->condition;
}

void system_set_condition(ShipSystem* system, int condition)
{
    system->condition = static_cast<std::int8_t>(condition);
}

bool system_is_destroyed(const ShipSystem* system)
{
    return system->condition < 15;
}

bool system_is_damaged(const ShipSystem* system)
{
    return system->condition < 90;
}

bool system_is_operational(const ShipSystem* system)
{
    return system->condition > 89;
}
