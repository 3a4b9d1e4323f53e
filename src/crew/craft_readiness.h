#pragma once

struct AssetClass;
struct DynamicObject;
struct ShipRecord;

// The ship class of a fleet craft: the sixteenth fighter, shuttle and other craft (slots 16, 32, 48) keep
// a class of their own in their fleet record when one is stored; otherwise, while the capital ship's
// record is in use, a fighter, shuttle or other craft is entry slot - 1, slot - 17 or slot - 33 of the
// player's ship class's FC, SC or OC list (null past its end); anything else has the player's ship class.
AssetClass* craft_asset_class(const DynamicObject* craft);
// The same rule for the craft of fleet slot `slot`.
AssetClass* fleet_slot_asset(int slot);
// The name of the class of fighter, shuttle or other craft n (0..15) by the same rule; "" for none.
const char* fc_class_name(int n);
const char* sc_class_name(int n);
const char* oc_class_name(int n);
// The short flight-mode tag of the player's craft beside the speed tape (" TOWED ", " OFF ", " H/S ",
// and on a planet " LAND ", " TAXI ", " FLOAT ", " VTOL "); null for none.
const char* flight_mode_tag(const ShipRecord* craft);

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

// With the craft's IOD option on, a naval other craft (definition kind 17) whose selected weapon mount
// exists: whether mount 1 of group 0 exists.
bool naval_oc_has_mount(ShipRecord* craft);
