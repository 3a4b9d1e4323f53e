#pragma once
// What carriers, stations and buildings do with their launched craft and persons, and how an AI craft
// ends its business in a region. ai_break_off, ai_leave_region, ai_pass_leadership and
// ai_break_off_all_with_id are declared with the order setters (flight/orders.h).
#include "flight/orders.h"

struct DynamicObject;
struct WorldObject;

// Launches up to `count` objects from free launch slots (kind and definition 0 mean any) against the
// attacker (or none); returns the first launched, or an object already chasing the attacker, or null.
DynamicObject* launch_from_carrier(DynamicObject* carrier, WorldObject* attacker, int kind, int definition_index,
                                   int count);
// Sends defenders after the attacker: the counts are numbers of persons and of objects of definition
// kinds 18, 19, 22, 23, 24, 21 and 20 wanted; busy ones are subtracted, idle ones re-tasked first.
void launch_defenders(DynamicObject* carrier, WorldObject* attacker, int persons, int k18, int k19, int k22, int k23,
                      int k24, int k21, int k20);
// The caste order of leaving through a planet or moon of the region.
void ai_leave_to_feature(DynamicObject* object);
// A random feature object of the region: types 1..3 with first_group, 4..6 with second_group; null
// after ten misses, in a planet region or without contents.
WorldObject* random_region_feature(DynamicObject* object, int second_group, int first_group);
// Rescue shuttles for the carrier's launched craft in trouble.
void ai_send_rescue(DynamicObject* carrier);
// Tows a disabled object of the region to a friendly station, or goes home.
void ai_tow_disabled_to_station(DynamicObject* tower);
