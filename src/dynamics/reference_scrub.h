#pragma once
#include <cstddef>
#include <cstdint>

// The walkers that take a world object out of the records that point at it. Each caller (the region
// unlink's clean-up, the scripts' deactivation, the cloak's and the transporter's fleet scrub, later
// the capture) keeps its own set of fields beside it and hands it to the walker, so that one walk
// serves them all and each set can be read where it is used.

struct WorldObject;
struct DynamicObject;
struct ShipRecord;

// Fields of a dynamic object that may hold another object.
enum ObjectReferenceField : std::uint32_t {
    SCRUB_RELATIONS = 1u << 0,     // relation nodes about the object (freed)
    SCRUB_TRACKED = 1u << 1,       // sensor contacts
    SCRUB_GOAL = 1u << 2,          // goal
    SCRUB_TARGET = 1u << 3,        // current target, through object_set_target
    SCRUB_LAUNCHER = 1u << 4,      // launcher
    SCRUB_LEADER = 1u << 5,        // leader
    SCRUB_ESCORTED = 1u << 6,      // escorted
    SCRUB_ORBIT_BODY = 1u << 7,    // orbit_body
    SCRUB_HOME = 1u << 8,          // home
    SCRUB_DOCK_TARGET = 1u << 9,   // dock_target
    SCRUB_TOWS = 1u << 10,         // towed, tractor_anchor, attached_to, landed_on, towed_by, tow_target
    SCRUB_ROUTE_STEP = 1u << 11,   // route_step
    SCRUB_LAUNCH_SLOTS = 1u << 12, // launch slots holding the object: emptied, held 1800 minutes
    SCRUB_TURRETS = 1u << 13,      // turret and missile tube targets
    SCRUB_ATTACHED = 1u << 14,     // the objects of the attached nodes
    SCRUB_OBJECT_LIST = 1u << 15,  // the entries of the object list pr and the armed TDU device
    SCRUB_WORK_LINKS = 1u << 16,   // the flight, AI and person code's own links (escort threat, locks ...)
    SCRUB_TOW_LINKS = 1u << 17,    // towed, towed_by, tow_target (the tow itself, not what rides)
};

// Fields of a fleet record that may hold an object.
enum FleetReferenceField : std::uint32_t {
    SCRUB_FLEET_ORDERS = 1u << 0,       // the ordered object and the second ordered object
    SCRUB_FLEET_DESIGNATIONS = 1u << 1, // every designation the record owns: 0 loses its target, the rest reset
    SCRUB_FLEET_PROBES = 1u << 2,       // the capital ship's probe slots: pod reloaded, slot reset
    SCRUB_FLEET_DRONES = 1u << 3,       // the capital ship's drone slots (the carried objects)
};

// Clears the fields of `fields` in d that hold o. Answers whether d's current target was o (the
// caller then does what losing a target means to it).
bool scrub_object_references(DynamicObject* d, const WorldObject* o, std::uint32_t fields);

// Whether a field of `fields` in d holds one of the `count` objects: the fields scrub_object_references
// would clear, read without changing anything. When it answers false for every object that would be
// scrubbed, the scrub of each of those objects would change nothing in d.
bool object_refers_to_any(const DynamicObject* d, const WorldObject* const* objects, std::size_t count,
                          std::uint32_t fields);

// Clears the fields of `fields` in the record that hold o.
void scrub_fleet_record(ShipRecord* record, const WorldObject* o, std::uint32_t fields);

// Minutes until a launch slot whose craft was lost may launch again.
constexpr int LAUNCH_SLOT_RESUPPLY_MINUTES = 1800;
