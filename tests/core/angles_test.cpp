/*
 * Checks the integer trigonometry against exact table values and the C library's sine and cosine.
 * It rests on a global quarter-wave sine table of 512 steps, which the fixture fills before each
 * test. Sine and cosine take a full turn as 2^32 and return values scaled to 2^30. The arc
 * functions return 0x4000 for a right angle, while the angle between vectors counts 1024 for one.
 */
#include "core/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

class Angles : public ::testing::Test {
  protected:
    void SetUp() override { fill_sine_table(); }
    // The table is scaled to 2^31 and the results to 2^30, hence the halving; t(256) is the sine
    // of 45 degrees.
    static std::int32_t t(int k) { return sine_table[k] >> 1; }
};

TEST_F(Angles, SineTableRisesFromZeroToTheTop)
{
    EXPECT_EQ(sine_table[0], 0);
    // A true 1.0 would be 2^31, which does not fit a signed 32-bit value.
    EXPECT_EQ(sine_table[512], 0x7fffffff);
    EXPECT_EQ(sine_table[256], static_cast<std::int32_t>(std::sqrt(0.5) * 2147483648.0 + 0.5));
    for (int j = 1; j <= 512; ++j) EXPECT_LT(sine_table[j - 1], sine_table[j]) << j;
}

TEST_F(Angles, SinCosQuadrantsAndTheStepsNextToZero)
{
    struct Case {
        std::uint32_t angle;
        std::int32_t cosine, sine;
    };
    // One table step is 2^32 / 2048 = 0x200000. Half of it, 0x100000, gives half the first step's
    // sine: 3294190 / 2 = 1647095.
    const Case cases[] = {
        {0, 0x40000000, 0},
        {0x100000, 0x40000000 - 2526, 1647095}, // linear within the first step
        {0x200000, 0x40000000 - 5053, 3294190},
        {0x20000000, t(256), t(256)},
        {0x40000000, 0, 0x3fffffff},
        {0x60000000, -t(256), t(256)},
        {0x80000000, -0x3fffffff, 0},
        {0xA0000000, -t(256), -t(256)},
        {0xC0000000, 0, -t(511)},
        {0xE0000000, t(256), -t(255)},
        {0xFFDFFFFF, t(510), -t(1)},
        {0xFFE00000, 0x40000000 - 5053, -3294190},
        {0xFFFFFFFF, 0x40000000, -1}, // 1/2^21 of a step below a full turn
    };
    for (const auto& c : cases) {
        std::int32_t cosine = 1, sine = 1;
        sin_cos_binary_angle(cosine, sine, c.angle);
        EXPECT_EQ(cosine, c.cosine) << std::hex << c.angle;
        EXPECT_EQ(sine, c.sine) << std::hex << c.angle;
    }
}

TEST_F(Angles, SinCosStaysWithinOneStepOfTheTrueValues)
{
    const double step = 2.0 * M_PI / 2048.0;
    // The counter has 64 bits because a 32-bit one would wrap before reaching the end. The odd
    // stride makes samples fall at different places within a step.
    for (std::uint64_t a = 0; a < 0x100000000ull; a += 0x00F12345ull) {
        std::int32_t cosine, sine;
        sin_cos_binary_angle(cosine, sine, static_cast<std::uint32_t>(a));
        const double radians = static_cast<double>(a) / 4294967296.0 * 2.0 * M_PI;
        EXPECT_NEAR(cosine / 1073741824.0, std::cos(radians), step) << a;
        EXPECT_NEAR(sine / 1073741824.0, std::sin(radians), step) << a;
    }
}

TEST_F(Angles, ArcsineAndArccosine)
{
    EXPECT_EQ(asin_fixed(0), 0);
    EXPECT_EQ(asin_fixed(0x7fffffff), 0x4000);
    // INT32_MIN has no positive counterpart, so plain negation would overflow; it must act as full
    // scale.
    EXPECT_EQ(asin_fixed(INT32_MIN), -0x4000);
    EXPECT_EQ(acos_fixed(0), 0x4000);
    EXPECT_EQ(acos_fixed(0x7fffffff), 0);
    EXPECT_EQ(acos_fixed(INT32_MIN), 0);
    // Table entries come back exactly; values between them are interpolated in their own segment.
    for (int k = 1; k <= 512; ++k) EXPECT_EQ(asin_fixed(sine_table[k]), k * 32) << k;
    const std::int32_t mid = (sine_table[100] + sine_table[101]) / 2;
    EXPECT_GT(asin_fixed(mid), 100 * 32);
    EXPECT_LT(asin_fixed(mid), 101 * 32);
    EXPECT_EQ(asin_fixed(sine_table[1] - sine_table[1] / 2), 16); // the first segment is interpolated too
    EXPECT_NEAR(asin_fixed(0x40000000), 0x4000 / 3.0, 1.0);       // asin(0.5) = 30 degrees
    EXPECT_NEAR(acos_fixed(0x40000000), 2 * 0x4000 / 3.0, 1.0);   // acos(0.5) = 60 degrees
    for (std::int32_t a : {1, 1000, 0x12345678, 0x40000000, 0x7ffffff0}) {
        EXPECT_EQ(asin_fixed(-a), -asin_fixed(a)) << a;
        // The arccosine ignores the sign of its input, so its results stay between 0 and 0x4000.
        EXPECT_EQ(acos_fixed(-a), acos_fixed(a)) << a;
        EXPECT_EQ(acos_fixed(a), 0x4000 - asin_fixed(a)) << a;
    }
}

// The side is the sign of the cross product along the given up vector, and 0 for parallel vectors.
// Swapping the vectors or flipping up reverses it, but not the angle.
TEST_F(Angles, AngleBetweenVectors)
{
    const Vector3d x(1, 0, 0), y(0, 1, 0), up(0, 0, 1), down(0, 0, -1);
    int side = 7;
    EXPECT_EQ(angle_between(side, x, x, up), 0);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(angle_between(side, x, y, up), 1024);
    EXPECT_EQ(side, 1);
    EXPECT_EQ(angle_between(side, x, y, down), 1024);
    EXPECT_EQ(side, -1);
    EXPECT_EQ(angle_between(side, y, x, up), 1024);
    EXPECT_EQ(side, -1);
    // Preset to 7 so that the 0 must be written by the call.
    side = 7;
    EXPECT_EQ(angle_between(side, x, x.Negated(), up), 2048); // exactly opposite
    EXPECT_EQ(side, 0);
    const Vector3d nearly_opposite = Vector3d(-1, 0.001, 0).Normalized();
    const int r = angle_between(side, x, nearly_opposite, up);
    EXPECT_GE(r, 2045);
    EXPECT_LT(r, 2048);
    // Long vectors whose cross product does not fit the fixed-point scale do not wrap around.
    EXPECT_EQ(angle_between(side, Vector3d(1000, 0, 0), Vector3d(0, 1000, 0), up), 2047);
}

} // namespace
