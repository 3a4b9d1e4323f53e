#pragma once
#include <cstdint>

// Goods move between holders through one buffer of 462 item counts: a transfer clears it, adds the
// goods of one or more holders (cargo_to_buffer) and writes it into a holder (cargo_from_buffer), which
// then holds exactly what the buffer holds. The holders: a deployed drone (its drone record), the
// capital ship (the commander record's stores), a shuttle or other craft (its craft record), a crew
// member (its kit), an NPC person (its unpacked counts) and any other object (its packed pairs).

struct DynamicObject;

constexpr int COMMODITY_COUNT = 462;
// Every entry stays within -32767..32767: adding holders saturates.
extern std::int16_t cargo_transfer_buffer[COMMODITY_COUNT];

void clear_cargo_buffer();
// Clears entries from..to (to capped at 461); nothing unless 0 <= from <= to.
void clear_cargo_buffer_range(int from, int to);
// A person kind that stands for no crew member.
bool is_npc_person(const DynamicObject* object);
// Rebuilds the pairs from the unpacked counts (kinds with a non-zero count, in increasing order).
void cargo_pack_hold(DynamicObject* object);
// Unpacks the pairs into the 462 counts (allocated on first use); a later pair of a kind wins.
void cargo_unpack_hold(DynamicObject* object);
// Adds the holder's goods to the buffer; the holder keeps them.
void cargo_to_buffer(DynamicObject* object);
// The holder's goods become the buffer.
void cargo_from_buffer(DynamicObject* object);

// Moves goods between a craft and the object it reached, leaving out the kinds from..to (0, 0: none).
void load_cargo_craft(DynamicObject* craft, DynamicObject* other, int from, int to);
// Drops the whole hold of a shuttle or other craft as a cargo pod.
void deliver_cargo(DynamicObject* craft);
