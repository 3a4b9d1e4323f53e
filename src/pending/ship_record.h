#pragma once
// Temporary: the part of the fleet craft record that the frame update and the motion helpers use,
// until the world area builds the whole record and its table. The fields carry the record's own
// names; the table lives in pending/world.cpp.
#include <cstdint>

#include "dynamics/dynamic_object.h"

// One of the capital ship's ten probe slots.
struct ProbeSlot {
    DynamicObject* probe = nullptr; // null when none is out
    std::int32_t launched_at = 0;
    std::int32_t state = 0; // 0 none, 1 ready, 2 launched, 3 in orbit
    std::int32_t busy = 0;
    std::int32_t spare = 0;
    std::int32_t kind = 9999;
    std::int32_t number = 0;
};

struct ShipRecord : DynamicObject {
    ProbeSlot probe_slots[10];
    std::uint8_t slot_state = 0; // 0 free, 1 in use, 4 launched from hyperspace, 5 in flight
    std::uint8_t engines_running = 0;
    std::uint8_t view_level = 3;      // radar view level 1..3
    std::uint8_t notice_flags = 0;    // bit 0: the "not on the bridge" warning was given
    std::uint8_t notice_second = 0;   // cleared once the warning was given
    std::uint8_t frame_bytes[5] = {}; // cleared every frame
    std::uint8_t hostile_seen = 0;    // capital ship: a hostile was found at the last alarm scan
    std::uint8_t status_byte = 0;     // bit 5 cleared every frame while in use, bit 7 engine on
    std::uint8_t is_capital_ship = 0;
    std::uint8_t is_fighter = 0;
    std::uint8_t is_shuttle = 0;
    std::uint8_t is_other_craft = 0;
    std::uint8_t is_extra_slot = 0;
    std::uint8_t on_foot = 0;
};

constexpr int FLEET_RECORD_COUNT = 67;
extern ShipRecord fleet_records[FLEET_RECORD_COUNT];

// A record counts as in use in states 1 and 5.
inline bool ship_record_active(const ShipRecord* record)
{
    return record && (record->slot_state == 1 || record->slot_state == 5);
}
