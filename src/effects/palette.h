#pragma once
#include <array>
#include <cstdint>

// The 256-entry palette of the 2D layer: three 6-bit channels (red, green, blue, 0..63) per entry.
// Text colours come from the fixed base palette; lines, fills and bitmap uploads from the live palette,
// which palette effects change.
struct PaletteEntry {
    std::uint8_t r, g, b;
};

extern const std::array<PaletteEntry, 256> base_palette;
extern PaletteEntry live_palette[256];

// With a null name copies the base palette into the live palette; in every case entry 255 of the live
// palette becomes white (63, 63, 63). No palette is read from a file. Returns 63.
int palette_load(const char* name, int flag);
// Pulses 15 live palette entries while the player's target condition holds.
void pulse_target_palette();
