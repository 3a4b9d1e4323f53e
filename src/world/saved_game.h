#pragma once

// The profile of the saved game last restored, -1 when none.
extern int loaded_profile;

// Writes the running game to the saved game.
int save_game();
// Rebuilds the world from the saved game: 1 when one was read, 0 when there is none.
int restore_game();
