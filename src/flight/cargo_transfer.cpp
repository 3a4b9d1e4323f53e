// The cargo transfer buffer, the holds of every kind of holder, and the cargo craft's loading and
// delivery.
#include "flight/cargo_transfer.h"

#include "core/error_log.h"
#include "core/fatal_error.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "data/item_defs.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/launch.h"
#include "dynamics/orders.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

// The contents outlive a transfer: deliver_cargo, for one, leaves the delivered counts here. Since
// cargo_to_buffer adds to what it finds, a new transfer has to start with a clear.
std::int16_t cargo_transfer_buffer[COMMODITY_COUNT] = {};

namespace {

// Fleet slots 17 to 32 are shuttle records 0 to 15, and slots 33 to 48 are other craft records 0
// to 15. The two ranges must stay adjoining, because load_cargo_craft tests them as one.
constexpr int FIRST_SHUTTLE = 17, LAST_SHUTTLE = 32;
constexpr int FIRST_OTHER_CRAFT = 33, LAST_OTHER_CRAFT = 48;
constexpr int DRONE_SLOTS = 10;
// Kind 0 is a real item, so an empty slot needs a mark outside 0 to 461.
constexpr std::int16_t DRONE_SLOT_EMPTY = 9999;
constexpr int DRONE_KIND = 18;

std::int16_t saturated(long value)
{
    return static_cast<std::int16_t>(std::clamp(value, -32767L, 32767L));
}

// A sum past the limit is cut, not wrapped: 32000 plus 1000 leaves 32767. Kinds outside the table
// are dropped without a message.
void buffer_add(int kind, long count)
{
    if (kind < 0 || kind >= COMMODITY_COUNT) return;
    cargo_transfer_buffer[kind] = saturated(cargo_transfer_buffer[kind] + count);
}

int kind_of(const DynamicObject* o)
{
    return o->definition ? o->definition->kind : -1;
}

// The drone record of one of the capital ship's deployed drones, null for any other object.
DroneRecord* drone_record_of(const DynamicObject* o)
{
    if (!gamer || kind_of(o) != DRONE_KIND) return nullptr;
    // Slot and record share the index: the drone in drone_slots[n] keeps its goods in
    // gamer->drones[n]. A drone of the right kind that sits in none of the 16 slots has no record
    // and falls through to the other kinds of holder.
    for (int n = 0; n < 16; ++n)
        if (fleet_records[FLEET_CAPITAL_SHIP].drone_slots[n] == o) return &gamer->drones[n];
    return nullptr;
}

// The cargo counts of the shuttle or other craft record of a fleet slot, null for other slots.
std::int16_t* craft_hold_of(int slot)
{
    // Without a commander there are no craft records, and callers take the null as "no such hold".
    // Slot 35, for example, gives other_craft[2].
    if (!gamer) return nullptr;
    if (slot >= FIRST_SHUTTLE && slot <= LAST_SHUTTLE) return gamer->shuttles[slot - FIRST_SHUTTLE].cargo;
    if (slot >= FIRST_OTHER_CRAFT && slot <= LAST_OTHER_CRAFT) return gamer->other_craft[slot - FIRST_OTHER_CRAFT].cargo;
    return nullptr;
}

bool is_capital_holder(const DynamicObject* o)
{
    return gamer && o->fleet_slot == FLEET_CAPITAL_SHIP;
}

CrewMember* crew_holder(const DynamicObject* o)
{
    return o->crew_index >= 0 ? crew_member_by_index(o->crew_index) : nullptr;
}

void pairs_to_buffer(const DynamicObject* o)
{
    if (!o->cargo_packed) return;
    // Two pairs of the same kind add up here, whereas cargo_unpack_hold keeps only the later one.
    for (int i = 0; i < o->cargo_pairs; ++i) buffer_add(o->cargo_packed[i].commodity, o->cargo_packed[i].count);
}

// The object's pairs become the buffer's entries from `first_kind` on (kinds with a count, in
// increasing order).
void pairs_from_buffer(DynamicObject* o, int first_kind = 0)
{
    delete[] o->cargo_packed;
    o->cargo_packed = nullptr;
    int n = 0;
    // The counting pass and the filling pass must use the same test, since the array has exactly
    // as many places as the first pass found. With nothing to store, the object is left with a
    // null array and a count of 0.
    for (int k = first_kind; k < COMMODITY_COUNT; ++k)
        if (cargo_transfer_buffer[k] != 0) ++n;
    o->cargo_pairs = n;
    if (n == 0) return;
    o->cargo_packed = new (std::nothrow) CargoPair[static_cast<std::size_t>(n)];
    if (!o->cargo_packed) out_of_memory("Dyn_ai", __LINE__);
    int i = 0;
    for (int k = first_kind; k < COMMODITY_COUNT; ++k)
        if (cargo_transfer_buffer[k] != 0)
            o->cargo_packed[i++] = CargoPair{static_cast<std::int16_t>(k), cargo_transfer_buffer[k]};
}

// A drone keeps ten (kind, count) slots. Kinds past the tenth go to its pairs, so nothing is lost.
void drone_from_buffer(DynamicObject* o, DroneRecord& drone)
{
    // k is declared outside the loop because it carries on into the pairs: when the tenth slot is
    // filled it stands one past the last kind stored. With 12 kinds in the buffer, ten go to the
    // slots and the search for the last two starts at k, so no kind is stored twice.
    int slot = 0, k = 0;
    for (; k < COMMODITY_COUNT && slot < DRONE_SLOTS; ++k) {
        if (cargo_transfer_buffer[k] == 0) continue;
        drone.held_items[slot] = static_cast<std::int16_t>(k);
        drone.held_counts[slot] = cargo_transfer_buffer[k];
        ++slot;
    }
    // Unused slots are overwritten too; otherwise goods from an earlier hold would be read back by
    // cargo_to_buffer.
    for (; slot < DRONE_SLOTS; ++slot) {
        drone.held_items[slot] = DRONE_SLOT_EMPTY;
        drone.held_counts[slot] = 0;
    }
    // This also runs when the slots took everything, and then clears any pairs left from before.
    pairs_from_buffer(o, k);
    if (o->cargo_pairs > 0)
        append_debug_log("Drone holds " + std::to_string(DRONE_SLOTS + o->cargo_pairs) +
                         " item kinds; the kinds past its ten slots are kept in its hold");
}

void allocate_unpacked(DynamicObject* o)
{
    // An existing array is kept as it is, and a new one is not zeroed. Both callers therefore
    // write all 462 entries straight afterwards.
    if (o->cargo_unpacked) return;
    o->cargo_unpacked = new (std::nothrow) std::int16_t[COMMODITY_COUNT];
    if (!o->cargo_unpacked) out_of_memory("Dyn_ai", __LINE__);
}

// The format must take an int and then a string, in that order. Text beyond the 160 characters is
// cut.
void craft_message(const char* format, int number, const char* key)
{
    char text[160];
    std::snprintf(text, sizeof text, format, number, message_text(key));
    crew_message(0, text, nullptr, 1000, 15, 0);
}

// Loads the other's pairs unit by unit into a craft hold while space lasts; false when the craft filled
// up before the last unit.
bool load_into_hold(DynamicObject* craft, DynamicObject* other, std::int16_t* hold, int space, const char* format,
                    int number)
{
    // An empty source counts as done, not as a failure, so load_cargo_craft goes on to its last
    // step.
    if (other->cargo_pairs == 0 || !other->cargo_packed) {
        craft_message(format, number, "DYN_AI_EMPTY");
        return true;
    }
    for (int i = 0; i < other->cargo_pairs; ++i) {
        CargoPair& pair = other->cargo_packed[i];
        if (pair.commodity < 0 || pair.commodity >= COMMODITY_COUNT) continue;
        const int unit = item_component_disp(pair.commodity);
        for (int n = pair.count; n > 0; --n) {
            // The room is tested before the unit moves, so the hold cannot go over its space. With
            // space 5, units of 2 and a count of 4, two units are loaded, and the third is refused
            // with 1 left; the pair keeps a count of 2.
            if (space - unit < 0) {
                craft_message(format, number, "DYN_AI_FULL");
                // The player's own craft gets the message but no order, so it is not turned round
                // under the player.
                if (craft != player_object) order_return_to_base(craft);
                return false;
            }
            // The pair is lowered with each unit, so what remains with the other object is right
            // at whatever point loading stops.
            --pair.count;
            space -= unit;
            hold[pair.commodity] = saturated(hold[pair.commodity] + 1L);
        }
    }
    craft_message(format, number, "DYN_AI_LOADED");
    return true;
}

} // namespace

