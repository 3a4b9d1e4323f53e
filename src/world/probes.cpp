/*
 * Moves the capital ship's probes through their slots and answers what they watch. probes_sync
 * fills slots from the pods in gamer, launch_probe turns a pod's item into a live object, and the
 * coverage and report calls search the slots for a probe reporting in a given region. The slot
 * state links these steps: sync leaves 1 where a pod holds an item, launch sets 2, and
 * probe_watches accepts 2 or 3. Launching does not write the slot's kind, so cover and rating rest
 * on the kind that probes_sync stored.
 */
#include "world/probes.h"

#include "core/debug_log.h"
#include "core/frame_state.h"
#include "crew/craft_weapons.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/launch.h"
#include "flight/orders.h"
#include "world/fleet_records.h"

char probe_report_text[PROBE_REPORT_TEXT_SIZE] = {};

namespace {

constexpr int POD_DEPLOYED = 10;

ShipRecord& capital_ship()
{
    return fleet_records[FLEET_CAPITAL_SHIP];
}

int probe_cover_value(int kind)
{
    switch (kind) {
    case 196:
        return 100;
    case 197:
        return 75;
    case 198:
        return 50;
    default:
        return 0;
    }
}

// A slot whose probe is out, reporting, in the region.
bool probe_watches(const ProbeSlot& slot, const Region* region)
{
    return (slot.state == 2 || slot.state == 3) && slot.busy == 0 && slot.probe && slot.probe->region == region;
}

} // namespace

DynamicObject* launch_probe(int i)
{
    if (i < 0 || i >= 10) return nullptr;
    ShipRecord& ship = capital_ship();
    if (ship.anomaly_link) return nullptr; // in hyperspace
    // Power is asked for before the pod is looked at, so a refusal is announced even when pod i
    // holds nothing.
    if (!request_craft_power(&ship, 5, 2)) {
        const char* voices[2] = {"JXV83KCM.WAV", nullptr};
        crew_message(3, message_text("JXV83KCM"), voices, 1000, 15, 4);
        return nullptr;
    }
    const int item = player_probe_item(i);
    if (item == 0 || item == EMPTY_ITEM || item == 9998) return nullptr;
    const int definition = weapon_class_by_item(item);
    if (definition == 0 || definition == EMPTY_ITEM || definition == 9998) return nullptr;
    MovingObject* launched = launch_object(ship.region, LAUNCH_PROBE, 0, nullptr, &ship, definition, nullptr, 1.0f, -1);
    auto* probe = static_cast<DynamicObject*>(launched);
    // The slot is written only once the probe exists, so a failed launch leaves its earlier
    // contents in place.
    if (!probe) return nullptr;
    ProbeSlot& slot = ship.probe_slots[i];
    slot.probe = probe;
    slot.number = i;
    slot.state = 2;
    slot.busy = 0;
    slot.launched_at = game_clock_minutes;
    slot.spare = 0;
    probe->region = ship.region;
    object_set_target(probe, nullptr);
    probe->mission = MISSION_PATROL;
    if (gamer) gamer->mark_probe_launched(i);
    const char* voices[2] = {"JXV82JNO.WAV", nullptr};
    crew_message(4, message_text("JXV82JNO"), voices, 500, 15, 0);
    return probe;
}

void probe_report_in_region(int /*code: the report's kind, the same message for all*/, Region* region)
{
    const ShipRecord& ship = capital_ship();
    if (ship.state != SLOT_IN_USE || !region) return;
    for (const ProbeSlot& slot : ship.probe_slots) {
        if (!probe_watches(slot, region)) continue;
        crew_message(0, probe_report_text, nullptr, 500, 15, 0);
        return;
    }
}

int probe_coverage(Region* region)
{
    if (!region) return 0;
    if (region->probe_coverage_cache != 0) return region->probe_coverage_cache;
    const ShipRecord& ship = capital_ship();
    if (ship.state != SLOT_IN_USE) return 0;
    int sum = 0;
    // One probe of kind 196 and one of 198 reporting here give 100 + 50 = 150. A region without
    // cover stores 0 and is therefore summed again on the next call.
    for (const ProbeSlot& slot : ship.probe_slots)
        if (probe_watches(slot, region)) sum += probe_cover_value(slot.kind);
    region->probe_coverage_cache = sum; // 0 means "compute again"
    return sum;
}

void probes_sync()
{
    if (!gamer || !player_object) return;
    ShipRecord& ship = capital_ship();
    for (int i = 0; i < 10; ++i) {
        ProbeSlot& slot = ship.probe_slots[i];
        const int item = gamer->probe_item[i];
        bool killed = false;
        if (item == EMPTY_ITEM && slot.probe) {
            kill_object(slot.probe, nullptr, 0, "Probe Detachment");
            killed = true;
        }
        // A deployed pod's probe stays out: resetting its slot would lose the pointer to a live
        // object.
        if (gamer->probe_state[i] == POD_DEPLOYED) continue;
        // The killed flag keeps a probe from being killed twice when its pod is both empty and not
        // deployed.
        if (slot.probe && !killed) kill_object(slot.probe, nullptr, 0, "Probe Detachment");
        probe_slot_reset(&slot);
        slot.number = i;
        slot.kind = item;
        if (item != EMPTY_ITEM) slot.state = 1;
    }
    debug_printf("probe 0 status is %d\n", gamer->probe_state[0]);
    debug_printf("probe 0 itm is %d\n", gamer->probe_item[0]);
}

int probe_kind_rating(const ProbeSlot* slot)
{
    if (!slot) return 0;
    switch (slot->kind) {
    case 196:
        return 8;
    case 197:
        return 6;
    case 198:
        return 4;
    default:
        return 0;
    }
}
