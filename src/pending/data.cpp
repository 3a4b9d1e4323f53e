// Placeholders of the game data definitions.
#include "pending/pending.h"
