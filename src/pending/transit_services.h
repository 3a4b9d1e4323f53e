#pragma once
// Transit operations of other areas that the goals, the autopilot and the docking call: the docking,
// towing, drone and vehicle retrieval of the dynamic objects, the region transfer and jumps, the cargo
// craft and the craft group labels. Placeholders in src/pending/transit.cpp until their areas land.

struct DynamicObject;
struct Region;
struct RegionContent;
struct ShipRecord;
struct Vector3d;
struct WorldObject;

// Docks the object with the other (a fleet craft that reaches its carrier finishes its docking).
void dock_with(DynamicObject* object, WorldObject* other);
// False while the object tows something (with the refusal message).
bool dock_allowed(DynamicObject* object, WorldObject* other);
// Whether a towed object may be handed over to the receiver.
bool tow_transfer_allowed(DynamicObject* tower, WorldObject* towed, WorldObject* receiver);
// Takes an object into a free fleet record, then asks to dock.
void acquire_into_fleet(DynamicObject* player, DynamicObject* object);
// Whether the commander's own person is inside the craft.
bool commander_is_aboard(DynamicObject* craft);
// Collects drone (ground vehicle) n, 0-based, into the craft; puts one out.
void retrieve_drone(DynamicObject* craft, int n);
void retrieve_atv(DynamicObject* craft, int n);
void deploy_drone(DynamicObject* craft);
void deploy_atv(DynamicObject* craft);
// A fleet craft remembers the planet's position and the point beside it where it comes back out.
void set_planet_approach_point(DynamicObject* craft, WorldObject* planet);

// Moves an object from one region to another at a position, facing a point.
void transfer_object_to_region(DynamicObject* object, const Vector3d& position, const Vector3d& facing, Region* from,
                               Region* to);
// Jumps an object to the region of a feature (or of a region name; neither: nulspace).
void RegionJump(DynamicObject* object, RegionContent* feature, const char* region_name);
// Gives the player the craft of a fleet slot when possible.
void switch_to_fleet_slot(int slot);
// Caches the planet content of a fleet record.
void set_planet_data_of_object(ShipRecord* record, RegionContent* entry);

// Moves goods between a craft and the object it reached, leaving out the kinds from..to (0, 0: none).
void load_cargo_craft(DynamicObject* craft, DynamicObject* other, int from, int to);
// Drops the whole hold of a shuttle or other craft as a cargo pod.
void deliver_cargo(DynamicObject* craft);
// The label of a craft group number ("CC", "FC1", "SC1", "OC1", "TEAM1" ...).
const char* craft_group_label(int group);
