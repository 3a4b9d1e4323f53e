#pragma once

// Loads the race and caste alliances.
void alliance_init();
