#pragma once
#include <cstdint>

// What the ship's computer screens look at: a deck of the capital ship or one of its carried craft (the
// selection `craft_selection_kind` / `craft_selection_index`, screens/screen_chrome.h), the ship systems
// that belong to it and small questions about its state. Kinds: 0 the capital ship's decks, 1 fighters
// (FC), 2 shuttles (SC), 3 other craft (OC), 4 TP and 5 drones for the Tactical computer. Everything is
// read from the commander record and the ship's class; nothing here writes them.

struct AssetClass;
struct ShipSystem;

// First and last ship-system index (inclusive) of deck or craft k of kinds 0..3; decks use entries 0..3.
extern const std::int32_t system_range_table[4][16][2];
// The table's entry, or false for a kind or index outside it.
bool system_range(int kind, int index, int& first, int& last);

// 4 decks for kind 0; the class's fighters, shuttles or other craft for kinds 1..3; 0 otherwise.
int craft_count_of_type(int kind);
// The class of craft `index` of a kind (a negative index is the first, one past the end the last); the
// ship's own class for kind 0, any other kind or an empty list. Null without a ship class.
AssetClass* craft_kind_class(int kind, int index);
// System n of the deck (n counted from the deck's first) or of the craft; null outside the record.
ShipSystem* craft_system_record(int kind, int index, int n);
// The system-definition index of that system, -1 when the class lacks it (or there is no such system).
int craft_system_def(int kind, int index, int n);

bool craft_is_destroyed(int kind, int index);
// Only while the commander is aboard the capital ship.
bool craft_is_deployed(int kind, int index);
bool craft_is_available(int kind, int index);
bool craft_is_present(int kind, int index);
// Work may be ordered on its systems: always for a deck; a craft that is home, whole and usable.
bool craft_workable(int kind, int index);

// "  DECK  1", "FC  3", "TP " ...; empty for a negative index. One buffer, overwritten by the next call.
const char* craft_label(int kind, int index);
// "CC DECK 2", "SC4", "CC" ...; the prefix alone for kind 4 or a negative index. A buffer of its own.
const char* craft_short_label(int kind, int index);

// The list colour of a ship system by its state and condition.
std::uint32_t system_list_colour(int state, int condition);

// Capacity of bay row 0..3 of the selected craft (cargo and weapon bays of the ship, a shuttle's hold and
// drone, an other craft's hold and pod slots).
int logistix_bay_capacity(int bay);

// The base the commander is docked at serves him from its own stock without payment.
bool friendly_base_service();
