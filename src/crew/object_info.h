#pragma once

// Names of races, affiliations (castes) and officer stations, looked up in the language texts.

// Fill the name tables; called at start-up and at every scenario restart.
void load_race_names();
void load_affiliation_names();
void load_station_names();
// The three-letter code of a race 0..14 ("---" outside).
const char* race_code(int race);
// The localised name of a race 0..14 ("---" outside).
const char* race_name(int race);

struct WorldObject;
// The display name of an object with its race and affiliation prefix.
const char* object_name(const WorldObject* object);
// The class flag word of an object: its definition's name flags, or a fixed word for an object that
// stands for a region content. 0x1000000: no collision, weapon or strike damage.
unsigned object_kind_flags(const WorldObject* object);
// The object stands for a region content of kind 1..3 (a planet, station or base).
bool object_is_base_feature(const WorldObject* object);
