#pragma once

struct DynamicObject;
struct MovingObject;
struct Region;
struct ShipRecord;
struct WorldObject;

// What the player's fleet does each frame: a craft firing a weapon group, the capital ship's missiles
// at its extra designations, the fighter crews' condition reports, the power rebalance and the capital
// ship's consumption of tractor, cloak, shield and reactor resources with their refills from stores.

// Fires weapon group n of a fleet record: 1 every gun, 3 the turrets, 4 the launcher and 8 the mine of
// designation 0, 5 a pod; 2, 6 and 7 fire nothing. The last round or missile made, or null.
WorldObject* ship_fire_weapon(ShipRecord* ship, int group);
// Launches the capital ship's missiles at its designations 1..8 that are set to fire.
void launch_mtd_missiles();
// The condition reports of the fighter crews, and what becomes of a fighter whose pilot died.
void fighter_crew_status();
// A power shortfall of the commander record makes it rebalance.
void power_balance_step();
// While the player is in the capital ship and it has nothing left to fire, the crew says so.
void out_of_weapons_voice();
// The capital ship's tractor, cloak, shield and reactor use for one frame.
void capital_ship_resource_step();

// The launcher the ship actions fire through (launch_object; tests put their own).
using ShipLaunchFunction = MovingObject* (*)(Region* region, int type, int index, WorldObject* target,
                                              DynamicObject* launcher, int value, const char* name, float size,
                                              int crew_index);
extern ShipLaunchFunction ship_launch;

// Forgets which fighters' dead copilots have been reported.
void fighter_crew_reports_clear();
