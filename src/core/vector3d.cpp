#include "core/vector3d.h"

#include <cmath>

double Vector3d::Length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

Vector3d Vector3d::Normalized() const
{
    if (x == 0.0 && y == 0.0 && z == 0.0) return {};
    const double length = Length();
    const auto l = static_cast<float>(length);
    if (l == 0.0f) return {};
    if (std::isinf(l)) return {x / length, y / length, z / length}; // beyond the float range
    const float reciprocal = 1.0f / l;
    // A length in the float denormal range has no float reciprocal; such a vector is as good as zero.
    if (std::isinf(reciprocal)) return {};
    return Times(reciprocal);
}

bool Vector3d::IsWithinRadius(double r) const
{
    // The components first, so that the squares are only formed for vectors that can pass.
    if (std::fabs(x) > r || std::fabs(y) > r || std::fabs(z) > r) return false;
    return x * x + y * y + z * z <= r * r;
}

bool vec3_outside_radius(const Vector3d& v, double r)
{
    return !v.IsWithinRadius(r);
}

bool vec3_inside_radius(const Vector3d& v, double r)
{
    if (!(std::fabs(v.x) < r && std::fabs(v.y) < r && std::fabs(v.z) < r)) return false;
    return v.x * v.x + v.y * v.y + v.z * v.z < r * r;
}

Vector3d matrix_column(const float r[3][3], int k)
{
    return {r[0][k], r[1][k], r[2][k]};
}

void matrix_set_column(float r[3][3], int k, double x, double y, double z)
{
    r[0][k] = static_cast<float>(x);
    r[1][k] = static_cast<float>(y);
    r[2][k] = static_cast<float>(z);
}
