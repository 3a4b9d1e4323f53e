#pragma once

// Saves the commander's profile into its save slot and writes the configuration file; nothing for an
// instant-action game. With `run_step` the strategic step runs first. 0.
int save_profile(int run_step);
