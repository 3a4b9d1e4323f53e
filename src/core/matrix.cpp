/*
 * Implements 4x4 transforms for row vectors: a point is multiplied from the left, rows 0 to 2 hold
 * the axes and row 3 the position. The rotation methods build a matrix and multiply it in on the
 * left to turn about the object's own axes, or on the right to turn about the parent's. Products
 * are summed in double and stored as float. Linear systems have two separate paths: Inverse works
 * alone, while LuBackSubstitute needs the factors and row exchanges that LuDecompose leaves.
 */
#include "core/matrix.h"

#include <cmath>
#include <utility>

namespace {

// pi / 180 in single precision.
constexpr float DEGREES_TO_RADIANS = 0.017453292f;

void cos_sin_degrees(float degrees, double& c, double& s)
{
    // The conversion to radians is rounded to single precision before widening; moving the cast
    // inside would change the low digits of the results.
    const double radians = static_cast<double>(degrees * DEGREES_TO_RADIANS);
    c = std::cos(radians);
    s = std::sin(radians);
}

// a * b into out (out may be a or b).
void multiply(Matrix& out, const Matrix& a, const Matrix& b)
{
    // Collected apart because out may be one of the factors, whose elements are still being read.
    float r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += static_cast<double>(a.m[i][k]) * b.m[k][j];
            r[i][j] = static_cast<float>(sum);
        }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out.m[i][j] = r[i][j];
}

enum class Axis { X, Y, Z };

Matrix rotation(Axis axis, float degrees)
{
    double c, s;
    cos_sin_degrees(degrees, c, s);
    const auto fc = static_cast<float>(c);
    const auto fs = static_cast<float>(s);
    // Only four elements are set below, so this relies on a default Matrix being the identity. A Z
    // turn of 90 degrees makes row 0 (0, 1, 0), taking +x to +y.
    Matrix r;
    switch (axis) {
    case Axis::X:
        r.m[1][1] = fc, r.m[1][2] = fs, r.m[2][1] = -fs, r.m[2][2] = fc;
        break;
    case Axis::Y:
        r.m[0][0] = fc, r.m[0][2] = -fs, r.m[2][0] = fs, r.m[2][2] = fc;
        break;
    case Axis::Z:
        r.m[0][0] = fc, r.m[0][1] = fs, r.m[1][0] = -fs, r.m[1][1] = fc;
        break;
    }
    return r;
}

float row_length(const Matrix& a, int r)
{
    return Vector(a.m[r][0], a.m[r][1], a.m[r][2]).Length();
}

} // namespace

void Matrix::SetIdentity()
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0f : 0.0f;
}

// The w of v is ignored and taken as 1, so the position row is added in full. The resulting w is
// stored without dividing by it.
Vector Matrix::TransformVector(const Vector& v) const
{
    double r[4];
    for (int c = 0; c < 4; ++c)
        r[c] = static_cast<double>(v.x) * m[0][c] + static_cast<double>(v.y) * m[1][c] +
               static_cast<double>(v.z) * m[2][c] + m[3][c];
    Vector out(static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]));
    out.w = static_cast<float>(r[3]);
    return out;
}

Matrix Matrix::Product(const Matrix& b) const
{
    Matrix r;
    // With row vectors the left factor acts first: the result applies b, then this matrix.
    multiply(r, b, *this);
    return r;
}

void Matrix::PreMultiply(const Matrix& b)
{
    // A pure rotation on the left changes the axes but leaves row 3 alone, so the object turns in
    // place.
    multiply(*this, b, *this);
}

void Matrix::RotateLocalX(float degrees)
{
    PreMultiply(rotation(Axis::X, degrees));
}
void Matrix::RotateLocalY(float degrees)
{
    PreMultiply(rotation(Axis::Y, degrees));
}
void Matrix::RotateLocalZ(float degrees)
{
    PreMultiply(rotation(Axis::Z, degrees));
}
void Matrix::RotateParentX(float degrees)
{
    // On the right the rotation also turns row 3, so the position swings around the parent's
    // origin.
    multiply(*this, *this, rotation(Axis::X, degrees));
}
void Matrix::RotateParentY(float degrees)
{
    multiply(*this, *this, rotation(Axis::Y, degrees));
}
void Matrix::RotateParentZ(float degrees)
{
    // The angle is negated here, unlike in X and Y: +90 degrees takes +x to -y.
    multiply(*this, *this, rotation(Axis::Z, -degrees));
}

