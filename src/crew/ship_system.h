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
    std::int16_t minutes_left_ = 0; // repair work minutes still to do
    std::int16_t minutes_total = 0; // work minutes of the present interpolation span
    std::int16_t repair_kind = 0;   // 1 from parts, 2 the whole unit replaced, 3 an upgrade installed
    std::int16_t system_index = 0;
    std::int16_t definition = 0;        // index of the system definition, 0..106
    ShipLocation* room = nullptr;       // the room that holds the system
    std::int16_t room_id = 0;           // its id, -1 when none
    std::int16_t* power_link = nullptr; // the power allotment the output follows (life support only)
    std::int8_t reorder_parts = 0;      // hit during a repair: the parts are taken again when it ends
    std::int8_t damaged_parts[20] = {}; // damaged units of each part; entry 0 is 1 while the unit needs work
    std::uint8_t reserved = 0;

    // Working order with the two indices, no room, no power link.
    void init(int index, int definition_index);
    // Only the room's own attach and detach operations call these; they keep the room's list too.
    void attach_room(ShipLocation* location);
    void detach_room();
    void set_power_link(std::int16_t* allotment);
    // 0 when destroyed, else the condition, times the linked allotment when there is one.
    int output() const;

    // Working order again, indices and links kept.
    void restore_system();
    // The state that the condition gives: 1 above 89, 2 above 14, else 3.
    void update_system_state();
    // A hit of 0..100 (larger ones count as 100): the condition drops, a scheduled repair loses as
    // much of its target, and units of the parts break, drawn from the definition's part pool.
    void damage_system(int amount);
    // Begins (or extends) a repair with `found` part units taken and `missing` still lacking; nothing
    // without found units.
    void begin_repair(int found, int missing);
    // More (or, negative, fewer) work minutes; the interpolation starts again from the condition.
    void delay_repair(int minutes);
    // One work minute of one engineer: true when the repair is finished, false while work goes on.
    bool repair_step();
    int minutes_left() const { return minutes_left_; }
    void set_crew_minute(int minute) { assign_minute = minute; }
    // How far the running repair has come from its start to its target, 0..100; 0 unless under repair.
    int repair_progress_percent() const;
    // "SCHEDULED", "SUSPENDED" or "NOT SCHEDULED".
    const char* system_schedule_name() const;
    // The status-list colour (ARGB) of the state, or of the condition while no repair is scheduled.
    std::uint32_t system_colour() const;

    template <class V, class R> static void fields(V& v, R& r)
    {
        v.field("assign_minute", r.assign_minute);
        v.field("state", r.state);
        v.field("condition", r.condition);
        v.field("start_condition", r.start_condition);
        v.field("target_condition", r.target_condition);
        v.field("from_condition", r.from_condition);
        v.field("minutes_left", r.minutes_left_);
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
// The state (SYSTEM_* above) of a system record; 0 for none.
int record_state_code(const ShipSystem* system);
void system_set_condition(ShipSystem* system, int condition);
bool system_is_destroyed(const ShipSystem* system);
bool system_is_damaged(const ShipSystem* system);
bool system_is_operational(const ShipSystem* system);
// Single fields of a system record for the ship screens; the setters answer the record.
inline std::int16_t system_definition_index(const ShipSystem& s) { return s.definition; }
inline std::int16_t system_order_kind(const ShipSystem& s) { return s.repair_kind; }
inline ShipSystem& system_set_order_kind(ShipSystem& s, std::int16_t kind) { return s.repair_kind = kind, s; }
inline ShipSystem& system_set_state(ShipSystem& s, std::int16_t state) { return s.state = state, s; }
inline std::int8_t system_priority(const ShipSystem& s) { return s.reorder_parts; }
