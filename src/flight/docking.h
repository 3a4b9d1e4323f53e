#pragma once

struct DynamicObject;
struct WorldObject;

// Docking requests of the player and the landing of craft and people on their carriers.

// The object the current request works on (kept until its questions are answered), the station or
// base last classified, and the craft the commander on foot boards.
extern WorldObject* dock_candidate;
extern DynamicObject* docking_station;
extern DynamicObject* boarding_target;

// The player asks to dock with the selected target: hold pattern and landing on the capital ship,
// boarding on foot, a vehicle into its shuttle, the capital ship at headquarters, a base or a station.
void RequestDocking();
// 0 none, 1 headquarters, 2 station or base, 4 the capital ship or a command craft, 5 a planetary body,
// 6 a fleet shuttle, 7 a fleet other craft, 8 a fleet fighter.
int docking_target_kind(WorldObject* object);
// The dock name of the object's class (variable 24, through its parents); null when none or empty.
const char* dock_name_of_object(const WorldObject* object);
// True when the player's craft is close enough to its selected target (it reports otherwise).
bool check_dock_range();
// True when the player's own craft is not cloaked (it reports otherwise).
bool check_dock_cloaked();
// Each asks its question and gives true, or gives false without asking.
bool ask_capture();
bool ask_deliver();
// The player's answers to the capture (prompt 14) and delivery (prompt 6) questions.
void answer_capture(bool yes);
void answer_delivery(bool yes);
// Prisoners and intruders leave the ship when it docks (the capital ship only).
void release_detainees();
// The flight ends at a station or base, or at headquarters or a base, and its screen opens.
void dock_at_station();
void dock_at_base();
// The commander on foot boards the selected craft (a fighter's pilot gets out first).
void board_craft_on_foot();
void finish_boarding();

// A fleet craft or a person docks with its carrier and is booked back into the commander record; true
// when it left its region.
bool finish_docking(DynamicObject* carrier, DynamicObject* craft);
// The per-frame countdown of the hold patterns.
void fleet_slot_timers_step();
// The player's craft of the slot asks to land on the capital ship (it may have to hold first).
void enter_hold_pattern(int slot);
// Lands the craft of the slot on its carrier now, unless the player's hold timer still runs.
void land_held_craft(int slot, DynamicObject* carrier);
// The capital ship recovers the fleet craft it tows.
void recover_craft();
