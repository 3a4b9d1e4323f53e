#include "core/integer_math.h"

#include <cmath>
#include <limits>

std::int32_t muldiv_saturating(std::int32_t a, std::int32_t b, std::int32_t c)
{
    const std::int64_t p = static_cast<std::int64_t>(a) * b;
    const auto hi = static_cast<std::int32_t>(p >> 32);
    // 2 * hi + 1 in 32 bits, wrapping as the hardware would; it is odd, so negating it cannot overflow.
    const auto h = static_cast<std::int32_t>(2u * static_cast<std::uint32_t>(hi) + 1u);
    bool overflow;
    if (c >= 0)
        overflow = h >= 0 ? h >= c : -h >= c;
    else
        overflow = h >= 0 ? -h <= c : h <= c;
    if (!overflow) {
        const std::int64_t q = p / c;
        // The test above lets one case through whose quotient is +2^31 (for example -65536 * 65536 / -2):
        // saturate it to its own sign rather than wrap.
        return q <= std::numeric_limits<std::int32_t>::max() ? static_cast<std::int32_t>(q) : 0x7fffffff;
    }
    return p >= 0 ? 0x7fffffff : -0x7fffffff;
}

// The steering code calls this for every turn of every craft. Converting an extended value the plain way
// switches the x87 rounding mode twice, which stalls; the SSE3 instruction truncates without that, with
// the same result. The loader picks the variant the processor has (GCC; clang, which builds the fuzz
// targets, does not emit the plain symbol for a cloned function, so it keeps the plain way).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
__attribute__((target_clones("sse3", "default")))
#endif
std::int32_t truncate_to_int(long double v)
{
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0L) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483649.0L) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

std::int32_t muldiv_float(float a, float b, float c)
{
    return truncate_to_int(static_cast<long double>(a) * b / c);
}

std::int32_t sqrt_int(float x)
{
    if (!(x > 0.0f)) return 0;
    return truncate_to_int(std::sqrt(static_cast<long double>(x)));
}
