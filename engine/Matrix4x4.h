// 4x4 float matrix, column vectors (p' = M * p), stored column-major.
#pragma once

#include "engine/Quaternion.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"

struct Matrix4x4 {
    float m[16];

    Matrix4x4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // Leaves the elements unset, for storage that is always written before it is read.
    struct Uninitialized {};
    explicit Matrix4x4(Uninitialized) {}

    static Matrix4x4 identity() { return Matrix4x4{}; }
    static Matrix4x4 zero() {
        Matrix4x4 r;
        for (float& v : r.m) v = 0.0f;
        return r;
    }
    static Matrix4x4 translate(const Vector3& t);
    static Matrix4x4 rotate(const Quaternion& q);
    static Matrix4x4 scale(const Vector3& s);
    // Translation * rotation * scale.
    static Matrix4x4 trs(const Vector3& t, const Quaternion& q, const Vector3& s);

    float& operator()(int row, int col) { return m[col * 4 + row]; }
    float operator()(int row, int col) const { return m[col * 4 + row]; }

    Vector4 getColumn(int c) const { return {m[c * 4], m[c * 4 + 1], m[c * 4 + 2], m[c * 4 + 3]}; }
    Vector4 getRow(int r) const { return {m[r], m[4 + r], m[8 + r], m[12 + r]}; }
    void setColumn(int c, const Vector4& v) {
        m[c * 4] = v.x;
        m[c * 4 + 1] = v.y;
        m[c * 4 + 2] = v.z;
        m[c * 4 + 3] = v.w;
    }
    Vector3 getPosition() const { return {m[12], m[13], m[14]}; }

    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector4 operator*(const Vector4& v) const;
    bool operator==(const Matrix4x4& o) const;

    // Full transform with the projective divide.
    Vector3 multiplyPoint(const Vector3& p) const;
    // Affine transform (ignores the bottom row): fast path for TRS matrices.
    Vector3 multiplyPoint3x4(const Vector3& p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Direction transform (no translation).
    Vector3 multiplyVector(const Vector3& v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }

    Matrix4x4 transpose() const;
    float determinant() const;
    // General inverse; a singular matrix gives the zero matrix.
    Matrix4x4 inverse() const;
    bool isIdentity() const { return *this == identity(); }
};
