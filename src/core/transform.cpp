#include "core/transform.h"

#include "core/angles.h"

namespace {

constexpr float ONE_OVER_TWO_TO_30 = 1.0f / 1073741824.0f;

// The 2.30 values rounded to float (the scale is a power of two, so this is the float nearest to each).
// Rounded through an int-to-float conversion: GCC's -O3 vectoriser drops a double-to-float-to-double
// round trip here, which made optimised builds turn by slightly different amounts.
void cos_sin_float(std::uint32_t angle, float& c, float& s)
{
    std::int32_t ci, si;
    sin_cos_binary_angle(ci, si, angle);
    c = static_cast<float>(ci) * ONE_OVER_TWO_TO_30;
    s = static_cast<float>(si) * ONE_OVER_TWO_TO_30;
}

// Turns elements (p, q) of every row: (p, q) becomes (p c - q s, p s + q c).
void turn_rows(float r[3][3], int p, int q, float c, float s)
{
    for (int i = 0; i < 3; ++i) {
        const double a = r[i][p], b = r[i][q];
        r[i][p] = static_cast<float>(a * c - b * s);
        r[i][q] = static_cast<float>(a * s + b * c);
    }
}

} // namespace

void Transform::SetIdentity()
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rotation[i][j] = i == j ? 1.0f : 0.0f;
    translation = Vector3d();
    changed = 0;
}

void Transform::RotateZ(std::uint32_t angle)
{
    if (angle == 0) return;
    float c, s;
    cos_sin_float(angle, c, s);
    turn_rows(rotation, 0, 1, c, s);
    changed = 1;
}

void Transform::RotateY(std::uint32_t angle)
{
    if (angle == 0) return;
    float c, s;
    cos_sin_float(angle, c, s);
    // (r0, r2) becomes (r0 c + r2 s, r2 c - r0 s): the turn of (r2, r0).
    turn_rows(rotation, 2, 0, c, s);
    changed = 1;
}

void Transform::RotateX(std::uint32_t angle)
{
    if (angle == 0) return;
    float c, s;
    cos_sin_float(angle, c, s);
    turn_rows(rotation, 1, 2, c, s);
    changed = 1;
}

void Transform::SetAxisAngle(double x, double y, double z, std::uint32_t angle)
{
    constexpr double EPSILON = 1.0 / 2097152.0; // 2^-21
    const bool no_axis =
        x >= -EPSILON && x <= EPSILON && y >= -EPSILON && y <= EPSILON && z >= -EPSILON && z <= EPSILON;
    if (angle == 0 || no_axis) {
        SetIdentity();
        return;
    }
    std::int32_t ci, si;
    sin_cos_binary_angle(ci, si, angle);
    const double c = ci / 1073741823.0;
    const double s = si / 1073741823.0;
    const double t = 1.0 - c;
    const double a[3][3] = {
        {c + x * x * t, x * y * t - z * s, x * z * t + y * s},
        {x * y * t + z * s, c + y * y * t, y * z * t - x * s},
        {x * z * t - y * s, y * z * t + x * s, c + z * z * t},
    };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rotation[i][j] = static_cast<float>(a[i][j]);
    changed = 1;
}

void Transform::SetColumn(int k, const Vector3d& v)
{
    rotation[0][k] = static_cast<float>(v.x);
    rotation[1][k] = static_cast<float>(v.y);
    rotation[2][k] = static_cast<float>(v.z);
}

void Transform::Orthonormalize()
{
    const Vector3d c0 = matrix_column(rotation, 0).Normalized();
    const Vector3d c1 = matrix_column(rotation, 1).Normalized();
    const Vector3d c2 = c0.Cross(c1).Normalized();
    const Vector3d c1n = c2.Cross(c0).Normalized();
    SetColumn(0, c0);
    SetColumn(1, c1n);
    SetColumn(2, c2);
    changed = 0;
}

Vector3d Transform::RotateVector(const Vector3d& v) const
{
    const auto row = [&](int i) { return rotation[i][0] * v.x + rotation[i][1] * v.y + rotation[i][2] * v.z; };
    return {row(0), row(1), row(2)};
}

Vector3d Transform::InverseRotateVector(const Vector3d& v) const
{
    const auto column = [&](int i) { return rotation[0][i] * v.x + rotation[1][i] * v.y + rotation[2][i] * v.z; };
    return {column(0), column(1), column(2)};
}

void Transform::Compose(Transform& out, const Transform& a, const Transform& b)
{
    float r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += static_cast<double>(a.rotation[i][k]) * b.rotation[k][j];
            r[i][j] = static_cast<float>(sum);
        }
    const Vector3d t = a.RotateVector(b.translation).Plus(a.translation);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out.rotation[i][j] = r[i][j];
    out.translation = t;
}
