/*
 * Checks the double and float vectors and the 4x4 matrix against hand-worked numbers and against
 * one another. Points are treated as rows: a transform sums the matrix rows weighted by the
 * point's components, and row 3 holds the translation. A new Matrix is the identity, from which
 * many of the tests build. Where a call can refuse its input, the tests also check that the matrix
 * is left unchanged.
 */
#include "core/matrix.h"
#include "core/vector.h"
#include "core/vector3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expect_matrix_near(const Matrix& a, const Matrix& b, float tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "[" << r << "][" << c << "]";
}

Matrix matrix_of(const float (&v)[16])
{
    Matrix m;
    for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = v[i];
    return m;
}

TEST(Vector3d, ArithmeticAndProducts)
{
    const Vector3d a(1, 2, 3), b(4, -5, 6);
    const Vector3d sum = a.Plus(b), diff = a.Minus(b), cross = a.Cross(b);
    EXPECT_EQ(sum.x, 5);
    EXPECT_EQ(diff.y, 7);
    EXPECT_EQ(a.Dot(b), 4 - 10 + 18);
    EXPECT_FALSE(a.DotIsNegative(b));
    EXPECT_TRUE(a.DotIsNegative(b.Negated()));
    EXPECT_EQ(cross.x, 2 * 6 - 3 * -5);
    EXPECT_EQ(cross.y, 3 * 4 - 1 * 6);
    EXPECT_EQ(cross.z, 1 * -5 - 2 * 4);
    EXPECT_EQ(Vector3d(3, 4, 12).Length(), 13);
    Vector3d v(1, 1, 1);
    v.Add(a);
    v.Scale(0.5f);
    EXPECT_EQ(v.z, 2);
}

TEST(Vector3d, NormalizedGuardsZeroAndTinyVectors)
{
    const Vector3d n = Vector3d(0, 3, 4).Normalized();
    EXPECT_NEAR(n.y, 0.6, 1e-6);
    EXPECT_NEAR(n.z, 0.8, 1e-6);
    // 1e-40 is an ordinary double with a length above zero, but its reciprocal, 1e40, is beyond
    // float range. Such vectors must give zero as well, so a plain test for length 0 would not be
    // enough.
    for (const Vector3d& tiny :
         {Vector3d(0, 0, 0), Vector3d(1e-40, 0, 0), Vector3d(0, 1e-50, 0), Vector3d(-1e-300, 0, 0)}) {
        const Vector3d r = tiny.Normalized();
        EXPECT_EQ(r.x, 0.0);
        EXPECT_EQ(r.y, 0.0);
        EXPECT_EQ(r.z, 0.0);
    }
    const Vector3d huge = Vector3d(3e100, 4e100, 0).Normalized();
    EXPECT_NEAR(huge.x, 0.6, 1e-9);
}

TEST(Vector3d, RadiusTestsOnTheBoundary)
{
    struct Case {
        Vector3d v;
        double r;
        bool within, outside, inside;
    };
    // The outside and inside tests are both strict, so neither holds on the boundary and one is
    // not the negation of the other. With r = 5, (3.6, 3.6, 0) has a squared length of 25.92
    // against 25, so it is outside.
    const Case cases[] = {
        {{5, 0, 0}, 5, true, false, false}, // a component equal to r
        {{0, 0, -5}, 5, true, false, false},
        {{3, 4, 0}, 5, true, false, false}, // length equal to r
        {{3, 3.9, 0}, 5, true, false, true},
        {{3.6, 3.6, 0}, 5, false, true, false}, // components below r, length above
        {{5.1, 0, 0}, 5, false, true, false},
        {{0, 0, 0}, 0, true, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.IsWithinRadius(c.r), c.within) << c.v.x << "," << c.v.y << "," << c.v.z;
        EXPECT_EQ(vec3_outside_radius(c.v, c.r), c.outside) << c.v.x << "," << c.v.y << "," << c.v.z;
        EXPECT_EQ(vec3_inside_radius(c.v, c.r), c.inside) << c.v.x << "," << c.v.y << "," << c.v.z;
    }
}