// The axis must have unit length, as it is not normalized here. The signs of the sine terms are
// opposite to those in rotation(), so a positive angle about (0, 0, 1) turns the other way from
// RotateLocalZ.
void Matrix::RotateAxis(const Vector& axis, float degrees)
{
    double c, s;
    cos_sin_degrees(degrees, c, s);
    const double t = 1.0 - c;
    const double x = axis.x, y = axis.y, z = axis.z;
    const double a[3][3] = {
        {c + x * x * t, x * y * t - z * s, x * z * t + y * s},
        {x * y * t + z * s, c + y * y * t, y * z * t - x * s},
        {x * z * t - y * s, y * z * t + x * s, c + z * z * t},
    };
    Matrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = static_cast<float>(a[i][j]);
    PreMultiply(r);
}

void Matrix::Lerp(const Matrix& a, const Matrix& b, float t)
{
    // Elements are blended separately and t is not clamped, so a mix of two rotations generally no
    // longer has unit, perpendicular axes.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = a.m[i][j] + (b.m[i][j] - a.m[i][j]) * t;
}

void Matrix::SetFromRotation3x3(const Matrix& s)
{
    // The transpose, which for a pure rotation is its inverse, is taken before SetIdentity because
    // s may be this matrix.
    float t[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] = s.m[j][i];
    SetIdentity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = t[i][j];
}

// Normalizes the caller's d as well. The vector u need not be perpendicular to d but must not be
// parallel to it, or the cross product vanishes. With d = (0, 0, 1) and u = (0, 1, 0), row 0 is
// (-1, 0, 0) and row 1 is u again.
void Matrix::SetFromDirection(Vector& d, const Vector& u, const Vector& p)
{
    d.Normalize();
    Vector row0 = d.Cross(u);
    row0.Normalize();
    Vector row1 = row0.Cross(d);
    row1.Normalize();
    SetRow(0, row0);
    SetRow(1, row1);
    SetRow(2, d);
    SetRow(3, p);
}

Vector Matrix::GetAxisLengths() const
{
    return {row_length(*this, 0), row_length(*this, 1), row_length(*this, 2)};
}

void Matrix::NormalizeAxes()
{
    for (int r = 0; r < 3; ++r) {
        Vector row(m[r][0], m[r][1], m[r][2]);
        row.Normalize();
        SetRow(r, row);
    }
}

// Eliminates in double on a copy and writes m only at the end, so s may be this matrix and a false
// return leaves m unchanged.
bool Matrix::Inverse(const Matrix& s)
{
    // Working row j holds column j of s followed by the unit vector e_j; order[] is the row order after
    // the pivot exchanges.
    double w[4][8];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            w[j][i] = s.m[i][j];
            w[j][4 + i] = i == j ? 1.0 : 0.0;
        }
    int order[4] = {0, 1, 2, 3};

    for (int col = 0; col < 3; ++col) {
        // Bring the largest magnitude to the front, comparing from the bottom pair upwards; on ties the
        // earlier row stays in front.
        for (int i = 3; i > col; --i)
            if (std::fabs(w[order[i]][col]) > std::fabs(w[order[i - 1]][col])) std::swap(order[i], order[i - 1]);
        const double* pivot_row = w[order[col]];
        const double pivot = pivot_row[col];
        if (pivot == 0.0) return false;
        for (int i = col + 1; i < 4; ++i) {
            double* row = w[order[i]];
            const double f = row[col] / pivot;
            row[col] = 0.0;
            for (int k = col + 1; k < 4; ++k) row[k] -= f * pivot_row[k];
            for (int k = 4; k < 8; ++k)
                if (pivot_row[k] != 0.0) row[k] -= f * pivot_row[k];
        }
    }
    if (w[order[3]][3] == 0.0) return false;

    // Solves from the bottom up, since each row needs the finished right halves of the rows below
    // it.
    for (int i = 3; i >= 0; --i) {
        double* row = w[order[i]];
        for (int k = 4; k < 8; ++k)
            for (int j = i + 1; j < 4; ++j) row[k] -= row[j] * w[order[j]][k];
        const double reciprocal = 1.0 / row[i];
        for (int k = 4; k < 8; ++k) row[k] *= reciprocal;
    }
    // The system solved was the transpose of s, so its solution is transposed back by exchanging r
    // and c.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = static_cast<float>(w[order[c]][4 + r]);
    return true;
}

