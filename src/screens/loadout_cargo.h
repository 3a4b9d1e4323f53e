#pragma once

// What the Tactical loadout's cargo list and the Tradcom read of a craft's cargo.

// Units of an item kind held by the craft of a selection kind (0 the capital ship's stores, 2 shuttle
// `index`, 3 other craft `index`, 4 the transporter's reserve); 0 for any other kind or index. A
// shuttle's people kinds (445..461) are the ship's, counted in the stores.
int craft_cargo_count(int kind, int index, int item);
