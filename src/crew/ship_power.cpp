// The capital ship's power budget: reactor and solar output, the allotments of the power consumers,
// their change on request and the cut-back when the output no longer covers them.
#include "crew/gamer.h"

#include "data/asset_classes.h"

#include <algorithm>
#include <cstdint>

namespace {

// Budgets power over numbered consumer slots. Output is worked out afresh from system conditions,
// use is summed from the power array, and the difference, spare_power, steers the cut-backs.
// allocate_power changes one slot within its entry's limits, then calls rebalance_power, which may
// take back what was just given, and only then picks a report. The checklist holds the reports
// that have gone out, so repeated calls do not repeat them.
constexpr int SLOT_COUNT = 19; // slot 19 stands for any consumer the class lacks
constexpr int CHIEF_ENGINEER = 1;
constexpr int CONSUMER_LAUNCH_CONTROL = 14;
constexpr int SYSTEM_REACTOR_COOLING = 50;
constexpr int SYSTEM_REACTOR = 51;
constexpr int SYSTEM_SOLAR_REACTOR = 53;
constexpr int SYSTEM_REACTOR_CORE = 54;
constexpr int REPORT_CUT_TO_MINIMUM = 412;
constexpr int REPORT_SWITCHED_OFF = 413;
constexpr int REPORT_STILL_SHORT = 414;
constexpr int REPORT_POWER_SPARE = 422;

// Who reports a consumer switched on or off, and with which report (-1 none).
struct SwitchReport {
    int consumer;
    int speaker;
    int on_report;
    int off_report;
};

constexpr SwitchReport switch_reports[] = {
    {6, 4, -1, 178},  {7, 8, 248, 231}, {13, 8, -1, 238}, {10, 8, -1, 257}, {11, 8, -1, 258}, {12, 8, -1, 259},
    {9, 8, 260, -1},  {4, 8, -1, 264},  {8, 8, -1, 271},  {16, 5, -1, 281}, {15, 5, -1, 282},
};

} // namespace

// Falls back to the default entry for a missing class or a slot outside it, so callers can read
// the limits without a check.
const AssetPowerEntry& Gamer::power_entry_at(int slot)
{
    const AssetClass* c = ship_asset();
    if (!c || slot < 0 || slot >= asset_consumer_count(c)) return asset_default_power_entry();
    return c->power_entries[static_cast<std::size_t>(slot)];
}

const AssetPowerEntry& Gamer::power_entry_of(int consumer)
{
    return asset_power_entry(ship_asset(), consumer);
}

int Gamer::consumer_power(int slot)
{
    return slot >= 0 && slot < 20 ? power[slot] : 0;
}

int Gamer::class_slot_count()
{
    return std::clamp(asset_consumer_count(ship_asset()), 0, SLOT_COUNT);
}

std::int16_t Gamer::reactor_power()
{
    // The worst of the three systems sets the output: conditions 90, 60 and 80 with a
    // reactor_output of 500 give 500 * 60 / 100 = 300.
    const int lowest = std::min({system_condition(&systems[SYSTEM_REACTOR]),
                                 system_condition(&systems[SYSTEM_REACTOR_CORE]),
                                 system_condition(&systems[SYSTEM_REACTOR_COOLING])});
    return static_cast<std::int16_t>(reactor_output * lowest / 100);
}

std::int16_t Gamer::reserve_output()
{
    return static_cast<std::int16_t>(solar_output * system_condition(&systems[SYSTEM_SOLAR_REACTOR]) / 100);
}

int Gamer::total_power_output()
{
    return reactor_power() + reserve_output();
}

int Gamer::power_in_use()
{
    int sum = 0;
    for (int slot = 0; slot < class_slot_count(); ++slot) sum += power[slot];
    return sum;
}

std::int16_t Gamer::spare_power()
{
    return static_cast<std::int16_t>(total_power_output() - power_in_use());
}

std::uint16_t Gamer::total_power_required()
{
    int sum = 0;
    for (int slot = 0; slot < class_slot_count(); ++slot) sum += power_entry_at(slot).needed_power;
    return static_cast<std::uint16_t>(sum);
}