void clear_cargo_buffer()
{
    std::memset(cargo_transfer_buffer, 0, sizeof cargo_transfer_buffer);
}

void clear_cargo_buffer_range(int from, int to)
{
    // Capping comes before the range test, so a range wholly past the table does nothing: 470 to
    // 480 becomes 470 to 461 and is turned away.
    to = std::min(to, COMMODITY_COUNT - 1);
    if (from < 0 || to < from) return;
    for (int k = from; k <= to; ++k) cargo_transfer_buffer[k] = 0;
}

bool is_npc_person(const DynamicObject* object)
{
    return object && definition_is_person(object->definition) && object->crew_index < 0;
}

void cargo_pack_hold(DynamicObject* object)
{
    // Without unpacked counts there is nothing to pack from: the pairs stay the hold.
    if (!object || !object->cargo_unpacked) return;
    int n = 0;
    for (int k = 0; k < COMMODITY_COUNT; ++k)
        if (object->cargo_unpacked[k] != 0) ++n;
    delete[] object->cargo_packed;
    object->cargo_packed = nullptr;
    object->cargo_pairs = n;
    if (n == 0) return;
    object->cargo_packed = new (std::nothrow) CargoPair[static_cast<std::size_t>(n)];
    if (!object->cargo_packed) out_of_memory("Dyn_ai", __LINE__);
    int i = 0;
    for (int k = 0; k < COMMODITY_COUNT; ++k)
        if (object->cargo_unpacked[k] != 0)
            object->cargo_packed[i++] = CargoPair{static_cast<std::int16_t>(k), object->cargo_unpacked[k]};
}

