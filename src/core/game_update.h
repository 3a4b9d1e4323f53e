#pragma once

// One game: the per-frame loop until the game ends. 1 quit, 2 back to the start menu, 3 quit without
// saving.
int game_update();
