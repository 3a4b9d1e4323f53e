#pragma once
#include "core/vector3d.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Object definitions: one ObjectDefinition per object kind (every craft, vehicle, person, missile,
// mine, probe, station and structure the world can contain), read from "objdefs.dat" at start-up and
// kept until shutdown. The definition index is a record's position in the file, from 0.

// A tag point of a model, in model space: a position and a second point that gives the direction.
struct TagPointPair {
    Vector3d position;
    Vector3d direction;
};

// The 213-byte file record, field by field (file offsets in the comments). Fields that the loader or
// a cache rewrites are noted; the reserved ranges are kept so that a written file reads back the same.
struct ObjectDefinition {
    std::int16_t damage = 0;          // 0: damage of a shot on a hit
    std::int16_t damage_high = 0;     // 2: upper half of the beam damage rate (see BeamDamageRate)
    Vector3d cockpit_position;        // 4: cockpit point in model space; replaced from the model's tag
    std::int32_t lifetime_ms = 0;     // 28: lifetime of a launched object (0 = unlimited)
    std::int32_t shield_max = 0;      // 32
    std::int32_t armor_max = 0;       // 36
    std::int16_t kind = 0;            // 40: kind code 0..42
    std::uint32_t flags = 0;          // 42: definition flags
    std::uint8_t reserved_46[4] = {}; // 46
    std::int32_t wreck_minutes = 0;   // 50: minutes a wreck stays (0 = no wreck)
    float ground_clearance = -1.0f;   // 54: cache, -1 = not computed yet (set by the loader)
    union {                           // 58: lowest height of the engagement band; for a missile the
        float engage_floor = 0;       //     lowest target height; for a craft also the height it
        float base_altitude;          //     holds at zero speed
    };
    union {                       // 62: highest height of the band; also the flight ceiling of
        float engage_ceiling = 0; //     shuttles, fighters and carriers
        float ceiling;
    };
    float arrival_distance = 0;       // 66: below this goal distance the steering point is reached
    float acceleration = 0;           // 70: gain of the speed control (0 = speed left alone)
    std::uint8_t reserved_74[4] = {}; // 74
    union {                           // 78: thrust, the speed a self-propelled object accelerates
        std::int32_t thrust = 0;      //     towards far from its steering point
        std::int32_t max_speed;
    };
    union {                         // 82: top speed, copied into a new object's max_speed; the speed
        std::int32_t top_speed = 0; //     near the steering point
        std::int32_t approach_speed;
    };
    union {                            // 86: launch speed (a launched object starts at 0.001 x this);
        std::int32_t launch_speed = 0; //     for an aircraft the lowest speed it keeps in flight
        std::int32_t min_speed;
    };
    union { // 90: hyperspace jump time at full output (0 = no jump drive)
        std::int32_t jump_time = 0;
        std::int32_t jump_recharge_ms;
    };
    std::int32_t jump_pause_ms = 0;  // 94: pause after leaving hyperspace
    std::int32_t spin_rates[3] = {}; // 98: spin about the X (forward), Y and Z (up) axes
    float yaw_rate = 0;              // 110: degrees per second about Z
    float roll_rate = 0;             // 114: about X
    float pitch_rate = 0;            // 118: about Y
    float bounce = 0;                // 122: bounce factor on ground contact (0 = none)
    union {                          // 126: rearm time of a docked craft
        std::int32_t rearm_time = 0;
        std::int32_t recovery_time;
    };
    std::int32_t weapon_range = 0;     // 130
    std::int32_t gun_reload_ms = 0;    // 134
    std::int32_t tube_reload_ms = 0;   // 138
    std::int32_t lock_time = 0;        // 142: of a missile kind, the tube lock count it needs
    std::uint8_t reserved_146[4] = {}; // 146
    float engage_range_low = 0;        // 150: engagement range at the lowest height of the band
    float engage_range_high = 0;       // 154: at the highest; also bounds the target search
    union {                            // 158: subtype of a round or missile kind
        std::uint8_t subtype = 0;
        std::uint8_t guidance;
    };
    // 159..188: tag counts (negative = count the model's tags on first use) with their point arrays,
    // which the file holds as pointer slots that are ignored on read.
    std::int16_t turret_count = 0;
    std::vector<TagPointPair> turret_points;
    std::int16_t gun_count = 0;
    std::vector<TagPointPair> gun_points;
    std::int16_t tube_count = 0;
    std::vector<TagPointPair> tube_points;
    union {
        std::int16_t bay_count = 0;
        std::int16_t launch_bays;
    };
    std::vector<TagPointPair> bay_points;
    std::int16_t pod_count = 0;
    std::vector<TagPointPair> pod_points;
    void* model_data = nullptr;        // 189: run-time, set when the model is first needed (not owned)
    std::uint8_t reserved_193[4] = {}; // 193
    std::int32_t model_value = 0;      // 197: run-time value taken from the model with 189
    std::int32_t class_value_30 = -1;  // 201: cache of class variable 30 (negative = not read yet)
    float class_value_31 = -1.0f;      // 205: cache of class variable 31 x 0.01
    float class_value_32 = -1.0f;      // 209: cache of class variable 32 x 0.01

