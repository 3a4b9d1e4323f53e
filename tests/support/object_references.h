#pragma once
#include <functional>
#include <string>

struct WorldObject;

// The census of object references: every slot of the built areas that may hold a pointer to a world
// object, so that a test can fill them and check what a removal leaves behind. An area that keeps an
// object pointer adds its slots here in the same change that teaches its forget operation to clear
// them.
struct ObjectReferenceSlot {
    std::string field;            // the kind of slot, e.g. "home", "launch_slot", "designation"
    std::string owner;            // where it is, for messages
    const void* holder = nullptr; // the record that holds the slot; null for the areas' own pointers
    std::function<WorldObject*()> get;
    std::function<void(WorldObject*)> set;
};

// Visits the slots: the dynamic objects of the active regions (their reference fields and the
// sub-records: attached nodes, launch slots, missile tubes, turrets, relations, tracked contacts, the
// object list), the homes of the regions' structures, the surface tags, the fleet records' orders,
// designations, probe and drone slots, the minute events' subjects, the waypoint lists, the recent-object
// tables and the single pointers of the views, menus, transit and script sensor.
void for_each_object_reference(const std::function<void(const ObjectReferenceSlot&)>& visit);
