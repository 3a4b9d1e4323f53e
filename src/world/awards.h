#pragma once
#include <cstdint>

// The commander's score: experience points, credits and medals for what the player's side destroys,
// brings in on a tow and takes over. The amounts depend on the object's definition kind, on the races
// and castes of the object and of the player's object, and on how the object stands to the capital
// ship. Nothing changes without a player's object or a commander record.

struct DynamicObject;
struct WorldObject;
struct ShipRecord;

// Stations taken over since the scenario started (saved with the game as its low byte).
extern std::int32_t stations_taken;
// Set by the object update; the next frame drawn outside the external view clears it and gives the
// commander 10 demerits.
extern std::uint8_t service_award_flag;

// Experience and credits for a destroyed object; the killer may be null.
void award_kill_points(DynamicObject* victim, WorldObject* killer);
// Experience and credits for an object the player brought in on a tow (kinds 21..24).
void award_points(DynamicObject* object);
// Experience and medals for a station (kind 26) the player's object takes over.
void award_station_points(DynamicObject* station);
// 1 when the region index is one of the ship's patrol-zone regions (its `pz` list), else 0.
int region_in_patrol_zone(int region, const ShipRecord* ship);

// The commander's experience changed by n, held to the range of the record's field.
void add_experience(std::int64_t n);
