#pragma once
#include "screens/config_screen.h"   // config_screen, 7
#include "screens/logistix_screen.h" // logistix_screen, 18

// The screens the dispatcher runs, by the ids it knows them by. Each runs its own loop and returns the
// id of the next screen (0 to leave, 20 to fly).

int navitron_screen();       // 8
int tradcom_screen();        // 9
int miscon_screen();         // 10
int roster_screen();         // 11
int commlink_screen();       // 17
int tactical_screen();       // 19
int save_game_screen();      // 25
int career_screen(int mode); // 26 (mode 0, restore), 27 and 11 without a commander (mode 1, new career)
// Readies the crew for a play screen (1, 2, 4, 5, 6); 0.
int prepare_crew_for_play();
