#include "core/fast_sqrt.h"
#include "core/integer_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

struct MulDivCase {
    std::int32_t a, b, c, expected;
};

TEST(MulDivSaturating, TableOfCases)
{
    const MulDivCase cases[] = {
        {100, 5000, 300, 1666},
        {-100, 5000, 300, -1666},
        {100, -5000, -300, 1666},
        {100, 5000, -300, -1666},
        {5, 1, 1, 0x7fffffff}, // any divisor of magnitude 1 saturates
        {-5, 1, 1, -0x7fffffff},
        {5, 1, -1, 0x7fffffff}, // the sign of c is not considered
        {7, 3, 0, 0x7fffffff},  // c = 0 never divides
        {-7, 3, 0, -0x7fffffff},
        {0, 0, 0, 0x7fffffff},
        {0x40000000, 0x40000000, 4, 0x7fffffff},
        {0x40000000, 0x40000000, 0x40000000, 0x40000000},
        {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
        {INT32_MIN, INT32_MIN, INT32_MAX, 0x7fffffff},
        {INT32_MIN, 1, 2, -0x40000000},
        {-65536, 65536, 2, INT32_MIN},   // exactly -2^31 fits
        {-65536, 65536, -2, 0x7fffffff}, // +2^31 does not: saturates instead of wrapping
        {1000, 1000, 3, 333333},
        {-1000, 1000, 3, -333333}, // truncation toward zero
    };
    for (const auto& t : cases)
        EXPECT_EQ(muldiv_saturating(t.a, t.b, t.c), t.expected) << t.a << " * " << t.b << " / " << t.c;
}

TEST(FixedPoint, MulAndDivOf230Values)
{
    EXPECT_EQ(fixed_mul(FIXED_ONE / 2, FIXED_ONE / 2), FIXED_ONE / 4);
    EXPECT_EQ(fixed_mul(-FIXED_ONE, FIXED_ONE / 2), -FIXED_ONE / 2);
    EXPECT_EQ(fixed_div(FIXED_ONE / 4, FIXED_ONE / 2), FIXED_ONE / 2);
    EXPECT_EQ(fixed_div(FIXED_ONE, 0), 0x7fffffff);
    EXPECT_EQ(fixed_div(FIXED_ONE, FIXED_ONE / 2), 0x7fffffff); // 2.0 does not fit 2.30
}

TEST(MulDivFloat, TruncatesTowardZeroAndClampsWhatDoesNotFit)
{
    EXPECT_EQ(muldiv_float(100.0f, 800.0f, 640.0f), 125);
    EXPECT_EQ(muldiv_float(7.0f, 1.0f, 2.0f), 3);
    EXPECT_EQ(muldiv_float(-7.0f, 1.0f, 2.0f), -3);
    EXPECT_EQ(muldiv_float(1.0f, 1.0f, 0.0f), INT32_MAX);
    EXPECT_EQ(muldiv_float(-1.0f, 1.0f, 0.0f), INT32_MIN);
    EXPECT_EQ(muldiv_float(0.0f, 1.0f, 0.0f), 0);
    EXPECT_EQ(muldiv_float(1e30f, 1e30f, 1.0f), INT32_MAX);
}

// Extended values a hair from an integer (closer than a double can hold) and at the ends of the range;
// afterwards the rounding mode of extended arithmetic is still to the nearest even.
TEST(TruncateToInt, ExtendedValuesTowardZeroAndTheRoundingModeKept)
{
    const long double hair = 0x1p-60L;
    const struct {
        long double v;
        std::int32_t expected;
    } cases[] = {
        {3.0L - 2 * hair, 2},         {-3.0L + 2 * hair, -2},      {0.999L, 0},
        {-0.999L, 0},                 {2147483647.9L, INT32_MAX},  {-2147483648.9L, INT32_MIN},
        {2147483648.0L, INT32_MAX},   {-2147483649.0L, INT32_MIN}, {1e300L, INT32_MAX},
        {-INFINITY, INT32_MIN},       {NAN, 0},                    {-0.0L, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(truncate_to_int(c.v), c.expected) << static_cast<double>(c.v);
    volatile long double half = 2.5L;
    EXPECT_EQ(std::nearbyint(half), 2.0L);
    EXPECT_EQ(std::nearbyint(half + 1.0L), 4.0L);
}

TEST(SqrtInt, TruncatesAndRefusesNegatives)
{
    EXPECT_EQ(sqrt_int(16.0f), 4);
    EXPECT_EQ(sqrt_int(15.99f), 3);
    EXPECT_EQ(sqrt_int(0.0f), 0);
    EXPECT_EQ(sqrt_int(-4.0f), 0);
    EXPECT_EQ(sqrt_int(NAN), 0);
}

TEST(FastSqrt, EightSignificantBitsFromTheTable)
{
    EXPECT_EQ(fast_sqrt(4.0f), 2.0f);
    EXPECT_EQ(fast_sqrt(2.0f), 1.4140625f);
    EXPECT_EQ(fast_sqrt(1.0f), 1.0f);
    EXPECT_EQ(fast_sqrt(0.25f), 0.5f);
    EXPECT_EQ(fast_sqrt(0x1p-24f), 0.0f);
    EXPECT_EQ(fast_sqrt(0.0f), 0.0f);
    EXPECT_EQ(fast_sqrt(-9.0f), 0.0f);
    EXPECT_GT(fast_sqrt(0x1p-23f), 0.0f);
    EXPECT_TRUE(std::isinf(fast_sqrt(INFINITY)));
    // Within 8 significant bits (truncated) of the real root over a spread of magnitudes.
    for (float x = 1e-6f; x < 1e30f; x *= 3.7f) {
        const float r = fast_sqrt(x), exact = std::sqrt(x);
        EXPECT_LE(r, exact) << x;
        EXPECT_GT(r, exact * (1.0f - 1.0f / 64.0f)) << x;
    }
}

} // namespace
