#pragma once
// Value types of the model format: plain records copied by assignment.
#include <array>
#include <cstdint>

namespace XFILE::Reader {

struct KX3D_Vector3 {
    float x = 0, y = 0, z = 0;

    KX3D_Vector3() = default;
    KX3D_Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    bool operator==(const KX3D_Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const KX3D_Vector3& o) const { return !(*this == o); }
    KX3D_Vector3 operator+(const KX3D_Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    KX3D_Vector3 operator-(const KX3D_Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    KX3D_Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    float operator*(const KX3D_Vector3& o) const { return dot(o); }
    KX3D_Vector3 operator%(const KX3D_Vector3& o) const { return cross(o); }

    float dot(const KX3D_Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    KX3D_Vector3 cross(const KX3D_Vector3& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    void blend(float d, const KX3D_Vector3& v);
    void clear() { x = y = z = 0; }
    float length() const;
    // Divides by the length in place and answers it; a zero vector gives NaN components.
    float normalize();
    KX3D_Vector3& Norm() {
        normalize();
        return *this;
    }
};

inline KX3D_Vector3 operator*(float s, const KX3D_Vector3& v) {
    return {s * v.x, s * v.y, s * v.z};
}

struct KX3D_Quaternion {
    float x = 0, y = 0, z = 0, w = 0;

    KX3D_Quaternion() = default;
    KX3D_Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    void set(float x_, float y_, float z_, float w_) {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
    }
    KX3D_Quaternion operator*(const KX3D_Quaternion& r) const;
    void conjugate() {
        x = -x;
        y = -y;
        z = -z;
    }
    // Spherical interpolation toward q by d, in place, taking the short way; not renormalised.
    void blend(float d, const KX3D_Quaternion& q);
};

// Integer angles, 65536 units per turn. Sums wrap modulo 2^32 (angles are modular, and signed
// overflow would be undefined); scaling truncates toward zero and saturates.
struct KX3D_Rotator {
    int32_t m_nPitch = 0, m_nYaw = 0, m_nRoll = 0;

    KX3D_Rotator() = default;
    KX3D_Rotator(int32_t pitch, int32_t yaw, int32_t roll) : m_nPitch(pitch), m_nYaw(yaw), m_nRoll(roll) {}
    KX3D_Rotator operator+(const KX3D_Rotator& o) const;
    KX3D_Rotator operator-(const KX3D_Rotator& o) const;
    KX3D_Rotator operator*(float scale) const;
    bool operator==(const KX3D_Rotator& o) const {
        return m_nPitch == o.m_nPitch && m_nYaw == o.m_nYaw && m_nRoll == o.m_nRoll;
    }
    bool operator!=(const KX3D_Rotator& o) const { return !(*this == o); }
    bool IsZero() const {
        return (m_nPitch & 0xFFFF) == 0 && (m_nYaw & 0xFFFF) == 0 && (m_nRoll & 0xFFFF) == 0;
    }
};

// Element (row r, column c) is m[4r + c].
struct KX3D_Matrix {
    std::array<float, 16> m{};
    static constexpr int count() { return 16; }
};

struct D3DXVECTOR3 {
    float x = 0, y = 0, z = 0;
    D3DXVECTOR3() = default;
    D3DXVECTOR3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

struct D3DXVECTOR4 {
    float x = 0, y = 0, z = 0, w = 0;
};

}  // namespace XFILE::Reader
