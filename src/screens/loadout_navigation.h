#pragma once

// Shared by the Tactical loadout pages and the Tradcom: a message for the player in grey, in the
// default font, centred on x 172 at y 413 as a tooltip (it goes when the tooltip expires).
void trade_message(const char* text);

// The loadout page's selection kinds (craft_selection_kind): 0 the capital ship, 1 fighters, 2 shuttles,
// 3 other craft, 4 the transporter, 5 a drone.

// Takes the function content (zone layers 3 and up) off the page.
void loadout_clear_content();
// Before a craft's function opens: 0 nothing to report, 1 a destroyed or ejected craft was reported
// (with its replacement offer), 2 the craft is not on board.
int craft_replacement_check(int kind, int index, int function);
// The capital ship class's capacity of bay 0, 1 (cargo bays) or 2, 3 (weapon bays); 0 for a bay the
// class lacks or any other number.
int ship_bay_capacity(int bay);
