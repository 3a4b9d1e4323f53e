#include "core/angles.h"

#include "core/integer_math.h"

#include <cmath>
#include <cstdlib>

std::int32_t sine_table[513];

void fill_sine_table()
{
    const double pi = 3.14159265358979323846;
    for (int j = 0; j < 512; ++j)
        sine_table[j] = static_cast<std::int32_t>(std::sin(j * pi / 1024.0) * 2147483648.0 + 0.5);
    sine_table[512] = 0x7fffffff;
}

namespace {

// Table entry k in 2.30.
std::int32_t table_230(std::uint32_t k)
{
    return sine_table[k] >> 1;
}

// Within one step of 0: sine 2^30 * pi / 1024 per step, cosine falling by 5053 per step.
constexpr std::int32_t SINE_PER_STEP = 3294190;
constexpr std::int32_t COSINE_DROP_PER_STEP = 5053;
constexpr std::int32_t STEP = 0x200000;

} // namespace

void sin_cos_binary_angle(std::int32_t& cosine, std::int32_t& sine, std::uint32_t a)
{
    if (a == 0) {
        cosine = FIXED_ONE;
        sine = 0;
    } else if (a <= 0x200000u) {
        const auto d = static_cast<std::int32_t>(a);
        cosine = FIXED_ONE - muldiv_saturating(COSINE_DROP_PER_STEP, d, STEP);
        sine = muldiv_saturating(SINE_PER_STEP, d, STEP);
    } else if (a <= 0x40000000u) {
        cosine = table_230((0x40000000u - a) >> 21);
        sine = table_230(a >> 21);
    } else if (a < 0x80000000u) {
        cosine = -table_230((a - 0x40000000u) >> 21);
        sine = table_230((0x80000000u - a) >> 21);
    } else if (a < 0xC0000000u) {
        cosine = -table_230((0xC0000000u - a) >> 21);
        sine = -table_230((a - 0x80000000u) >> 21);
    } else if (a <= 0xFFDFFFFFu) {
        cosine = table_230((a + 0x40000000u) >> 21);
        sine = -table_230((0xFFFFFFFFu - a) >> 21);
    } else {
        const auto d = static_cast<std::int32_t>(0u - a); // 2^32 - a, at most one step
        cosine = FIXED_ONE - muldiv_saturating(COSINE_DROP_PER_STEP, d, STEP);
        sine = -muldiv_saturating(SINE_PER_STEP, d, STEP);
    }
}

namespace {

// Arcsine of m (0..2^31) in 16-bit binary-angle units: 32 units per table step plus the position of m
// within the segment that brackets it.
std::int32_t asin_magnitude(std::int64_t m)
{
    int index = 0;
    for (int step = 256; step >= 1; step >>= 1)
        if (sine_table[index + step] < m) index += step;
    // index is now the last entry below m (0 when none is), so m lies in (table[index], table[index + 1]]
    // except for m = 2^31, just above the last entry, which the clamp below keeps at the quarter turn.
    const std::int64_t lower = sine_table[index];
    const std::int64_t upper = sine_table[index + 1];
    const auto offset = static_cast<std::int32_t>(m - lower);
    const std::int32_t result = index * 32 + muldiv_saturating(32, offset, static_cast<std::int32_t>(upper - lower));
    return result > 0x4000 ? 0x4000 : result;
}

} // namespace

std::int32_t asin_fixed(std::int32_t a)
{
    const std::int64_t m = std::llabs(static_cast<std::int64_t>(a));
    const std::int32_t r = asin_magnitude(m);
    return a < 0 ? -r : r;
}

std::int32_t acos_fixed(std::int32_t a)
{
    const std::int64_t m = std::llabs(static_cast<std::int64_t>(a));
    if (m == 0) return 0x4000;
    return 0x4000 - asin_magnitude(m);
}

std::int32_t angle_between(int& side, const Vector3d& a, const Vector3d& b, const Vector3d& reference)
{
    side = 0;
    const Vector3d c = a.Cross(b);
    const std::int32_t s = truncate_to_int(static_cast<long double>(c.Length()) * 1073741824.0L);
    if (s == 0) {
        // Parallel vectors: the same direction is 0, the opposite one a half turn.
        return a.Dot(b) < 0.0 ? 2048 : 0;
    }
    side = c.Dot(reference) >= 0.0 ? 1 : -1;
    std::int32_t r = s >> 20;
    if (!(a.Dot(b) >= 0.0)) r = 2048 - r;
    return r < 0 ? 0 : r;
}
