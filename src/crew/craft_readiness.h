#pragma once

struct DynamicObject;
struct ShipRecord;

// Readiness of the capital ship's equipment; every other craft gets false.
// The quick jump drive may be used (a hyperjump then costs 10 energy units).
bool quick_jump_ready(DynamicObject* object);
// The energy units a hyperjump costs by the drive upgrades; 0 (no jump) with a drive system below 20.
int jump_energy_cost();
// The cloak detector works: cloaked objects show on the sensors.
bool cloak_detection_ready(DynamicObject* object);
// The random weapon keeps its charge while the cloak detector works.
bool can_arm_random_weapon(ShipRecord* ship);
// The random weapon (selection 20) may be fired; the first reason why not is said to the player.
bool random_weapon_checks(ShipRecord* craft);
// The readiness percent of capital-ship turret i; 100 without a commander record.
int turret_readiness(int turret);
// The craft is alive, not disabled, and its fire-control system works.
bool fire_control_ok(DynamicObject* craft);
// The condition of the craft's fire control (0 when it does not work).
int fire_control_condition(ShipRecord* craft);
// The craft has gun points and the system that works them.
bool guns_available(ShipRecord* craft);
// The craft has launchers and the systems that work them.
bool launchers_available(ShipRecord* craft);
// The capital ship's other launchers: its tubes, system 13 and one of 26, 25, 28.
bool launchers_alt_available(ShipRecord* craft);
// The capital ship and its class has system 20 (the cloak).
bool has_capital_system20(ShipRecord* craft);
// The capital ship has turrets and the class of the player's craft one of the turret systems 27, 61, 62.
bool system27_group_usable(ShipRecord* craft);
// The device of item 435 may be used: its state 2, three officers on station, power and drive systems.
bool item435_ready(ShipRecord* craft);

// A naval other craft whose selected weapon mount can be used.
bool naval_oc_has_mount(ShipRecord* craft);
