#pragma once
#include <cstdint>

// Integer rate and percentage arithmetic and the 2.30 fixed-point helpers.

// a * b / c through a 64-bit product, truncated toward zero. A quotient that may not fit in 32 bits
// (which covers c = 0 and any |c| <= 1) saturates to 0x7fffffff when a * b >= 0 and to -0x7fffffff
// otherwise; the sign of c is not considered for the saturated value.
std::int32_t muldiv_saturating(std::int32_t a, std::int32_t b, std::int32_t c);

// (int)(a * b / c) evaluated in extended precision, truncated toward zero. Values beyond the int range
// clamp to it; a quotient that is not a number gives 0.
std::int32_t muldiv_float(float a, float b, float c);

// 2.30 fixed point (1.0 = 0x40000000).
constexpr std::int32_t FIXED_ONE = 0x40000000;
inline std::int32_t fixed_mul(std::int32_t a, std::int32_t b)
{
    return muldiv_saturating(a, b, FIXED_ONE);
}
inline std::int32_t fixed_div(std::int32_t a, std::int32_t b)
{
    return muldiv_saturating(a, FIXED_ONE, b);
}

// (int)sqrt(x), truncated; 0 for negative x.
std::int32_t sqrt_int(float x);

// Truncates toward zero into the int range: values beyond it clamp to INT32_MIN / INT32_MAX and a
// value that is not a number gives 0 (a plain cast would be undefined there).
std::int32_t truncate_to_int(long double v);
