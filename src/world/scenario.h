#pragma once

// Builds the world for play: restores the saved game or starts a new scenario.
void restart();
// Frees the world: regions' contents, groups, events, and resets the fleet records.
void free_world();
// Minutes added to the game clock before a planet's day clock is set; 0 after a scenario restart.
extern int planet_clock_offset;
