#pragma once
#include <cstdint>

struct Bitmap;

// The bitmaps of the most recently used planet textures and the 1 x 1 "FLAT_PLANET" bitmap; a slot is
// cleared when its bitmap is freed.
extern Bitmap* planet_texture_slots[4];
extern Bitmap* flat_planet_bitmap;

// Starts the terrain engine once the graphics device exists (later calls start nothing more) and
// marks the surface objects and the viewer for renewal.
void pte_init();
// Shuts a started engine down.
void pte_free();
void planet_init();
void planet_textures_free();
// Restarts a running terrain engine (the world was freed): every definition file is read again.
void pte_restart();
// The next creation of surface objects and the next view update start afresh.
void pte_mark_dirty();
// The engine was started by pte_init and not shut down by pte_free.
extern std::uint8_t pte_started;
// The next creation of surface objects takes the scene list as the terrain window last built it.
extern std::uint8_t pte_objects_dirty;
// The next view update places the viewer even when the camera has not moved.
extern std::uint8_t pte_view_dirty;
// The window's origin cell and the viewer's cell when the surface objects were last updated (x, z, x,
// z); -1 each after the engine starts.
extern std::int32_t pte_last_cells[4];
// Forgets the most recently used planet texture names.
void planet_texture_cache_clear();

struct Region;
// The local time of day (0..1439 minutes) at a world point of a planet-surface region: the planet's day
// clock scaled to 1440 minutes, half a day later at the map's edge along +y. False for a region without
// a planet, off the map, without a current planet or for a day of no length.
bool local_planet_time(Region* region, double x, double y, double z, int& minutes);
