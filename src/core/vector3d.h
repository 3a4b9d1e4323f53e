#pragma once

// Three doubles: world positions, velocities and offsets of simulated objects, whose coordinates grow
// large. A plain value type without virtual operations.
struct Vector3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Vector3d() = default;
    Vector3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    void Set(double x_, double y_, double z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }

    Vector3d Plus(const Vector3d& b) const { return {x + b.x, y + b.y, z + b.z}; }
    Vector3d Minus(const Vector3d& b) const { return {x - b.x, y - b.y, z - b.z}; }
    Vector3d Times(float s) const { return {x * s, y * s, z * s}; }
    Vector3d Negated() const { return {-x, -y, -z}; }
    void Add(const Vector3d& w)
    {
        x += w.x;
        y += w.y;
        z += w.z;
    }
    void Scale(float s)
    {
        x *= s;
        y *= s;
        z *= s;
    }

    double Length() const;
    double Dot(const Vector3d& b) const { return x * b.x + y * b.y + z * b.z; }
    bool DotIsNegative(const Vector3d& b) const { return Dot(b) < 0.0; }
    Vector3d Cross(const Vector3d& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
    // The unit vector, scaled by the reciprocal of the length taken in single precision. A zero vector,
    // or one too short for that reciprocal, gives (0, 0, 0).
    Vector3d Normalized() const;

    // True when |x|, |y|, |z| <= r and x^2 + y^2 + z^2 <= r^2 (the boundary is inside).
    bool IsWithinRadius(double r) const;
};

// The negation of Vector3d::IsWithinRadius: some |component| > r or x^2 + y^2 + z^2 > r^2.
bool vec3_outside_radius(const Vector3d& v, double r);
// Strictly inside: |x|, |y|, |z| < r and x^2 + y^2 + z^2 < r^2.
bool vec3_inside_radius(const Vector3d& v, double r);

// Column k of a float 3 x 3 matrix (such as a Transform's rotation) as a Vector3d.
Vector3d matrix_column(const float r[3][3], int k);
// Stores (x, y, z), narrowed to float, into column k of a float 3 x 3 matrix.
void matrix_set_column(float r[3][3], int k, double x, double y, double z);
