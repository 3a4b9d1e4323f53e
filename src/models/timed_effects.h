#pragma once
#include <cstdint>

// The timed effects of whole models (hyperjump, cloak, decloak, transporter beams, dissolve) work
// through a 256 x 1 alpha-ramp texture per tree, a height coordinate in the second texture pair of the
// mesh vertices and the stencil buffer.

// The level last written by WriteAlphaRamp (the hyperjump pass reads it).
extern int alpha_ramp_level;
// Counts the stencil passes through 1..255, skipping 0.
extern std::uint8_t stencil_serial;

// Texel i (0..255) of the ramp: opaque below level - 10, clear above the level, a ten-texel slope
// between; `inverted` swaps opaque and clear. A texture that cannot be locked is left alone.
void WriteAlphaRamp(int texture, int level, bool inverted);
// Every texel of the ramp takes the alpha x (clamped to 0..1).
void WriteUniformAlpha(int texture, float x);
