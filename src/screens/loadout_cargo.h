#pragma once

// What the Tactical loadout's cargo list and the Tradcom read of a craft's cargo.

// Units of an item kind held by the craft of a selection kind (0 the capital ship's stores, 2 shuttle
// `index`, 3 other craft `index`, 4 the transporter's reserve); 0 for any other kind or index. A
// shuttle's people kinds (445..461) are the ship's, counted in the stores.
int craft_cargo_count(int kind, int index, int item);

// The loadout functions of a craft, opened from the loadout bar.
// People: the seats of the selected craft (a snapshot of who is aboard), then the list of a roster
// category.
void loadout_seats_build(int kind, int index);
void people_list_draw(int category, bool reset);
// Cargo: the item list of a category for the selected craft.
void cargo_list_open(int category, bool reset);
// A drone's state and cargo.
void drone_page(int drone, bool reset);
