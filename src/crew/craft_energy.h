#pragma once
#include <cstdint>

struct ShipRecord;
struct WorldObject;

// The fleet craft's energy each frame: fuel turned into energy, shared among the five work slots
// (0 power plant, 1 weapons, 2 shield, 3 and 4 the flight and ground movement), the shield moved toward
// its setting, the weapons charged and the scanned contact identified.

// Adds an amount to the demand of work slot s, scaled by the slot's scale and time base; nothing for an
// amount below 1 or a slot without a scale.
void add_power_demand(ShipRecord* record, int slot, float amount);
// The record's energy, shield, weapon charge and scan of one frame; nothing unless it is in use.
void update_ship_records(ShipRecord* record);
// Identification of a contact by a scanner with an amount of scanning; complete at 8388608.
void scan_contact_step(WorldObject* contact, ShipRecord* scanner, std::int32_t amount, bool ignore_cloak);
// The time a craft's weapons take to charge fully, in ms: its definition's gun reload time (0: none).
std::int32_t craft_charge_time(const ShipRecord* record);

// Identification progress of a complete identification, and where a count completes.
constexpr std::int32_t IDENTIFICATION_COMPLETE = 0x7fffffff;
constexpr std::int32_t IDENTIFICATION_END = 8388608;