void cargo_unpack_hold(DynamicObject* object)
{
    if (!object) return;
    allocate_unpacked(object);
    // Kinds without a pair must read as zero and not as what an earlier unpacking left. An object
    // with no pairs ends up with all counts at zero.
    std::fill_n(object->cargo_unpacked, COMMODITY_COUNT, std::int16_t(0));
    if (!object->cargo_packed) return;
    for (int i = 0; i < object->cargo_pairs; ++i) {
        const CargoPair& pair = object->cargo_packed[i];
        if (pair.commodity >= 0 && pair.commodity < COMMODITY_COUNT) object->cargo_unpacked[pair.commodity] = pair.count;
    }
}

// The first kind of holder that matches supplies the goods, and the rest are not looked at. The
// plain pairs come last, as the fallback for objects that keep no hold elsewhere.
void cargo_to_buffer(DynamicObject* object)
{
    if (!object) return;
    if (const DroneRecord* drone = drone_record_of(object)) {
        for (int i = 0; i < DRONE_SLOTS; ++i)
            if (drone->held_items[i] != DRONE_SLOT_EMPTY) buffer_add(drone->held_items[i], drone->held_counts[i]);
        pairs_to_buffer(object); // the kinds past its ten slots, if any
        return;
    }
    if (is_capital_holder(object)) {
        for (int k = 0; k < COMMODITY_COUNT; ++k) buffer_add(k, gamer->item_count(k));
        return;
    }
    if (const std::int16_t* hold = craft_hold_of(object->fleet_slot)) {
        for (int k = 0; k < COMMODITY_COUNT; ++k) buffer_add(k, hold[k]);
        return;
    }
    if (const CrewMember* person = crew_holder(object)) {
        for (int k = 0; k < COMMODITY_COUNT; ++k) buffer_add(k, person->kit[k]);
        return;
    }
    if (is_npc_person(object)) {
        if (object->cargo_unpacked)
            for (int k = 0; k < COMMODITY_COUNT; ++k) buffer_add(k, object->cargo_unpacked[k]);
        return;
    }
    pairs_to_buffer(object);
}