TEST(Vector, PointsKeepWAtOne)
{
    Vector a(1, 2, 3), b(4, 5, 6);
    // A w other than 1 shows which calls carry it over: Assign does, while Plus, Cross, Negated
    // and Lerp give 1.
    a.w = 7;
    EXPECT_EQ(a.Plus(b).w, 1);
    EXPECT_EQ(a.Cross(b).w, 1);
    EXPECT_EQ(a.Negated().w, 1);
    Vector copy;
    copy.Assign(a);
    EXPECT_EQ(copy.w, 7);
    copy.Reset();
    EXPECT_EQ(copy.x, 0);
    EXPECT_EQ(copy.w, 1);
    const Vector mid = Vector::Lerp(a, b, 0.5f);
    EXPECT_EQ(mid.x, 2.5f);
    EXPECT_EQ(mid.w, 1);
    EXPECT_EQ(Vector(1, 2, 2).LengthSquared(), 9);
}

TEST(Vector, NormalizeReturnsTheOldLengthAndLeavesZeroAlone)
{
    Vector v(0, 3, 4);
    EXPECT_EQ(v.Normalize(), 5);
    EXPECT_NEAR(v.Length(), 1, 1e-6);
    Vector zero(0, 0, 0);
    EXPECT_EQ(zero.Normalize(), 0);
    EXPECT_EQ(zero.x, 0);
    EXPECT_FALSE(std::isnan(zero.y));
    Vector tiny(1e-40f, 0, 0); // a denormal length has no float reciprocal
    tiny.Normalize();
    // The reciprocal 1e40 would overflow to infinity. Unlike Vector3d::Normalized, which gives
    // zero here, this must reach unit length; the tolerance is loose because a denormal keeps
    // fewer bits.
    EXPECT_NEAR(tiny.x, 1, 1e-3);
}

TEST(Matrix, ProductAppliesTheArgumentFirst)
{
    Matrix a, b;
    a.RotateLocalZ(90);
    a.SetTranslation(Vector(10, 0, 0));
    b.RotateLocalX(30);
    b.SetTranslation(Vector(0, 5, 0));
    // Through b the point (1, 2, 3) becomes about (1, 5.232, 3.598), and a then takes it to
    // (4.768, 1, 3.598). The other order would end with x = 8, so the check tells the two apart.
    const Matrix ab = a.Product(b);
    const Vector p(1, 2, 3);
    const Vector direct = p.TransformedBy(ab);
    const Vector stepwise = p.TransformedBy(b).TransformedBy(a);
    EXPECT_NEAR(direct.x, stepwise.x, 1e-5);
    EXPECT_NEAR(direct.y, stepwise.y, 1e-5);
    EXPECT_NEAR(direct.z, stepwise.z, 1e-5);
    Matrix pre = a;
    pre.PreMultiply(b);
    expect_matrix_near(pre, ab);
}

TEST(Matrix, RotationSigns)
{
    Matrix lx;
    lx.RotateLocalX(90);
    EXPECT_NEAR(lx.m[1][2], 1, 1e-6);
    EXPECT_NEAR(lx.m[2][1], -1, 1e-6);
    Matrix ly;
    ly.RotateLocalY(90);
    EXPECT_NEAR(ly.m[0][2], -1, 1e-6);
    EXPECT_NEAR(ly.m[2][0], 1, 1e-6);
    // For the same angle the two z rotations turn opposite ways: (1, 0, 0) goes to (0, 1, 0) with
    // lz and to (0, -1, 0) with pz. The x pair below agrees in sense.
    Matrix lz, pz;
    lz.RotateLocalZ(90);
    pz.RotateParentZ(90);
    EXPECT_NEAR(pz.m[0][1], -1, 1e-6);
    EXPECT_NEAR(pz.m[1][0], 1, 1e-6);
    EXPECT_NEAR(lz.m[0][1], 1, 1e-6);
    EXPECT_NEAR(lz.m[1][0], -1, 1e-6);
    // About (1, 0, 0) the axis-angle rotation turns the other way from RotateLocalX.
    Matrix axis, opposite;
    axis.RotateAxis(Vector(1, 0, 0), 37);
    opposite.RotateLocalX(-37);
    expect_matrix_near(axis, opposite);
    // Local and parent rotations by 270 degrees both take (x, y, 0) to (x, 0, -y) from the identity.
    Matrix local, parent;
    local.RotateLocalX(270);
    parent.RotateParentX(270);
    for (const Matrix* m : {&local, &parent}) {
        const Vector r = Vector(2, 3, 0).TransformedBy(*m);
        EXPECT_NEAR(r.x, 2, 1e-5);
        EXPECT_NEAR(r.y, 0, 1e-5);
        EXPECT_NEAR(r.z, -3, 1e-5);
    }
    // Local rotations act before the matrix, parent ones after it.
    Matrix base;
    base.SetTranslation(Vector(0, 0, 10));
    Matrix l = base, p = base;
    l.RotateLocalY(90);
    p.RotateParentY(90);
    // A local rotation leaves the translation row alone; a parent rotation swings it too, so (0,
    // 0, 10) moves to (10, 0, 0).
    EXPECT_NEAR(l.GetTranslation().z, 10, 1e-5);
    EXPECT_NEAR(p.GetTranslation().x, 10, 1e-5);
}

