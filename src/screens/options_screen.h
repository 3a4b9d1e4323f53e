#pragma once
#include <cstdint>

// The configuration screen run from the game (the start menu passes 1, flight 0: 1 opens a scene of its
// own), then what the player changed applied to the running game: sound, controls, shader quality,
// environment map, gamma and the window size.
void options_screen(int in_game);

// Sees each thing options_screen applies: "sound-restart", "gamma G", "quality Q", "envmap 0|1",
// "resize WxH" (tests and the screen driver).
extern void (*options_applied_observer)(const char* what);

// Records in the commander record where the player object is: its region's name, less the last
// character outside planet surfaces.
void player_store_location();
