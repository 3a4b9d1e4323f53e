#pragma once

struct AssetClass;
struct DroneRecord;
struct DynamicObject;
struct WorldObject;

// Objects changing hands: capture by marines, a captured craft taken into the player's fleet, and the
// tests of what belongs to the player and what takes the player's orders.

// The captured object changes hands: it takes the captor's race and caste and every link other objects
// held to it under its old side is dropped (sides are judged before the change).
void capture_object(DynamicObject* captured, DynamicObject* captor);
// The first class of the asset list whose model is the name (any case), or null.
AssetClass* asset_by_model_name(const char* model_name);
// The fleet record reserved for acquired craft of the definition kind: 16, 32 or 48, -1 when none.
int acquisition_slot(int kind);
// Whether the commander of the career type (0..9) may take craft of the kind into the fleet (the debug
// log's rules and the cheat switch aside).
bool career_may_acquire(int career, int kind);
// The player's ship may take the object into its fleet.
bool can_acquire_into_fleet(const DynamicObject* object);
// The object the player's person has just left becomes the fleet craft of its acquisition slot; a craft
// that held the slot comes back as a free, halted object with its crew block.
void acquire_into_fleet(DynamicObject* object);
// The commander record's entry of the capital ship's drone slot the object (a drone, definition kind
// 18) stands in: drone record n of the commander record for slot n; null for any other object or
// without a commander record.
const DroneRecord* vehicle_slot_name(const DynamicObject* object);
// A probe of one of the capital ship's probe slots.
bool is_probe_object(const DynamicObject* object);
// Belongs to the player: a fleet craft, a crew member, a drone-slot vehicle with its entry in the
// commander record, or a probe.
bool is_player_asset(const DynamicObject* object);
// Takes the player's orders.
bool object_is_commandable(const WorldObject* object);