int Gamer::total_power_maximum()
{
    int sum = 0;
    for (int slot = 0; slot < class_slot_count(); ++slot) sum += power_entry_at(slot).second_figure;
    return sum;
}

void Gamer::report_once(int speaker, int report)
{
    // A speaker who is not on station leaves no checklist entry, so the same report can still go
    // out on a later call.
    const CrewMember* person = crew_member(speaker);
    if (!person || person->location() != LOCATION_ON_STATION || checklist_has(report, 0, 0)) return;
    queue_crew_report(speaker, report);
    checklist_add(report, 0, 0);
}

void Gamer::allocate_power(int slot, int change)
{
    const SwitchReport* reports = nullptr;
    for (const SwitchReport& r : switch_reports)
        if (ship_consumer_slot(r.consumer) == slot) reports = &r;
    if (slot < 0 || slot >= SLOT_COUNT) return;
    const AssetPowerEntry& entry = power_entry_at(slot);
    const int minimum = entry.needed_power;
    const int old_value = power[slot];
    long long value = static_cast<long long>(old_value) + change;
    // A value below the minimum follows the direction of the change: with a minimum of 20, 20 - 5
    // switches the consumer off at 0, while 0 + 5 lifts it straight to 20.
    if (value < minimum) value = change < 0 ? 0 : minimum;
    if (value > entry.second_figure) value = entry.second_figure;
    power[slot] = static_cast<std::int16_t>(std::clamp<long long>(value, -32768, 32767));
    rebalance_power();
    // Read again after the rebalance, which may have cut this very slot; the report has to match
    // the final allotment.
    const int new_value = power[slot];
    if (!reports) return;
    if (new_value - old_value < 1 && old_value >= minimum && new_value < minimum && reports->off_report >= 0)
        report_once(reports->speaker, reports->off_report);
    else if (new_value > old_value && old_value < minimum && new_value >= minimum && reports->on_report >= 0)
        report_once(reports->speaker, reports->on_report);
}

void Gamer::rebalance_power()
{
    const int slots = class_slot_count();
    const int launch = ship_consumer_slot(CONSUMER_LAUNCH_CONTROL);
    const int launch_minimum = power_entry_of(CONSUMER_LAUNCH_CONTROL).needed_power;
    if (condition == 4 && power[launch] < launch_minimum && spare_power() < launch_minimum) {
        // Frees the launch control minimum from the last slot down and only as far as needed; the
        // other consumers keep at least their own minimum here.
        for (int slot = slots - 1; slot >= 0 && spare_power() < launch_minimum; --slot) {
            const int minimum = power_entry_at(slot).needed_power;
            if (slot != launch && power[slot] > minimum) power[slot] = static_cast<std::int16_t>(minimum);
        }
        // Slot 19 (no launch control in the class) keeps its 0.
        if (spare_power() >= launch_minimum && launch < SLOT_COUNT) power[launch] = static_cast<std::int16_t>(launch_minimum);
    }
    if (spare_power() > 0) {
        report_once(CHIEF_ENGINEER, REPORT_POWER_SPARE);
        return;
    }
    // Dropping the entry lets the spare-power report go out again at the next surplus.
    checklist_remove(REPORT_POWER_SPARE, 0, 0);
    // First pass, last slot first, so low slots keep their extra power longest. With output 100,
    // slots at 60 and 50 and minimums of 20 and 30, spare is -10; the second slot drops to 30,
    // spare becomes 10 and the first keeps its 60.
    for (int slot = slots - 1; slot >= 0 && spare_power() < 0; --slot) {
        const int minimum = power_entry_at(slot).needed_power;
        if (power[slot] > minimum) power[slot] = static_cast<std::int16_t>(minimum);
    }
    int report = REPORT_CUT_TO_MINIMUM;
    if (spare_power() < 0) {
        // Second pass in the same order, for when the minimums alone exceed the output: whole
        // consumers go to 0 until the rest fits.
        for (int slot = slots - 1; slot >= 0 && spare_power() < 0; --slot) power[slot] = 0;
        report = spare_power() < 0 ? REPORT_STILL_SHORT : REPORT_SWITCHED_OFF;
    }
    report_once(CHIEF_ENGINEER, report);
}
