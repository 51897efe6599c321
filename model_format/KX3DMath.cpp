/*
 * Arithmetic for the format's vectors, quaternions and integer angles that is too long for the
 * header. Both blend methods and normalize overwrite the object they are called on, while the
 * operators return new values.
 */
#include "model_format/KX3DMath.h"

#include <cmath>

#include "model_format/SafeNumeric.h"

namespace XFILE::Reader {

// Linear step toward v: x = 2 with v.x = 6 and d = 0.25 gives 3. d is not clamped, so values
// outside 0 to 1 overshoot.
void KX3D_Vector3::blend(float d, const KX3D_Vector3& v) {
    x += (v.x - x) * d;
    y += (v.y - y) * d;
    z += (v.z - z) * d;
}

float KX3D_Vector3::length() const {
    return std::sqrt(x * x + y * y + z * z);
}

float KX3D_Vector3::normalize() {
    float len = length();
    x /= len;
    y /= len;
    z /= len;
    return len;
}

// The cross terms have the opposite sign to the usual Hamilton product, so a * b here equals the
// textbook b times a. Swapping operands changes the result: x unit times y unit gives z = -1.
KX3D_Quaternion KX3D_Quaternion::operator*(const KX3D_Quaternion& r) const {
    const KX3D_Quaternion& q = *this;
    return {q.x * r.w + q.w * r.x + q.z * r.y - q.y * r.z, q.w * r.y + q.y * r.w - q.z * r.x + q.x * r.z,
            q.w * r.z + q.z * r.w + q.y * r.x - q.x * r.y, q.w * r.w - q.x * r.x - q.y * r.y - q.z * r.z};
}

void KX3D_Quaternion::blend(float d, const KX3D_Quaternion& q) {
    float c = x * q.x + y * q.y + z * q.z + w * q.w;
    bool flip = false;
    // q and -q are the same rotation, so a negative dot product means the other sign is nearer.
    if (c < 0) {
        c = -c;
        flip = true;
    }
    float w1, w2;
    // Nearly equal rotations use linear weights, since sin(theta) would be close to zero as a
    // divisor. This also catches a c rounded slightly above 1, for which acos gives NaN.
    if (1.0f - c < 0.000001f) {
        w1 = 1.0f - d;
        w2 = d;
    } else {
        float theta = std::acos(c);
        float s = std::sin(theta);
        w1 = std::sin((1.0f - d) * theta) / s;
        w2 = std::sin(d * theta) / s;
    }
    if (flip) w2 = -w2;
    x = w1 * x + w2 * q.x;
    y = w1 * y + w2 * q.y;
    z = w1 * z + w2 * q.z;
    w = w1 * w + w2 * q.w;
}

namespace {
int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
}  // namespace

KX3D_Rotator KX3D_Rotator::operator+(const KX3D_Rotator& o) const {
    return {WrapAdd(m_nPitch, o.m_nPitch), WrapAdd(m_nYaw, o.m_nYaw), WrapAdd(m_nRoll, o.m_nRoll)};
}

KX3D_Rotator KX3D_Rotator::operator-(const KX3D_Rotator& o) const {
    return {WrapSub(m_nPitch, o.m_nPitch), WrapSub(m_nYaw, o.m_nYaw), WrapSub(m_nRoll, o.m_nRoll)};
}

// An angle of 3 scaled by 0.5 gives 1. Angles beyond 2^24 can lose their low bits in the
// conversion to float.
KX3D_Rotator KX3D_Rotator::operator*(float scale) const {
    // Float arithmetic, as the format's tools compute it.
    return {TruncToInt32(static_cast<float>(m_nPitch) * scale),
            TruncToInt32(static_cast<float>(m_nYaw) * scale),
            TruncToInt32(static_cast<float>(m_nRoll) * scale)};
}

}  // namespace XFILE::Reader
