#pragma once

// Craft leaving their carrier: a fleet record's craft is filled from its class and its record in the
// commander record, placed beside the carrier and linked into the region; the commander on foot is set
// down the same way.

struct Region;
struct ShipRecord;
struct Vector3d;

// The record's craft leaves the carrier into the carrier's region (or the given one). Null when the
// launch is refused or fails; a refusal is reported by the crew and leaves the record as it was.
ShipRecord* LaunchCraft(ShipRecord* record, ShipRecord* carrier, Region* region);
// Fighter k (0..15, fleet slot k + 1) and shuttle k (0..15, slot k + 17) leave the capital ship.
void launch_fighter_craft(int k);
void launch_shuttle_craft(int k);
// The offset in the carrier's frame where the craft of a fleet slot appears, and the offset from there
// of the point it faces (turned by the carrier for an other craft, taken as the carrier's first axis
// for the commander on foot).
void launch_offsets(int slot, double carrier_radius, double craft_radius, Vector3d* offset, Vector3d* facing);
// The first-person eye offset of the commander's on-foot record, by his person model.
void set_person_eye_offset(ShipRecord* record);
