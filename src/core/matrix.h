#pragma once

#include "core/vector.h"

// The single-precision 4 x 4 matrix of the rendering side: m[row][column], used with row vectors, so a
// point p maps to (p, 1) * M. Rows 0, 1 and 2 are the x, y and z axes, row 3 the translation; column 3
// is (0, 0, 0, 1) for rigid transforms. The constructor makes the identity. Angles of the rotations are
// floats in degrees.
struct Matrix {
    float m[4][4];

    Matrix() { SetIdentity(); }
    Matrix(const Matrix&) = default;
    Matrix& operator=(const Matrix&) = default;
    virtual ~Matrix() = default;

    void SetIdentity();
    void Copy(const Matrix& s) { *this = s; }
    void Assign(const Matrix& s) { *this = s; }

    // (v.x, v.y, v.z, 1) * M, all four components (no division by w).
    Vector TransformVector(const Vector& v) const;

    // B * this: with row vectors B applies first and this second.
    Matrix Product(const Matrix& b) const;
    // this = B * this.
    void PreMultiply(const Matrix& b);

    // this = R * this: the rotation acts in the matrix's own frame, before it.
    void RotateLocalX(float degrees);
    void RotateLocalY(float degrees);
    void RotateLocalZ(float degrees);
    // this = this * R: the rotation acts about the parent's axes, after the matrix. RotateParentZ turns
    // the other way (this * Rz(-a)).
    void RotateParentX(float degrees);
    void RotateParentY(float degrees);
    void RotateParentZ(float degrees);
    // this = A * this with A the rotation about the axis (expected of unit length; not normalised here).
    void RotateAxis(const Vector& axis, float degrees);

    // this = every element a + (b - a) * t.
    void Lerp(const Matrix& a, const Matrix& b, float t);

    void SetRow0(const Vector& v) { SetRow(0, v); }
    void SetRow1(const Vector& v) { SetRow(1, v); }
    void SetRow2(const Vector& v) { SetRow(2, v); }
    Vector GetRow0() const { return {m[0][0], m[0][1], m[0][2]}; }
    Vector GetRow1() const { return {m[1][0], m[1][1], m[1][2]}; }
    Vector GetRow2() const { return {m[2][0], m[2][1], m[2][2]}; }
    // (m[0][3], m[1][3], m[2][3]).
    Vector GetColumn3() const { return {m[0][3], m[1][3], m[2][3]}; }
    Vector GetTranslation() const { return {m[3][0], m[3][1], m[3][2]}; }
    void SetTranslation(const Vector& v) { SetRow(3, v); }
    void ClearTranslation() { m[3][0] = m[3][1] = m[3][2] = 0.0f; }

    // this = the transpose of the upper 3 x 3 of s, with a zero translation and column 3 (0, 0, 0, 1).
    void SetFromRotation3x3(const Matrix& s);
    // Axes from a direction d (normalised in place, so the caller's vector changes), an up vector u and
    // a position p: row 0 = normalised d x u, row 1 = normalised row 0 x d, row 2 = d, translation p.
    void SetFromDirection(Vector& d, const Vector& u, const Vector& p);
    // The lengths of rows 0, 1 and 2.
    Vector GetAxisLengths() const;
    // Rows 0, 1 and 2 made unit length (a zero row stays zero).
    void NormalizeAxes();

    // this = the inverse of s by Gauss-Jordan elimination with partial pivoting. A singular s (a pivot of
    // exactly 0) leaves this unchanged and returns false.
    bool Inverse(const Matrix& s);

    // The change of axis convention P * M * P^T with P = [[1,0,0],[0,0,1],[0,-1,0]] on the 3 x 3 part,
    // translation t * P^T.
    void SwapYZConvention();
    // Exchanges rows 1 and 2 of the 3 x 3 part and negates row 0.
    void SwapRows12NegateRow0();

    // LU decomposition in place with scaled partial pivoting: index receives the row exchanges and
    // parity +1 or -1 by their count. Fails (false, this unchanged) when a row's largest magnitude is
    // below 1e-7; a zero pivot is replaced by 1e-7.
    bool LuDecompose(int index[4], float& parity);
    // Solves LU x = b in place in b, with this and index from LuDecompose.
    void LuBackSubstitute(const int index[4], float b[4]) const;

  private:
    void SetRow(int r, const Vector& v)
    {
        m[r][0] = v.x;
        m[r][1] = v.y;
        m[r][2] = v.z;
    }
};
