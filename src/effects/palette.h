#pragma once
#include <array>
#include <cstdint>

// The 256-entry palette of the 2D layer: three 6-bit channels (red, green, blue, 0..63) per entry.
// Text colours come from the fixed base palette; lines, fills and bitmap uploads from the current
// palette, whose entries 240..254 follow the time of day on planet surfaces.
struct PaletteEntry {
    std::uint8_t r, g, b;
};

extern const std::array<PaletteEntry, 256> base_palette;
extern PaletteEntry current_palette[256];
// The sky light level last applied by update_sky_palette; -1 makes its next call rewrite the ramp.
extern int sky_light_level;

// With a null name copies the base palette into the current palette; in every case entry 255 of the
// current palette becomes white (63, 63, 63). No palette is read from a file. Returns 63.
int palette_load(const char* name, int flag);
// On the surface of a planet with a day cycle (the player's region) rewrites entries 240..254 into a
// ramp of sky colours for the planet's time of day, when the light level changed since the last call.
void update_sky_palette();
// The time of day in thousandths (16 bits) at a game minute on a planet whose day lasts `day_length`
// minutes (above 0).
int sky_day_thousandths(int game_minutes, int day_length);
