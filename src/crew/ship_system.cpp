/*
 * Tracks one ship system's condition and carries it through damage, repair and return to working
 * order. damage_system lowers the condition and breaks part units; begin_repair turns the units
 * found into a target condition and a count of work minutes; repair_step spends those minutes one
 * at a time, moving the condition along a straight line to the target. minutes_left_,
 * minutes_total and from_condition describe that line and have to change together. begin_repair
 * does not set the repair state itself, while the end of a repair derives the state from the
 * condition.
 */
#include "crew/ship_system.h"

#include "core/game_random.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/ship_location.h"
#include "data/system_defs.h"

#include <algorithm>
#include <cstring>
#include <limits>

void ShipSystem::init(int index, int definition_index)
{
    assign_minute = 0;
    state = SYSTEM_OPERATIONAL;
    condition = 100;
    start_condition = target_condition = from_condition = 0;
    minutes_left_ = minutes_total = 0;
    repair_kind = 0;
    std::memset(damaged_parts, 0, sizeof damaged_parts);
    reserved = 0;
    system_index = static_cast<std::int16_t>(index);
    definition = static_cast<std::int16_t>(definition_index);
    room = nullptr;
    room_id = -1;
    power_link = nullptr;
    reorder_parts = 0;
}

void ShipSystem::attach_room(ShipLocation* location)
{
    room = location;
    room_id = location ? location->id : -1;
}

void ShipSystem::detach_room()
{
    room = nullptr;
    room_id = -1;
}

void ShipSystem::set_power_link(std::int16_t* allotment)
{
    power_link = allotment;
}

int ShipSystem::output() const
{
    if (system_is_destroyed(this)) return 0;
    return power_link ? condition * *power_link : condition;
}

