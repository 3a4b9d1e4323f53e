#pragma once
#include <cstdint>

// Square roots to 8 significant bits from one table look-up.

// Top 7 mantissa bits of sqrt(1 + i/128) (entries 0..127) and of sqrt(2 * (1 + i/128)) (128..255),
// built during static initialisation.
extern std::uint16_t fast_sqrt_table[256];

// The square root of x, 0 for x below 2^-23 (and for negative x). Infinity and not-a-number come back
// as they are.
float fast_sqrt(float x);
