#pragma once
#include <cstdint>

#include "core/vector3d.h"

// The orientation and place of a world object: a single-precision 3 x 3 rotation (row-major), a
// Vector3d translation and a flag that the rotations set and only a reset clears. Angles are binary
// angles (a full turn is 2^32).
struct Transform {
    float rotation[3][3];
    Vector3d translation;
    std::uint8_t changed = 0;

    Transform() { SetIdentity(); }

    // Identity rotation, zero translation, flag clear.
    void SetIdentity();

    // Turn the rotation about its own z, y or x axis: every row of the rotation is turned in the plane of
    // the other two axes. Angle 0 changes nothing (the flag included); any other sets the flag.
    void RotateZ(std::uint32_t angle);
    void RotateY(std::uint32_t angle);
    void RotateX(std::uint32_t angle);

    // Replaces the rotation by the rotation about the unit axis (x, y, z) by the angle and sets the flag,
    // keeping the translation. Angle 0, or an axis whose components all lie within 2^-21 of 0, resets the
    // whole transform as SetIdentity does.
    void SetAxisAngle(double x, double y, double z, std::uint32_t angle);

    // Re-orthonormalises the rotation from its first two columns and clears the flag.
    void Orthonormalize();

    // rotation * v (local to world): component i is row i . v.
    Vector3d RotateVector(const Vector3d& v) const;
    // transpose(rotation) * v (world to local): component i is column i . v.
    Vector3d InverseRotateVector(const Vector3d& v) const;

    // out = a after b: rotation a.R * b.R, translation a.R * b.t + a.t (out may be a or b).
    static void Compose(Transform& out, const Transform& a, const Transform& b);

  private:
    void SetColumn(int k, const Vector3d& v);
};
