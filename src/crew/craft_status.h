#pragma once

// What the commander's records tell about the player's fleet craft and the people aboard them that is
// not a plain field of the records: the average condition of a craft's systems, whether a fighter's
// crew lives, the kill counts and two settings of the game.

struct DynamicObject;
struct ShipRecord;

// The condition (0..100) of a fleet craft's gun system and of its engine system; a shuttle has no gun
// (0). Without a commander record nothing is known of damage: 100.
int craft_weapons_condition(ShipRecord* craft);
int craft_engines_condition(ShipRecord* craft);

// Average condition (0..100) of the systems the craft's class has; a person on foot: its life factor.
int craft_system_condition(const DynamicObject* craft);
// The fighter's crew still lives (the second vital value of its crew block).
bool craft_crew_alive(const DynamicObject* craft);

// A kill for the person of a roster index, or for the commander.
void crew_add_kill(int roster_index);
void commander_add_kill();

// The game's evacuation setting (1: a bailed-out crew may be picked up) and whether fighters may be
// lost.
int evacuation_setting();
bool fighter_loss_allowed();

struct AssetClass;
// The ship class of the craft of a fleet slot: the sixteenth fighter, shuttle and other craft (slots
// 16, 32, 48) keep their own when one is stored; while the capital ship is in use any other craft takes
// its entry of the player's ship class's craft lists; otherwise the player's ship class.
AssetClass* craft_asset_class(int slot);
// The name of the class of fighter, shuttle or other craft n (0..15); "" without one.
const char* fc_class_name(int n);
const char* sc_class_name(int n);
const char* oc_class_name(int n);