// The holder's old goods are replaced, not added to. To add goods, put the holder's own into the
// buffer first, as load_cargo_craft does. The buffer itself is left unchanged.
void cargo_from_buffer(DynamicObject* object)
{
    if (!object) return;
    if (CrewMember* person = crew_holder(object)) {
        std::copy_n(cargo_transfer_buffer, COMMODITY_COUNT, person->kit);
        return;
    }
    if (is_capital_holder(object)) {
        // The stores are changed by the difference: with 8 in store and 5 in the buffer, -3 is
        // passed.
        for (int k = 0; k < COMMODITY_COUNT; ++k) gamer->add_items(k, cargo_transfer_buffer[k] - gamer->item_count(k));
        return;
    }
    if (std::int16_t* hold = craft_hold_of(object->fleet_slot)) {
        std::copy_n(cargo_transfer_buffer, COMMODITY_COUNT, hold);
        return;
    }
    if (DroneRecord* drone = drone_record_of(object)) {
        drone_from_buffer(object, *drone);
        return;
    }
    if (is_npc_person(object)) {
        // The unpacked counts are the hold; the pairs follow them so that the count and array agree.
        allocate_unpacked(object);
        std::copy_n(cargo_transfer_buffer, COMMODITY_COUNT, object->cargo_unpacked);
        cargo_pack_hold(object);
        return;
    }
    pairs_from_buffer(object);
}

void load_cargo_craft(DynamicObject* craft, DynamicObject* other, int from, int to)
{
    if (!craft || !other || other->life_state != LIFE_ACTIVE) return;
    const int slot = craft->fleet_slot;
    if (slot < 1) {
        clear_cargo_buffer();
        cargo_to_buffer(other);
        // The range is cleared before the craft's own goods are added, so the craft keeps what it
        // already had of those kinds.
        if (from != 0 && to != 0) clear_cargo_buffer_range(from, to);
        cargo_to_buffer(craft);
        cargo_from_buffer(craft);
        // Writing an empty buffer into the other object is what empties it; this must wait until
        // the craft has received the goods.
        clear_cargo_buffer();
        cargo_from_buffer(other);
    } else if (slot >= FIRST_SHUTTLE && slot <= LAST_OTHER_CRAFT) {
        std::int16_t* hold = craft_hold_of(slot);
        if (!hold) return; // no commander record keeps the craft's hold
        const bool shuttle = slot <= LAST_SHUTTLE;
        // Messages count from 1: slot 17 is reported as SC-1 and slot 34 as OV-2.
        const int k = slot - (shuttle ? FIRST_SHUTTLE : FIRST_OTHER_CRAFT);
        const int space = shuttle ? gamer->shuttle_cargo_space(k) : gamer->oc_cargo_space(k);
        // A craft that filled up leaves the rest with the other, which stays.
        if (!load_into_hold(craft, other, hold, space, shuttle ? "SC-%d: %s" : "OV-%d: %s", k + 1)) return;
    }
    // An object of kind 4 is removed once its goods are taken.
    if (kind_of(other) == 4) vanish_object(other);
}

void deliver_cargo(DynamicObject* craft)
{
    clear_cargo_buffer();
    if (!craft) return;
    std::int16_t* hold = craft_hold_of(craft->fleet_slot);
    if (!hold) return;
    bool moved = false;
    for (int k = 0; k < COMMODITY_COUNT; ++k) {
        if (hold[k] == 0) continue;
        // From here until the pod is filled, the buffer holds the only copy of these goods.
        cargo_transfer_buffer[k] = hold[k];
        hold[k] = 0;
        moved = true;
    }
    // An empty hold launches no pod.
    if (!moved) return;
    DynamicObject* pod =
        as_dynamic(launch_object(craft->region, LAUNCH_BEHIND, 0, nullptr, craft, 0, "CARGO2.3D", 1.0f, -1));
    if (!pod) {
        // No pod could be made: the goods stay aboard.
        std::copy_n(cargo_transfer_buffer, COMMODITY_COUNT, hold);
        append_debug_log("No cargo pod could be made; the hold stays aboard");
        return;
    }
    order_halt(pod);
    cargo_from_buffer(pod);
}
