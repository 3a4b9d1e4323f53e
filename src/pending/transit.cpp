// Placeholders of the transit operations the goals, autopilot and docking call (pending/transit_services.h).
#include "pending/transit_services.h"

#include "pending/pending.h"

#include "core/vector3d.h"

#include <cstdio>

void dock_with(DynamicObject* object, WorldObject* other)
{
    ORVAX_PENDING();
    pending_record("dock_with", object, other);
}
bool dock_allowed(DynamicObject* object, WorldObject* other)
{
    ORVAX_PENDING();
    pending_record("dock_allowed", object, other);
    return pending_answer("dock_allowed", 1) != 0;
}
bool tow_transfer_allowed(DynamicObject* tower, WorldObject* towed, WorldObject* receiver)
{
    ORVAX_PENDING();
    pending_record("tow_transfer_allowed", towed, receiver);
    (void)tower;
    return pending_answer("tow_transfer_allowed", 0) != 0;
}
void acquire_into_fleet(DynamicObject* player, DynamicObject* object)
{
    ORVAX_PENDING();
    pending_record("acquire_into_fleet", player, object);
}
bool commander_is_aboard(DynamicObject* craft)
{
    ORVAX_PENDING();
    pending_record("commander_is_aboard", craft);
    return pending_answer("commander_is_aboard", 0) != 0;
}
void retrieve_drone(DynamicObject* craft, int n)
{
    ORVAX_PENDING();
    pending_record("retrieve_drone", craft, nullptr, n);
}
void retrieve_atv(DynamicObject* craft, int n)
{
    ORVAX_PENDING();
    pending_record("retrieve_atv", craft, nullptr, n);
}
void deploy_drone(DynamicObject* craft)
{
    ORVAX_PENDING();
    pending_record("deploy_drone", craft);
}
void deploy_atv(DynamicObject* craft)
{
    ORVAX_PENDING();
    pending_record("deploy_atv", craft);
}
void set_planet_approach_point(DynamicObject* craft, WorldObject* planet)
{
    ORVAX_PENDING();
    pending_record("set_planet_approach_point", craft, planet);
}
void transfer_object_to_region(DynamicObject* object, const Vector3d& position, const Vector3d& facing, Region* from,
                               Region* to)
{
    ORVAX_PENDING();
    char text[160];
    std::snprintf(text, sizeof text, "%.1f %.1f %.1f facing %.1f %.1f %.1f", position.x, position.y, position.z,
                  facing.x, facing.y, facing.z);
    pending_record("transfer_object_to_region", object, to, 0, text);
    (void)from;
}
void RegionJump(DynamicObject* object, RegionContent* feature, const char* region_name)
{
    ORVAX_PENDING();
    pending_record("RegionJump", object, feature, 0, region_name);
}
void switch_to_fleet_slot(int slot)
{
    ORVAX_PENDING();
    pending_record("switch_to_fleet_slot", nullptr, nullptr, slot);
}
void set_planet_data_of_object(ShipRecord* record, RegionContent* entry)
{
    ORVAX_PENDING();
    pending_record("set_planet_data_of_object", record, entry);
}
void load_cargo_craft(DynamicObject* craft, DynamicObject* other, int from, int to)
{
    ORVAX_PENDING();
    pending_record("load_cargo_craft", craft, other, from * 1000LL + to);
}
void deliver_cargo(DynamicObject* craft)
{
    ORVAX_PENDING();
    pending_record("deliver_cargo", craft);
}
const char* craft_group_label(int group)
{
    ORVAX_PENDING();
    pending_record("craft_group_label", nullptr, nullptr, group);
    return "";
}