TEST(Matrix, TransformVectorKeepsW)
{
    Matrix m = matrix_of({1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 2});
    const Vector r = m.TransformVector(Vector(2, 0, 0));
    EXPECT_EQ(r.x, 3);
    EXPECT_EQ(r.w, 3); // 2 * 0.5 + 2: no division by w
    // Transform keeps w at 1 and also skips the division: x stays 3, where dividing by the
    // computed w of 3 would give 1.
    Vector in_place(2, 0, 0);
    in_place.Transform(m);
    EXPECT_EQ(in_place.x, 3);
    EXPECT_EQ(in_place.w, 1);
}

TEST(Matrix, InverseOfRigidGeneralAndSingularMatrices)
{
    Matrix rigid;
    rigid.RotateLocalZ(30);
    rigid.RotateLocalX(50);
    rigid.SetTranslation(Vector(3, -4, 5));
    Matrix inv;
    ASSERT_TRUE(inv.Inverse(rigid));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(inv.m[r][c], rigid.m[c][r], 1e-6);
    // The translation is the negated translation rotated by the transposed rotation.
    const Vector t = rigid.GetTranslation();
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(inv.m[3][c], -(t.x * rigid.m[c][0] + t.y * rigid.m[c][1] + t.z * rigid.m[c][2]), 1e-5);

    // A general matrix that needs row exchanges (zero on the diagonal).
    const Matrix general = matrix_of({0, 2, 0, 1, 3, 0, 1, 0, 0, 1, 4, 0, 2, 0, 0, 1});
    ASSERT_TRUE(inv.Inverse(general));
    expect_matrix_near(general.Product(inv), Matrix());
    expect_matrix_near(inv.Product(general), Matrix());

    // Singular: the result is left untouched.
    const Matrix zero_row = matrix_of({1, 2, 3, 0, 0, 0, 0, 0, 4, 5, 6, 0, 1, 1, 1, 1});
    // Row 1 is twice row 0, so no row is empty and the singularity shows up only during
    // elimination.
    const Matrix dependent = matrix_of({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 1});
    for (const Matrix* singular : {&zero_row, &dependent}) {
        Matrix result = general;
        EXPECT_FALSE(result.Inverse(*singular));
        expect_matrix_near(result, general, 0);
    }
}

TEST(Matrix, SetFromDirectionNormalisesTheCallersVector)
{
    Vector d(0, 5, 0);
    Matrix m;
    // Row 2 takes the unit direction, row 0 is (0, 1, 0) x (0, 0, 1) = (1, 0, 0) and row 1 is (1,
    // 0, 0) x (0, 1, 0) = (0, 0, 1). The first argument is normalised in place, so a caller that
    // needs its length must save it first.
    m.SetFromDirection(d, Vector(0, 0, 1), Vector(7, 8, 9));
    EXPECT_NEAR(d.y, 1, 1e-6);
    EXPECT_NEAR(m.m[2][1], 1, 1e-6);
    EXPECT_NEAR(m.m[0][0], 1, 1e-6); // d x u
    EXPECT_NEAR(m.m[1][2], 1, 1e-6); // row 0 x d
    EXPECT_EQ(m.GetTranslation().z, 9);
    // Parallel direction and up give zero axes, not NaN.
    Vector along(0, 0, 2);
    m.SetFromDirection(along, Vector(0, 0, 1), Vector());
    EXPECT_EQ(m.m[0][0], 0);
    EXPECT_FALSE(std::isnan(m.m[1][1]));
}

