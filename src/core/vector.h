#pragma once

struct Matrix;

// A plain record of three floats.
struct Float3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The single-precision vector of the rendering side: x, y, z and w, with w = 1 for points. Every
// constructor and every operation that produces a new Vector sets w = 1.
struct Vector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    Vector() = default;
    Vector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vector(const Vector&) = default;
    Vector& operator=(const Vector&) = default;
    virtual ~Vector() = default;

    static Vector FromXYZ(float x, float y, float z) { return {x, y, z}; }
    void Reset() { x = y = z = 0.0f, w = 1.0f; }
    void Copy(const Vector& v) { *this = v; }
    void Assign(const Vector& v) { *this = v; }

    Vector Plus(const Vector& b) const { return {x + b.x, y + b.y, z + b.z}; }
    Vector Minus(const Vector& b) const { return {x - b.x, y - b.y, z - b.z}; }
    Vector Times(float s) const { return {x * s, y * s, z * s}; }
    Vector Negated() const { return {-x, -y, -z}; }
    // a + (b - a) * t.
    static Vector Lerp(const Vector& a, const Vector& b, float t)
    {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }

    // In place, on x, y and z.
    void Add(const Vector& v) { x += v.x, y += v.y, z += v.z; }
    void Subtract(const Vector& v) { x -= v.x, y -= v.y, z -= v.z; }
    void Scale(float s) { x *= s, y *= s, z *= s; }
    void MultiplyComponents(const Vector& v) { x *= v.x, y *= v.y, z *= v.z; }

    float Dot(const Vector& b) const;
    Vector Cross(const Vector& b) const;
    float Length() const;
    float LengthSquared() const;
    // Scales x, y, z to unit length and returns the old length; a zero vector stays zero and returns 0.
    float Normalize();

    // The point (x, y, z, 1) times M, w = 1; Transform does it in place.
    Vector TransformedBy(const Matrix& m) const;
    void Transform(const Matrix& m);

    Float3 ToFloat3() const { return {x, y, z}; }
};
