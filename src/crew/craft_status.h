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
// The crew of a fighter, shuttle or other craft still lives: someone the commander record has aboard
// (a fighter's assigned pilot and copilot, the people of a shuttle or other craft) has life left, or
// nobody is aboard. Any other craft, and any craft without a commander record: true.
bool craft_crew_alive(const DynamicObject* craft);

// A confirmed kill for the pilot of a roster index (nothing for anyone else), or for the commander's
// own person.
void crew_add_kill(int roster_index);
void commander_add_kill();

// The game's evacuation setting (1: a bailed-out crew may be picked up; 0, the game's own value: the
// pod's crew is lost at once) and whether fighters may be lost. The game offers no choice of either;
// the simulation harness sets the evacuation setting to fly a rescue.
extern int evacuation_setting;
constexpr bool fighter_loss_allowed = true;

