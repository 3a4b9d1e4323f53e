#include "world/saved_game.h"

int loaded_profile = -1;
