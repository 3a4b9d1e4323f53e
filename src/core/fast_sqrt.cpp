/*
 * Approximates a square root by halving the exponent and looking up the top mantissa bits in a
 * table filled during static initialisation.
 */
#include "core/fast_sqrt.h"

#include <bit>
#include <cmath>

std::uint16_t fast_sqrt_table[256];

namespace {

std::uint16_t mantissa_top7(float v)
{
    return static_cast<std::uint16_t>((std::bit_cast<std::uint32_t>(v) >> 16) & 0x7f);
}

struct FastSqrtTableFill {
    FastSqrtTableFill()
    {
        for (int i = 0; i < 128; ++i) {
            float f = 1.0f + static_cast<float>(i) / 128.0f;
            fast_sqrt_table[i] = mantissa_top7(std::sqrt(f));
            fast_sqrt_table[128 + i] = mantissa_top7(std::sqrt(2.0f * f));
        }
    }
};

const FastSqrtTableFill fast_sqrt_table_fill;

} // namespace

float fast_sqrt(float x)
{
    // The negated comparison is also true for not-a-number, which a plain "less than" would let
    // through.
    if (!(x >= 0x1p-23f)) return std::isnan(x) ? x : 0.0f;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    const int e = static_cast<int>((bits >> 23) & 0xff);
    if (e == 0xff) return x; // infinity
    const std::uint32_t m7 = (bits >> 16) & 0x7f;
    // The bias 127 is odd, so an odd e means an even true exponent. For 2.0, e is 128 and the
    // index 128; the entry 53 gives 1.4140625.
    const std::uint32_t index = (e & 1) ? m7 : m7 + 128;
    const std::uint32_t exponent = static_cast<std::uint32_t>(((e - 127) >> 1) + 127);
    return std::bit_cast<float>((exponent << 23) | (static_cast<std::uint32_t>(fast_sqrt_table[index]) << 16));
}
