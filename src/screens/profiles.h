#pragma once

// Saves the player profile (nothing for a start-menu commander).
int save_profile(int value);
