#pragma once

// Shared by the Tactical loadout pages and the Tradcom: a message for the player in grey, in the
// default font, centred on x 172 at y 413 as a tooltip (it goes when the tooltip expires).
void trade_message(const char* text);
