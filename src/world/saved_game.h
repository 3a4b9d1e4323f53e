#pragma once

// Writes the running game to the saved game.
int save_game();
