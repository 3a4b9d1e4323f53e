#pragma once
#include <cstdint>

#include "core/vector3d.h"

// Binary angles: an unsigned 32-bit value whose full turn is 2^32 (a quarter turn is 0x40000000, one
// sine-table step 2^21). Sine and cosine come from a quarter-wave table; no trigonometric library call
// is made at run time.

constexpr std::uint32_t QUARTER_TURN = 0x40000000u;
constexpr std::uint32_t HALF_TURN = 0x80000000u;

// sin(j * pi / 1024) in 1.31 fixed point for j = 0..511, and 0x7fffffff at 512. Filled by
// fill_sine_table during the start-up; code (and tests) that runs without the start-up fills it first.
extern std::int32_t sine_table[513];
void fill_sine_table();

// Cosine and sine of a binary angle in 2.30 fixed point (1.0 = 0x40000000). Angle 0 gives exactly
// 0x40000000 and 0; within one table step of 0 both are linear, elsewhere they are the table value of
// the step.
void sin_cos_binary_angle(std::int32_t& cosine, std::int32_t& sine, std::uint32_t angle);

// Arcsine of a 1.31 fixed-point value as a 16-bit binary angle (0x4000 a quarter turn) with the sign of
// the value, interpolated within the table segment that brackets it.
std::int32_t asin_fixed(std::int32_t a);
// Arccosine of |a| (1.31) as a 16-bit binary angle: 0x4000 minus the arcsine of |a|.
std::int32_t acos_fixed(std::int32_t a);

// A rough angle between a and b in 1/2048 of a half turn, from the sine of the angle (exact at 0, 1024
// and 2048 for unit vectors). side becomes +1 when a x b points along the reference vector (or is
// perpendicular to it), -1 when against it, and stays 0 for parallel or opposite vectors; exactly
// opposite vectors give 2048.
std::int32_t angle_between(int& side, const Vector3d& a, const Vector3d& b, const Vector3d& reference);
