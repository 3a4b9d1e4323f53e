/*
 * Single-precision vector arithmetic that forms its products and sums in double and rounds once at
 * the end. Normalize relies on Length, LengthSquared on Dot, and Transform on TransformedBy.
 * Results leave w at 1 or untouched.
 */
#include "core/vector.h"

#include "core/matrix.h"

#include <cmath>

float Vector::Dot(const Vector& b) const
{
    return static_cast<float>(static_cast<double>(x) * b.x + static_cast<double>(y) * b.y +
                              static_cast<double>(z) * b.z);
}

Vector Vector::Cross(const Vector& b) const
{
    // Right-handed order: x cross y gives z, so swapping the operands flips the sign.
    const double cx = static_cast<double>(y) * b.z - static_cast<double>(z) * b.y;
    const double cy = static_cast<double>(z) * b.x - static_cast<double>(x) * b.z;
    const double cz = static_cast<double>(x) * b.y - static_cast<double>(y) * b.x;
    return {static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(cz)};
}

float Vector::LengthSquared() const
{
    return Dot(*this);
}

float Vector::Length() const
{
    return static_cast<float>(
        std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z));
}

float Vector::Normalize()
{
    const float length = Length();
    if (length == 0.0f) return 0.0f;
    const float reciprocal = 1.0f / length;
    // A length of 1e-39 has the reciprocal 1e39, above the float maximum of about 3.4e38;
    // multiplying by it would give infinities.
    if (std::isinf(reciprocal)) {
        // A length in the denormal range has no float reciprocal: divide instead.
        x = static_cast<float>(x / static_cast<double>(length));
        y = static_cast<float>(y / static_cast<double>(length));
        z = static_cast<float>(z / static_cast<double>(length));
        return length;
    }
    x *= reciprocal;
    y *= reciprocal;
    z *= reciprocal;
    return length;
}

Vector Vector::TransformedBy(const Matrix& m) const
{
    const Vector r = m.TransformVector(*this);
    // Rebuilding from three components sets w to 1 whatever the matrix produced.
    return {r.x, r.y, r.z};
}

void Vector::Transform(const Matrix& m)
{
    *this = TransformedBy(m);
}