TEST(Matrix, AxesTranslationAndConventionHelpers)
{
    // The rows are the axes: (2, 0, 0), (0, 0, 3) and an empty one, which must stay zero when
    // normalised instead of turning into NaN.
    Matrix m = matrix_of({2, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 1, 2, 3, 1});
    const Vector lengths = m.GetAxisLengths();
    EXPECT_EQ(lengths.x, 2);
    EXPECT_EQ(lengths.y, 3);
    EXPECT_EQ(lengths.z, 0);
    m.NormalizeAxes();
    EXPECT_EQ(m.m[0][0], 1);
    EXPECT_EQ(m.m[1][2], 1);
    EXPECT_EQ(m.m[2][2], 0);
    m.ClearTranslation();
    EXPECT_EQ(m.m[3][1], 0);
    EXPECT_EQ(m.m[3][3], 1);

    // The 9s in the last row and column must not reach t: only the 3x3 part is taken, transposed,
    // so s[1][0] = 4 lands in t[0][1].
    Matrix s = matrix_of({1, 2, 3, 9, 4, 5, 6, 9, 7, 8, 9, 9, 9, 9, 9, 9});
    Matrix t;
    t.SetFromRotation3x3(s);
    EXPECT_EQ(t.m[0][1], 4);
    EXPECT_EQ(t.m[2][0], 3);
    EXPECT_EQ(t.m[0][3], 0);
    EXPECT_EQ(t.m[3][0], 0);
    EXPECT_EQ(t.m[3][3], 1);

    Matrix swapped = s;
    swapped.SwapRows12NegateRow0();
    EXPECT_EQ(swapped.m[0][0], -1);
    EXPECT_EQ(swapped.m[1][0], 7);
    EXPECT_EQ(swapped.m[2][2], 6);
    EXPECT_EQ(swapped.m[1][3], 9);

    // P M P^T with P = [[1,0,0],[0,0,1],[0,-1,0]], translation t P^T.
    Matrix yz = matrix_of({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1});
    // Each row (x, y, z) becomes (x, z, -y), and the rows are reordered the same way. The 5 at
    // [1][1] changes sign twice and ends as 5 at [2][2].
    yz.SwapYZConvention();
    expect_matrix_near(yz, matrix_of({1, 3, -2, 0, 7, 9, -8, 0, -4, -6, 5, 0, 10, 12, -11, 1}), 0);

    Matrix a, b;
    b.SetTranslation(Vector(2, 4, 6));
    b.m[0][0] = 3;
    Matrix half;
    // Every element is blended on its own, without making the axes unit length again: [0][0] is
    // halfway from 1 to 3.
    half.Lerp(a, b, 0.5f);
    EXPECT_EQ(half.m[3][1], 2);
    EXPECT_EQ(half.m[0][0], 2);
}

TEST(Matrix, LuDecompositionSolvesAndRefusesEmptyRows)
{
    Matrix m = matrix_of({0, 2, 0, 1, 3, 0, 1, 0, 0, 1, 4, 0, 2, 0, 0, 1});
    // LuDecompose overwrites m with the factors, so working out b needs a copy of the input.
    const Matrix original = m;
    int index[4];
    float parity;
    ASSERT_TRUE(m.LuDecompose(index, parity));
    // Solve A x = b for a known x and compare.
    const float x[4] = {1, -2, 3, 0.5f};
    float b[4];
    for (int r = 0; r < 4; ++r) {
        b[r] = 0;
        // x is a column here, unlike the points above: row 0 gives 2 * -2 + 1 * 0.5 = -3.5.
        for (int c = 0; c < 4; ++c) b[r] += original.m[r][c] * x[c];
    }
    // index carries the row swaps over from the decomposition, and b is overwritten with the
    // solution.
    m.LuBackSubstitute(index, b);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], x[i], 1e-5) << i;

    Matrix empty_row = matrix_of({1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 0, 0, 0, 1});
    const Matrix before = empty_row;
    EXPECT_FALSE(empty_row.LuDecompose(index, parity));
    expect_matrix_near(empty_row, before, 0);
}

} // namespace
