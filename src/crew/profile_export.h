#pragma once

// Copies the commander's profile into the 27 settings of section "player" of the game configuration
// and writes the configuration file, so that the front end can show a career without reading its save.
// Without a commander record nothing is set and nothing is written.
void export_profile();
