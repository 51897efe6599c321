// Rotation quaternion (x, y, z, w). Euler angles are degrees, applied about Z, then X, then Y.
#pragma once

#include <cmath>

#include "engine/Vector3.h"

struct Quaternion {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    // Rotation of angleDeg degrees about axis (normalised here; a zero axis gives identity).
    static Quaternion axisAngle(float angleDeg, const Vector3& axis);
    // Rotation about Z, then X, then Y, by the given degrees.
    static Quaternion euler(float xDeg, float yDeg, float zDeg);
    static Quaternion euler(const Vector3& deg) { return euler(deg.x, deg.y, deg.z); }
    // Shortest rotation taking direction from onto direction to.
    static Quaternion fromToRotation(const Vector3& from, const Vector3& to);
    // Rotation whose +Z looks along forward and whose +Y is as close to up as possible.
    // A zero forward gives identity.
    static Quaternion lookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
    static Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion slerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion rotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
    static Quaternion inverse(const Quaternion& q);
    static float dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Angle in degrees between two rotations.
    static float angle(const Quaternion& a, const Quaternion& b);

    // Unit length (identity for a near-zero quaternion). Inline: every local rotation set and
    // every world rotation computed goes through it, and a call costs as much as the work.
    Quaternion normalized() const {
        const float n = std::sqrt(dot(*this, *this));
        if (n < 1e-10f) return identity();
        return {x / n, y / n, z / n, w / n};
    }
    Quaternion inverse() const { return inverse(*this); }
    // Euler angles in degrees, each in [0, 360).
    Vector3 eulerAngles() const;
    void toAngleAxis(float& angleDeg, Vector3& axis) const;

    Quaternion operator*(const Quaternion& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vector3 operator*(const Vector3& v) const {
        // v' = v + 2w(q x v) + 2 q x (q x v)
        Vector3 q{x, y, z};
        Vector3 t = Vector3::cross(q, v) * 2.0f;
        return v + t * w + Vector3::cross(q, t);
    }
    // Equal when the rotations are the same within the engine tolerance (q and -q are the same).
    bool operator==(const Quaternion& o) const {
        return dot(*this, o) > 0.999999f || dot(*this, o) < -0.999999f;
    }
    bool operator!=(const Quaternion& o) const { return !(*this == o); }
};