namespace {

// Minute counts are 16-bit in the stored record; sums beyond it stay at its ends.
std::int16_t saturate16(long value)
{
    return static_cast<std::int16_t>(
        std::clamp<long>(value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

std::int8_t lowered(std::int8_t value, int amount)
{
    return static_cast<std::int8_t>(std::max(value - amount, 0));
}

// How many units of a part a hit can break: 5 for the ordnance kinds, 3 for a few heavy kinds, else 1.
int part_weight(int item)
{
    if (item >= 83 && item <= 94) return 5;
    if (item == 128 || item == 139 || item == 181 || item == 186 || item == 248) return 3;
    return 1;
}

constexpr int ITEM_NONE = 999;

// The chief engineer on station shortens the work: 1.0 up to ability 15, down to 0.5 at 100.
double chief_engineer_factor()
{
    const CrewMember* chief = crew_member_by_index(1);
    if (!chief || chief->location() != LOCATION_ON_STATION) return 1.0;
    if (chief->ability <= 15) return 1.0;
    // The line meets 1.0 at ability 15 and 0.5 at 100; ability 60 gives 40 * 0.005882353 + 0.5,
    // about 0.74.
    return (100 - chief->ability) * 0.005882353 + 0.5;
}

} // namespace

void ShipSystem::restore_system()
{
    assign_minute = 0;
    state = SYSTEM_OPERATIONAL;
    condition = 100;
    start_condition = target_condition = from_condition = 0;
    minutes_left_ = minutes_total = 0;
    repair_kind = 0;
    reserved = 0;
    std::memset(damaged_parts, 0, sizeof damaged_parts);
}

void ShipSystem::update_system_state()
{
    state = condition > 89 ? SYSTEM_OPERATIONAL : condition > 14 ? SYSTEM_DAMAGED : SYSTEM_DESTROYED;
}

void ShipSystem::damage_system(int amount)
{
    amount = std::min(amount, 100);
    if (amount <= 0) return;
    condition = lowered(condition, amount);
    // A scheduled repair keeps its state through the hit. Target, start and origin drop with the
    // condition, so repair_step goes on along a line shifted down, and reorder_parts has the new
    // damage dealt with at the end.
    if (state == SYSTEM_UNDER_REPAIR || state == SYSTEM_SUSPENDED) {
        target_condition = lowered(target_condition, amount);
        start_condition = lowered(start_condition, amount);
        from_condition = lowered(from_condition, amount);
        reorder_parts = 1;
    } else {
        update_system_state();
    }

    const SystemDefinition* def = system_definition_at(definition);
    if (!def) return;
    // The pool: one entry per intact unit, naming its part. A part never counts fewer than no intact
    // units, so a stored count above the part's weight cannot shrink the pool below its entries.
    int pool[system_component_slots * 5];
    int intact = 0;
    int total = 0;
    for (int j = 1; j < def->components_used(); ++j) {
        const int weight = part_weight(def->component(j));
        total += weight;
        // A negative stored count is read as 0; otherwise one part could add more entries than its
        // weight and overrun the pool.
        for (int u = std::max(damaged_parts[j], std::int8_t{0}); u < weight; ++u) pool[intact++] = j;
    }
    if (intact == 0) return;
    // About two thirds of the hit's percentage of the intact units break: 10 intact units and a
    // hit of 30 give (300 + 140) / 150 = 2. A hit too small for that still breaks one unit if none
    // was broken before.
    int to_break = (intact * amount + 140) / 150;
    if (to_break == 0 && intact == total) to_break = 1;
    to_break = std::min(to_break, intact);
    bool drawn[system_component_slots * 5] = {};
    for (int n = 0; n < to_break; ++n) {
        int i;
        do {
            i = static_cast<int>(random_float(static_cast<float>(intact)));
        } while (i >= intact || drawn[i]); // a draw of the pool size itself names no entry
        drawn[i] = true;
        ++damaged_parts[pool[i]];
    }
    if (to_break > 0 && def->component(0) != ITEM_NONE) damaged_parts[0] = 1;
}

// Closes the part of the gap to 100 that the found units cover. With target 40, 3 units found, 1
// missing and 10 hours, share is 60 * 3 / 4 = 45, the work 270 minutes and the new target 85.
// During a running repair only the gap above the present target is priced, and its minutes are
// added to those left.
void ShipSystem::begin_repair(int found, int missing)
{
    if (found <= 0) return;
    missing = std::max(missing, 0);
    if (target_condition < condition) target_condition = condition;
    const SystemDefinition* def = system_definition_at(definition);
    const int hours = def ? def->repair_hours() : 0;
    int minutes;
    if (missing == 0) {
        // The minutes come from the old target, so they are worked out before it becomes 100.
        minutes = (100 - target_condition) * hours * 60 / 100;
        target_condition = 100;
    } else {
        const int share = (100 - target_condition) * found / (found + missing);
        minutes = share * hours * 60 / 100;
        target_condition = static_cast<std::int8_t>(target_condition + share);
    }
    minutes = static_cast<int>(minutes * chief_engineer_factor());
    // Kinds other than 1 take half the time, so repair_kind has to be set before the call.
    if (repair_kind != 1) minutes /= 2;
    start_condition = from_condition = condition;
    minutes_left_ = saturate16(static_cast<long>(minutes_left_) + minutes);
    minutes_total = minutes_left_;
}

// Total and minutes left are made equal and the origin moves to the present condition; with the
// old origin the condition would jump back to it. start_condition stays, so the progress
// percentage still counts from the repair's beginning.
void ShipSystem::delay_repair(int minutes)
{
    minutes_left_ = saturate16(static_cast<long>(minutes_left_) + minutes);
    minutes_total = minutes_left_;
    from_condition = condition;
}

bool ShipSystem::repair_step()
{
    if (minutes_left_ == 0) {
        if (state == SYSTEM_UNDER_REPAIR || state == SYSTEM_SUSPENDED) state = SYSTEM_OPERATIONAL;
        return true;
    }
    minutes_left_ = saturate16(static_cast<long>(minutes_left_) - 1);
    // The minutes can be below zero after a negative delay_repair, hence the test for less than 1
    // and not for 0.
    if (minutes_left_ < 1 || target_condition < 1) {
        condition = target_condition;
        update_system_state();
        start_condition = target_condition = from_condition = 0;
        minutes_left_ = minutes_total = 0;
        if (reorder_parts == 0) {
            repair_kind = 0;
            return true;
        }
        // Hit while under repair: the parts it lost since are taken again and the crew works on.
        reorder_parts = 0;
        if (gamer) gamer->take_repair_parts(system_index, false);
        return false;
    }
    // A record whose span is empty (a save can hold one) has nothing to interpolate over.
    int reached = target_condition;
    // With origin 40, target 85 and a total of 135 minutes, 45 minutes of work give 40 + 45 * 45 /
    // 135 = 55.
    if (minutes_total >= 1)
        reached =
            from_condition + (target_condition - from_condition) * (minutes_total - minutes_left_) / minutes_total;
    condition = static_cast<std::int8_t>(std::clamp(reached, 0, 100));
    return false;
}

int ShipSystem::repair_progress_percent() const
{
    if (state != SYSTEM_UNDER_REPAIR) return 0;
    // Also keeps an empty span out of the division below. From 40 to 85, condition 55 gives 1500 /
    // 45 = 33.
    if (start_condition >= target_condition) return 100;
    return (condition - start_condition) * 100 / (target_condition - start_condition);
}

const char* ShipSystem::system_schedule_name() const
{
    if (state == SYSTEM_UNDER_REPAIR) return "SCHEDULED";
    if (state == SYSTEM_SUSPENDED) return "SUSPENDED";
    return "NOT SCHEDULED";
}

std::uint32_t ShipSystem::system_colour() const
{
    if (state == SYSTEM_UNDER_REPAIR) return 0xff55ffffu;
    if (state == SYSTEM_SUSPENDED || state == SYSTEM_NOT_SCHEDULED) return 0xffffd2b9u;
    if (condition < 15) return 0xffff0000u;
    if (condition < 90) return 0xffffff00u;
    return 0xff55ff55u;
}

int system_condition(const ShipSystem* system)
{
    return system->condition;
}

int record_state_code(const ShipSystem* system)
{
    return system ? system->state : 0;
}

void system_set_condition(ShipSystem* system, int condition)
{
    system->condition = static_cast<std::int8_t>(condition);
}

bool system_is_destroyed(const ShipSystem* system)
{
    return system->condition < 15;
}

bool system_is_damaged(const ShipSystem* system)
{
    return system->condition < 90;
}

bool system_is_operational(const ShipSystem* system)
{
    return system->condition > 89;
}
