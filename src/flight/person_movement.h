#pragma once

struct DynamicObject;

// The movement step of a person over dt ms.
void move_person(DynamicObject* object, int dt);
// The ground under a person in a planet-surface region over dt seconds: gravity, landing, water, the
// ceiling with its thin air, and lying on slopes.
void person_ground_contact(DynamicObject* object, float dt);
// The commander on foot with the flight pack running or off the ground.
bool commander_airborne(const DynamicObject* object);
// The commander on foot: the last of the fleet slots.
bool is_fleet_slot_66(const DynamicObject* object);

// A person in water, over ms; and the use of its air supply over ms at rate percent of the frame time.
void wade_and_swim(DynamicObject* object, int ms);
void breathe(DynamicObject* object, int ms, int rate);
