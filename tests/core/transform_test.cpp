#include "core/angles.h"
#include "core/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace {

class TransformTest : public ::testing::Test {
  protected:
    void SetUp() override { fill_sine_table(); }
};

void expect_vector_near(const Vector3d& a, const Vector3d& b, double tolerance = 1e-6)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(TransformTest, RotationsTurnEveryRowAndSetTheFlag)
{
    Transform t;
    t.translation.Set(1, 2, 3);
    t.RotateZ(0);
    EXPECT_EQ(t.changed, 0);
    t.RotateZ(QUARTER_TURN);
    EXPECT_EQ(t.changed, 1);
    EXPECT_EQ(t.translation.y, 2);
    // Row 0 (1, 0, 0) becomes (c, s, 0): the x axis turns toward y.
    expect_vector_near(t.RotateVector(Vector3d(1, 0, 0)), Vector3d(0, -1, 0));
    EXPECT_NEAR(t.rotation[0][1], 1, 1e-6);

    Transform y;
    y.RotateY(QUARTER_TURN);
    // (r0, r2) becomes (r0 c + r2 s, r2 c - r0 s).
    EXPECT_NEAR(y.rotation[0][2], -1, 1e-6);
    EXPECT_NEAR(y.rotation[2][0], 1, 1e-6);
    Transform x;
    x.RotateX(QUARTER_TURN);
    EXPECT_NEAR(x.rotation[1][2], 1, 1e-6);
    EXPECT_NEAR(x.rotation[2][1], -1, 1e-6);

    // A flag that is already set stays set through a zero turn; only a reset clears it.
    x.RotateX(0);
    EXPECT_EQ(x.changed, 1);
    x.SetIdentity();
    EXPECT_EQ(x.changed, 0);

    // Four quarter turns come back to the start.
    Transform full;
    for (int i = 0; i < 4; ++i) full.RotateY(QUARTER_TURN);
    expect_vector_near(full.RotateVector(Vector3d(1, 2, 3)), Vector3d(1, 2, 3), 1e-5);
}

TEST_F(TransformTest, RotateAndInverseRotateUndoEachOther)
{
    // Whole table steps, whose cosine and sine come from matching entries; between steps the rotation
    // drifts from orthonormal (which Orthonormalize repairs).
    Transform t;
    t.RotateZ(0x12200000);
    t.RotateX(0x9ac00000);
    t.RotateY(0x0ba00000);
    const Vector3d v(3, -4, 5);
    expect_vector_near(t.InverseRotateVector(t.RotateVector(v)), v, 1e-5);
    expect_vector_near(t.RotateVector(t.InverseRotateVector(v)), v, 1e-5);
}

TEST_F(TransformTest, SetAxisAngle)
{
    Transform t;
    t.translation.Set(5, 6, 7);
    t.SetAxisAngle(0, 0, 1, QUARTER_TURN);
    EXPECT_EQ(t.changed, 1);
    EXPECT_EQ(t.translation.z, 7);
    // The axis-angle matrix about z: row 0 is (c, -s, 0).
    EXPECT_NEAR(t.rotation[0][1], -1, 1e-6);
    EXPECT_NEAR(t.rotation[1][0], 1, 1e-6);
    EXPECT_NEAR(t.rotation[2][2], 1, 1e-6);

    // No angle, or no axis, resets the whole transform, translation included.
    for (const auto& [x, y, z, angle] : {std::tuple{0.0, 0.0, 0.0, QUARTER_TURN},
                                         std::tuple{1e-7, -4e-7, 2e-7, QUARTER_TURN}, std::tuple{0.0, 0.0, 1.0, 0u}}) {
        Transform r;
        r.RotateX(1234567);
        r.translation.Set(5, 6, 7);
        r.SetAxisAngle(x, y, z, angle);
        EXPECT_EQ(r.changed, 0);
        EXPECT_EQ(r.translation.x, 0);
        EXPECT_EQ(r.rotation[0][0], 1);
        EXPECT_EQ(r.rotation[1][2], 0);
    }
    // Just beyond 2^-21 the axis counts.
    Transform small;
    small.SetAxisAngle(0, 0, 1e-6, QUARTER_TURN);
    EXPECT_EQ(small.changed, 1);
}

TEST_F(TransformTest, ComposeAppliesTheSecondFirst)
{
    Transform a, b;
    a.RotateZ(QUARTER_TURN);
    a.translation.Set(10, 0, 0);
    b.RotateX(0x20000000);
    b.translation.Set(0, 0, 5);
    Transform out;
    Transform::Compose(out, a, b);
    const Vector3d p(1, 2, 3);
    const Vector3d via_b = b.RotateVector(p).Plus(b.translation);
    const Vector3d expected = a.RotateVector(via_b).Plus(a.translation);
    expect_vector_near(out.RotateVector(p).Plus(out.translation), expected, 1e-5);
    // The output may be one of the inputs.
    Transform::Compose(a, a, b);
    expect_vector_near(a.RotateVector(p).Plus(a.translation), expected, 1e-5);
}

TEST_F(TransformTest, OrthonormalizeRepairsDriftAndClearsTheFlag)
{
    Transform t;
    for (int i = 0; i < 1000; ++i) {
        t.RotateX(0x01234567);
        t.RotateZ(0x00765432);
    }
    t.rotation[0][0] *= 1.01f;
    t.rotation[1][1] += 0.02f;
    t.Orthonormalize();
    EXPECT_EQ(t.changed, 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const Vector3d ci = matrix_column(t.rotation, i), cj = matrix_column(t.rotation, j);
            EXPECT_NEAR(ci.Dot(cj), i == j ? 1.0 : 0.0, 1e-6) << i << "," << j;
        }
    // The first column keeps its direction.
    Transform straight;
    straight.rotation[0][0] = 2;
    straight.Orthonormalize();
    EXPECT_EQ(straight.rotation[0][0], 1);
    EXPECT_EQ(straight.rotation[1][1], 1);
}

} // namespace
