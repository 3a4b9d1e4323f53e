#pragma once

struct Bitmap;

// The bitmaps of the most recently used planet textures and the 1 x 1 "FLAT_PLANET" bitmap; a slot is
// cleared when its bitmap is freed.
extern Bitmap* planet_texture_slots[4];
extern Bitmap* flat_planet_bitmap;

void pte_init();
void pte_free();
void planet_init();
void planet_textures_free();
// Restarts a running terrain engine (the world was freed).
void pte_restart();
// The terrain glue rebuilds its cached planet state on next use.
void pte_mark_dirty();
// Forgets the most recently used planet texture names.
void planet_texture_cache_clear();
struct Region;
// Adds a crater at (x, y) to the region's crater list when its planet is the current one.
void add_planet_crater(Region* region, double x, double y, float radius);
// The configuration value OptimizeModels.
bool config_optimize_models();

struct Region;
// The local time of day (0..1439 minutes) at a position of a planet-surface region; false off a planet.
bool local_planet_time(Region* region, double x, double y, double z, int& minutes);