void Matrix::SwapYZConvention()
{
    // P takes (x, y, z) to (x, z, -y), so position (1, 2, 3) becomes (1, 3, -2). The axes need P
    // on both sides, the position only once. A second call does not undo the first.
    static const double p[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    double pm[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            pm[i][j] = 0.0;
            for (int k = 0; k < 3; ++k) pm[i][j] += p[i][k] * m[k][j];
        }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += pm[i][k] * p[j][k]; // times P transposed
            m[i][j] = static_cast<float>(sum);
        }
    double t[3];
    for (int j = 0; j < 3; ++j) {
        t[j] = 0.0;
        for (int k = 0; k < 3; ++k) t[j] += m[3][k] * p[j][k];
    }
    for (int j = 0; j < 3; ++j) m[3][j] = static_cast<float>(t[j]);
}

void Matrix::SwapRows12NegateRow0()
{
    for (int j = 0; j < 3; ++j) {
        // Exchanging two rows and negating a third each flip the determinant's sign, so together
        // they preserve handedness.
        std::swap(m[1][j], m[2][j]);
        m[0][j] = -m[0][j];
    }
}

// Replaces m by its triangular factors, the lower one below the diagonal with its unit diagonal
// implied. A row without an element of at least TINY returns false before m or the outputs change.
bool Matrix::LuDecompose(int index[4], float& parity)
{
    constexpr double TINY = 1e-7;
    double scale[4];
    for (int i = 0; i < 4; ++i) {
        double big = 0.0;
        for (int j = 0; j < 4; ++j) big = std::fmax(big, std::fabs(m[i][j]));
        if (!(big >= TINY)) return false;
        scale[i] = 1.0 / big;
    }
    double a[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) a[i][j] = m[i][j];
    parity = 1.0f;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < i; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double big = 0.0;
        int imax = j;
        for (int i = j; i < 4; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < j; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            // Candidates are weighed relative to their row's largest original element, so a row of
            // large numbers gains no advantage; on ties the later row wins.
            const double merit = scale[i] * std::fabs(sum);
            if (merit >= big) {
                big = merit;
                imax = i;
            }
        }
        if (imax != j) {
            for (int k = 0; k < 4; ++k) std::swap(a[imax][k], a[j][k]);
            parity = -parity;
            // Row j is finished, so only the row moved down still needs its scale.
            scale[imax] = scale[j];
        }
        index[j] = imax;
        // Replacing a zero pivot keeps the divisions defined, so a true result does not prove the
        // matrix invertible.
        if (a[j][j] == 0.0) a[j][j] = TINY;
        if (j != 3) {
            const double reciprocal = 1.0 / a[j][j];
            for (int i = j + 1; i < 4; ++i) a[i][j] *= reciprocal;
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = static_cast<float>(a[i][j]);
    return true;
}

// Solves for a column vector and overwrites b with the answer. The factors stay unchanged, so one
// decomposition serves several right-hand sides.
void Matrix::LuBackSubstitute(const int index[4], float b[4]) const
{
    double x[4] = {b[0], b[1], b[2], b[3]};
    int first = -1;
    for (int i = 0; i < 4; ++i) {
        const int ip = index[i] & 3;
        double sum = x[ip];
        // Repeats the row exchanges of the decomposition in the same order while substituting
        // forward.
        x[ip] = x[i];
        if (first >= 0)
            for (int j = first; j < i; ++j) sum -= m[i][j] * x[j];
        else if (sum != 0.0)
            first = i;
        x[i] = sum;
    }
    for (int i = 3; i >= 0; --i) {
        double sum = x[i];
        for (int j = i + 1; j < 4; ++j) sum -= m[i][j] * x[j];
        x[i] = sum / m[i][i];
    }
    for (int i = 0; i < 4; ++i) b[i] = static_cast<float>(x[i]);
}