    // The int32 at offsets 0..3: the damage rate of a beam weapon.
    std::int32_t BeamDamageRate() const
    {
        return static_cast<std::int32_t>(static_cast<std::uint16_t>(damage) |
                                         (static_cast<std::uint32_t>(static_cast<std::uint16_t>(damage_high)) << 16));
    }
    // The cached class figures, read from the class database on first use when the file left them
    // negative.
    int ClassValue30();
    float ClassValue31();
    float ClassValue32();

    // Tests by kind code (defined with the dynamic objects).
    // The fragment class of the debris the object leaves (0..5).
    int DebrisClass() const;
    // Grenades and thrown devices: kinds 29, 30, 38, 39, 40.
    bool IsGrenade() const;
    // A wreck stays behind: kinds 2, 3 and 25 with a wreck time.
    bool LeavesWreck() const;
    // Persons, kinds 19..23, and carriers (24) with flag 0x8.
    bool IsManned() const;
    // The kind of base the object returns to: 25 for kind 5, 26 for kind 12, 11 for kind 19, 43 (no
    // kind) for the rest.
    int HomeBaseKind() const;
    // The ratings that make up an object's condition: bit 1 structure, 2 weapons, 4 engine, 8 or 16
    // systems.
    int ConditionMask() const;
    // How a hit shows: 1 persons (kinds 5, 7, 8, 9, 34..37), 2 hulls (2..4, 10..14, 18..20, 22, 27),
    // 3 large bodies (6, 15, 17, 21, 23..26), 0 the rest.
    int ShockwaveClass() const;
    // Kinds whose shields flash when hit: 3, 13, 15, 19..26, 28.
    bool ShowsShieldHits() const;
    // A round (flag 0x4000) of subtype 11.
    bool IsSubtype11Round() const;
};

inline constexpr int object_definition_size = 213;

// Definition flag: scripts know an object of the kind by its second id word (`script_id2`, which holds
// a crew member's role code and the capital ship's 4099), not by the first.
inline constexpr std::uint32_t DEFINITION_SECOND_ID_WORD = 0x1000000;
// Definition flag: the object goes up in a big explosion; its destruction adds "EXPLODE_PLANET6.WAV" and
// its blast flings fragments of a fixed size class (base size 10) whatever its radius.
inline constexpr std::uint32_t DEFINITION_BIG_EXPLOSION = 0x2000000;

// Names of a definition, parallel to the definition table.
struct ObjectDefinitionName {
    std::string model_file; // such as "DJP.3D"
    std::string display_name;
    std::int32_t name_flags = 0; // 0x400 ground attack, 0x800 ground, 0x1000 space
};

struct ObjectDefinitions {
    int count = 0;
    std::vector<ObjectDefinition> table;
    std::vector<ObjectDefinitionName> names;
    // The definition a round switches to when its energy is used up (the file's final value).
    std::uint16_t depleted_definition_index = 0;
    // Last definitions whose model file is "DJP.3D" and "SUPPLY_PLATFORM.3D" (-1 = none).
    int djp_definition = -1;
    int supply_platform_definition = -1;
};

extern ObjectDefinitions object_definitions;

// Reads "objdefs.dat" from the main resource set; a missing or damaged file ends the process with
// "Error Loading OBJDEFS.DAT" (status 1).
void objdefs_load(const char* path);
// Parses a file image into `out`. False when the image is truncated or holds a count, length or text
// that does not fit the file (out is then left empty).
bool objdefs_parse(std::span<const std::uint8_t> image, ObjectDefinitions& out);
// Releases the definitions and their names.
void objdefs_free();

// The index of a definition of the table.
int object_definition_index_of(const ObjectDefinition* def);
// The definition at a table index; null for an index outside the table.
const ObjectDefinition* object_definition_at(int index);
// The name flags of the definition at a table index; 0 for an index outside the table.
int object_name_flags_at(int index);

// Kinds 22, 23 and 24: fighter, cruiser, carrier.
bool definition_is_main_craft(const ObjectDefinition* def);
