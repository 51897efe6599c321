// Three-component float vector. Y up, left-handed, +Z forward.
#pragma once

#include <cmath>

#include "engine/MathUtil.h"

// Does the 3D arithmetic on which directions, positions and scales rest. Products and lengths come
// first, and the geometric functions combine them: projectOnPlane() subtracts what project()
// returns, and signedAngle() puts the sign of a cross product on the result of angle(). Functions
// that divide by a length handle the zero vector before dividing, so it does not turn into NaN
// there. Results are returned by value; only the compound operators, normalize() and the non-const
// index operator change a vector in place.
struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    // Index 0 selects x and 1 selects y; every other value selects z.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    friend constexpr Vector3 operator*(float s, const Vector3& v) { return {v.x * s, v.y * s, v.z * s}; }
    Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    // Approximate equality: the distance between the two is below 1e-5.
    bool operator==(const Vector3& o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    bool operator!=(const Vector3& o) const { return !(*this == o); }
    bool exactlyEquals(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }

    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector, or zero when the length is not above 1e-5.
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : zero();
    }
    void normalize() { *this = normalized(); }

    static float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters, since swapping the arguments negates the result: cross(right(), up()) is
    // forward(), and cross(up(), right()) is back().
    static Vector3 cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
    static Vector3 scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 lerp(const Vector3& a, const Vector3& b, float t) {
        return lerpUnclamped(a, b, MathUtil::clamp01(t));
    }
    static Vector3 lerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
    static Vector3 min(const Vector3& a, const Vector3& b) {
        return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
    }
    static Vector3 max(const Vector3& a, const Vector3& b) {
        return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
    }
    static Vector3 moveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
        Vector3 d = target - current;
        float dist = d.magnitude();
        // Returning the target itself when it is within reach prevents overshoot and lands on it
        // exactly, without rounding. The zero test keeps a negative maxDelta from dividing by a
        // distance of 0.
        if (dist <= maxDelta || dist == 0.0f) return target;
        return current + d / dist * maxDelta;
    }
    static Vector3 clampMagnitude(const Vector3& v, float maxLength) {
        float sq = v.sqrMagnitude();
        // Comparing squares avoids a square root for vectors already short enough. For (3, 4, 0)
        // and maxLength 2, 25 exceeds 4, so the vector is divided by 5 and scaled to (1.2, 1.6,
        // 0).
        if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
        return v;
    }
    // onNormal need not have unit length, because the division by its squared length cancels it.
    // Projecting (2, 3, 0) onto (0, 2, 0) gives 6 / 4 = 1.5 times onNormal, which is (0, 3, 0).
    static Vector3 project(const Vector3& v, const Vector3& onNormal) {
        float sq = onNormal.sqrMagnitude();
        // The threshold applies to the squared length, not the length.
        if (sq < MathUtil::kEpsilon) return zero();
        return onNormal * (dot(v, onNormal) / sq);
    }
    // With a near-zero normal project() returns zero, so v comes back unchanged.
    static Vector3 projectOnPlane(const Vector3& v, const Vector3& planeNormal) {
        return v - project(v, planeNormal);
    }
    // The normal must have unit length, since nothing here divides by it. Reflecting (1, -1, 0)
    // off (0, 1, 0) has a dot product of -1 and gives (1, 1, 0).
    static Vector3 reflect(const Vector3& dir, const Vector3& normal) {
        return dir - normal * (2.0f * dot(normal, dir));
    }
    // Unsigned angle in degrees, in [0, 180]; 0 when either vector is (near) zero.
    static float angle(const Vector3& from, const Vector3& to) {
        float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denom < 1e-15f) return 0.0f;
        // The clamp absorbs rounding that would take the ratio outside [-1, 1], where acos returns
        // NaN.
        return std::acos(MathUtil::clamp(dot(from, to) / denom, -1.0f, 1.0f)) * MathUtil::kRad2Deg;
    }
    // Signed angle in degrees around axis: negative when cross(from, to) points against the axis.
    static float signedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
        float a = angle(from, to);
        // From forward() to right() the cross product is up(), so around up() the angle is +90 and
        // around down() it is -90. The axis affects only the sign, so its length does not matter;
        // a dot product of 0 leaves the angle positive.
        return dot(axis, cross(from, to)) < 0.0f ? -a : a;
    }
};
