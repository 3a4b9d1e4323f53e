#pragma once

struct AgEntry;
struct Region;

// Generates the wing of an AG entry (the player's region or null) and queues the entry's next try.
void generate_wing(AgEntry* entry, Region* player_region);
