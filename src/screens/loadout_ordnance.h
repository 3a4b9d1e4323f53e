#pragma once
#include <cstdint>
#include <string>

// The Tactical loadout's ordnance lists: the weapon slots of a fighter or other craft, and the capital
// ship's weapon, probe and mine slots. Each row is one item kind of the list's range with the stores'
// count and the count loaded; its arrows load one into the first free slot or take one out. A panel at the
// right shows the free space of the ship's weapon bays and the free slots of the list.
//
// `kind` is a selection kind (0 the capital ship, 1 a fighter, another kind an other craft); `b` the
// craft's index, or for the capital ship the list: 0 weapons (20 slots), 1 probes, 2 mines (10 each).

struct HotZone;

inline constexpr int ORDNANCE_ROWS = 20;
inline constexpr int ORDNANCE_COUNTERS = 30;

// The range of the list shown (inclusive), the list (0 weapons, 1 probes, 2 mines; 0 for a craft), the
// loaded count of item ordnance_first + i, and the item whose row changed last (-1 none).
extern std::int16_t ordnance_first;
extern std::int16_t ordnance_last;
extern std::int32_t ordnance_list_kind;
extern std::int16_t ordnance_loaded_counts[ORDNANCE_COUNTERS];
extern std::int32_t ordnance_changed_item;

// Opens list 0 (the weapons of the selected kind), 1 (probes) or 2 (mines) from its first item.
void ordnance_list_open(int list);
void ordnance_list_draw(bool header);
void ordnance_row_draw(int row, bool workable);
void ordnance_count_loaded(int kind, int b);
// The first empty slot, -1 when none.
int ordnance_free_slot(int kind, int b);
void ordnance_load_slot(int kind, int b, int slot, int item);
// Takes one `item` out of the first slot that holds it and can give it up: the item (9999 when the slot
// could not be emptied), or 0 after "NOTHING TO UNLOAD".
int ordnance_unload_item(int kind, int b, int item);
// Empties a slot into the stores: its item (9999 for an empty slot or a deployed probe, which stays).
int ordnance_unload_slot(int kind, int b, int slot);
int ordnance_free_slots(int kind, int b);
// The free space of the weapon bays and the free slots of the list; `keep` leaves the panel's background.
void ordnance_bay_panel(bool keep, int item);

// The load arrow's rule: one `item` from the stores into the first free slot. Null, or the refusal
// ("INSUFFICIENT BAY SPACE"); an item the stores lack is quietly not loaded.
const char* ordnance_load_item(int kind, int b, int item);
// The slot owner of the selection: the craft's index, or the capital ship's list.
int ordnance_slot_owner();

// A row as it is drawn: the item, its name, the stock text ("UNLIMITED" or " N"), the count loaded, the
// colour and whether the arrows stand.
struct OrdnanceRow {
    int item = 0;
    std::string name;
    std::string stock;
    int loaded = 0;
    std::uint32_t colour = 0;
    bool arrows = false;
};
// The row of `item` from the counters of the last count.
OrdnanceRow ordnance_row_view(int item, bool workable);
// The panel's slot line: its label ("CC WEAPON SLOTS", "FC1 WEAPON SLOTS" ...), the free slots and all.
struct OrdnanceSlotLine {
    std::string label;
    int free = 0;
    int total = 0;
};
OrdnanceSlotLine ordnance_slot_line();

std::int32_t ordnance_load_clicked(HotZone* zone);
std::int32_t ordnance_unload_clicked(HotZone* zone);
std::int32_t ordnance_scroll_clicked(HotZone* zone);
