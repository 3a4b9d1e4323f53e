#pragma once
#include <cstdint>

// Freeing what an object owns. Everything the record owns is allocated with new: the arrays (tracked,
// fighter_slots, launch_slots, missile_tubes, missiles, turrets, gun_points, pz, pp, pa, pr,
// cargo_packed, cargo_unpacked), the texts (pilot_name, display_name, extra_text_a, extra_text_b,
// craft_text) and the script bytes with new[]; the attached, timed and relation nodes one by one.

struct DynamicObject;

// Frees everything the object's initialisation and life allocated and leaves each pointer null. The
// model instance (and a person's first-person character) goes too unless keep_model is set.
void release_dynamic(DynamicObject* object, bool keep_model);

// The air a person carries, in ms: 30 minutes, or 59 with the cheat switch.
std::int32_t max_oxygen_ms(const DynamicObject* person);

// Mission scripts take an object out of the world (vanished when it has a wreck time, else hidden) and
// bring a hidden one back at its next update.
void deactivate_object(DynamicObject* object);
void activate_object(DynamicObject* object);
// The fleet records, the tactical screen and the objects of the object's region stop pointing at it
// (a craft that cloaks or beams away); missiles keep their targets.
void remove_fleet_references(DynamicObject* object);
