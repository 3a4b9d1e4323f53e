#pragma once
#include <cstdint>

#include "core/transform.h"
#include "core/vector3d.h"

// The part that every thing placed in a region shares: the static objects of a group, gun rounds
// (`Shot`) and dynamic objects. Each layer is a prefix of the next: WorldObject, then MovingObject
// (which a Shot is, alone), then DynamicObject. The layers are plain records without virtual
// operations; lists are singly linked through `next`.

struct Region;
struct Group;
class ModelNode;

// Bits of WorldObject::flags.
constexpr std::uint32_t OBJECT_WORLD = 0x80000000u;       // every record
constexpr std::uint32_t OBJECT_SHOT = 0x40000000u;        // the record is a Shot (head only)
constexpr std::uint32_t OBJECT_DYNAMIC = 0x20000000u;     // the record is a whole DynamicObject
constexpr std::uint32_t OBJECT_RECALLED = 0x08000000u;    // recalled: the destination cannot be reached
constexpr std::uint32_t OBJECT_TRAIL = 0x00100000u;       // trail object (tested when the drawn region changes)
constexpr std::uint32_t OBJECT_BALLISTIC = 0x00200000u;   // falls with gravity on planet surfaces
constexpr std::uint32_t OBJECT_NO_MISS_LOG = 0x00020000u; // no "missed target" log line
constexpr std::uint32_t OBJECT_SHOT_COASTS = 0x00000010u; // a shot keeps moving after its life ran out

// Values of WorldObject::life_state.
constexpr std::int8_t LIFE_ACTIVE = -128;
constexpr std::int8_t LIFE_DEAD = 126;  // dead or vanished: removed by the next sweep of its region
constexpr std::int8_t LIFE_WRECK = 127; // wreck or hidden

// The next number of world_object_serial: 1, 2, 3 ... in the order the records are made.
std::uint32_t world_object_serial_next();

struct WorldObject {
    WorldObject* next = nullptr; // next record of the region's object list or shot list
    std::uint32_t flags = 0;
    Vector3d position;
    float radius = 1.0f; // bounding radius
    std::uint32_t reserved_word_a = 0;
    std::uint32_t reserved_word_b = 0;
    std::uint8_t reserved_bytes[2] = {};
    float view_depth = 0.0f; // depth from the camera of a static object (group depth sort)
    Group* group = nullptr;  // the loaded model group that gives model and radius
    Transform orientation;   // rows are the object's axes; the translation mirrors position
    std::int16_t definition_index = 0;
    std::int8_t life_state = LIFE_ACTIVE;
    std::uint8_t hit_points = 255; // damage counter of static objects
    Region* region = nullptr;
    std::uint8_t race = 0;
    std::uint8_t caste = 0;
    std::uint8_t disabled = 0;       // non-zero while disabled or a wreck
    std::uint8_t marker_counter = 0; // HUD marking counter, advanced by the game loop while non-zero
    void* scenery_source = nullptr;  // terrain-scene object or debris-cluster entry it was made from
    ModelNode* model = nullptr;      // the model instance, created on first use
    Vector3d bounds_a;               // bounding-box corners cached by the model-bounds query
    Vector3d bounds_b;
    std::int32_t reserved_int_a = 0; // kept for the saved game
    std::int32_t reserved_int_b = 0;
    std::uint8_t bounds_state = 0; // 0 not asked yet, 1 the request failed, 2 bounds_a/b hold the box
    std::uint8_t reserved_flags[3] = {};
    // The record's identity within the process, where an address may be that of a freed record (the
    // simulation harness names objects by it). A copy keeps it.
    std::uint32_t serial = world_object_serial_next();

    bool IsDynamic() const { return (flags & OBJECT_DYNAMIC) != 0; }
    bool IsShot() const { return (flags & OBJECT_SHOT) != 0; }
    bool IsActive() const { return life_state == LIFE_ACTIVE; }
};

// Clears the motion part of a world object: position and bounds, radius 1.0, group, region, scenery
// source and model forgotten, the first reserved flag cleared and the orientation made the identity.
void object_reset_motion(WorldObject& object);

// The minimal set-up of a template object for a region. With load_model set the model instance is
// created from the group.
void object_setup_basic(WorldObject& object, Region* region, int definition_index, Group* group, int race, int caste,
                        bool load_model);
