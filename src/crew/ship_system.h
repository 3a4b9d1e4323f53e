#pragma once
#include <cstdint>

class ShipLocation;

// One working part of the capital ship or of a carried craft: its state, condition, the room that
// holds it and the data of a running repair. Systems are numbered 0..736: 0..64 the capital ship,
// 65 + 16k + j fighter k, 321 + 12k + j shuttle k, 513 + 14k + j other craft k. The record is part
// of the commander record's image (52 bytes); the room and power links are live pointers outside it.
struct ShipSystem {
    static constexpr int image_size = 52;

    std::int32_t assign_minute = 0; // game minute of the last repair-crew assignment
    std::int16_t state = 0;         // SYSTEM_* below
    std::int8_t condition = 0;      // 0..100 percent
    std::int8_t start_condition = 0;
    std::int8_t target_condition = 0;
    std::int8_t from_condition = 0;
    std::int16_t minutes_left = 0;
    std::int16_t minutes_total = 0;
    std::int16_t repair_kind = 0; // 1 from parts, 2 the whole unit replaced, 3 an upgrade installed
    std::int16_t system_index = 0;
    std::int16_t definition = 0;        // index of the system definition, 0..106
    ShipLocation* room = nullptr;       // the room that holds the system
    std::int16_t room_id = 0;           // its id, -1 when none
    std::int16_t* power_link = nullptr; // the power allotment the output follows (life support only)
    std::int8_t reorder_parts = 0;
    std::int8_t damaged_parts[20] = {};
    std::uint8_t reserved = 0;

    // Working order with the two indices, no room, no power link.
    void init(int index, int definition_index);
    // Only the room's own attach and detach operations call these; they keep the room's list too.
    void attach_room(ShipLocation* location);
    void detach_room();
    void set_power_link(std::int16_t* allotment);
    // 0 when destroyed, else the condition, times the linked allotment when there is one.
    int output() const;

    template <class V, class R> static void fields(V& v, R& r)
    {
        v.field("assign_minute", r.assign_minute);
        v.field("state", r.state);
        v.field("condition", r.condition);
        v.field("start_condition", r.start_condition);
        v.field("target_condition", r.target_condition);
        v.field("from_condition", r.from_condition);
        v.field("minutes_left", r.minutes_left);
        v.field("minutes_total", r.minutes_total);
        v.field("repair_kind", r.repair_kind);
        v.field("system_index", r.system_index);
        v.field("definition", r.definition);
        v.pointer("room", 1);
        v.field("room_id", r.room_id);
        v.pointer("power_link", 1);
        v.field("reorder_parts", r.reorder_parts);
        v.field("damaged_parts", r.damaged_parts);
        v.field("reserved", r.reserved);
    }
};

enum : std::int16_t {
    SYSTEM_NOT_SCHEDULED = 0,
    SYSTEM_OPERATIONAL = 1,
    SYSTEM_DAMAGED = 2,
    SYSTEM_DESTROYED = 3,
    SYSTEM_UNDER_REPAIR = 4,
    SYSTEM_SUSPENDED = 5,
};

// The condition and the three tests used throughout: destroyed below 15, damaged below 90,
// operational above 89.
int system_condition(const ShipSystem* system);
void system_set_condition(ShipSystem* system, int condition);
bool system_is_destroyed(const ShipSystem* system);
bool system_is_damaged(const ShipSystem* system);
bool system_is_operational(const ShipSystem* system);
