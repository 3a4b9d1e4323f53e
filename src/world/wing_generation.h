#pragma once

struct AgEntry;
struct AssetClass;
struct Region;

// 1 after a scenario start; scripts may switch it. Saved with the game.
extern int wing_generation_on;

// Generates the wing of an AG entry (the player's region or null) and queues the entry's next try.
void generate_wing(AgEntry* entry, Region* player_region);

// The boarding party a new wing of `race` may put aboard the capital ship when it is in the region:
// one of the ship-interior places 1..58 that the capital ship's class (`ship_class`) allows, and
// (random AND the entry's boarder mask) + 1 intruders taken aboard there one by one by `take_aboard`
// (which answers 255 when no post was free). Returns the number of calls made; no place allowed means
// no boarders.
int wing_boarders(const AgEntry& entry, Region* region, int race, const AssetClass* ship_class,
                  int (*take_aboard)(int location));
