// Two-component float vector.
#pragma once

#include <cmath>

#include "engine/MathUtil.h"

// Does 2D arithmetic on plain pairs of floats passed by value. The length functions rest on
// sqrMagnitude(), and normalized(), moveTowards() and angle() test the length before they divide,
// so a zero vector gives a defined result instead of NaN. signedAngle() takes its size from
// angle() and adds only the sign, while lerp() clamps t and leaves the blend to lerpUnclamped().
struct Vector2 {
    float x = 0.0f, y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 down() { return {0, -1}; }
    static constexpr Vector2 left() { return {-1, 0}; }
    static constexpr Vector2 right() { return {1, 0}; }

    // Index 0 selects x; every other value selects y.
    float& operator[](int i) { return i == 0 ? x : y; }
    float operator[](int i) const { return i == 0 ? x : y; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    friend constexpr Vector2 operator*(float s, Vector2 v) { return {v.x * s, v.y * s}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // s is a copy, so v /= v.x divides both components by the old x.
    Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }
    // Approximate equality: the distance between the two is below 1e-5.
    bool operator==(Vector2 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    bool operator!=(Vector2 o) const { return !(*this == o); }
    // No tolerance here. The approximate == is not transitive: x values 0, 0.8e-5 and 1.6e-5 equal
    // their neighbours, but the first and last differ.
    bool exactlyEquals(Vector2 o) const { return x == o.x && y == o.y; }

    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector, or zero when the length is not above 1e-5.
    Vector2 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : zero();
    }
    void normalize() { *this = normalized(); }

    static float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static Vector2 lerp(Vector2 a, Vector2 b, float t) { return lerpUnclamped(a, b, MathUtil::clamp01(t)); }
    static Vector2 lerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    static Vector2 min(Vector2 a, Vector2 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y)}; }
    static Vector2 max(Vector2 a, Vector2 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}; }
    static Vector2 moveTowards(Vector2 current, Vector2 target, float maxDelta) {
        Vector2 d = target - current;
        float dist = d.magnitude();
        // The zero test matters when maxDelta is negative: the first test then fails even at
        // distance 0, and the step below would divide by zero. From (0, 0) to (3, 4) with maxDelta
        // 2, the distance is 5 and the result (1.2, 1.6).
        if (dist <= maxDelta || dist == 0.0f) return target;
        return current + d / dist * maxDelta;
    }
    // Unsigned angle in degrees; 0 when either vector is (near) zero.
    static float angle(Vector2 from, Vector2 to) {
        float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denom < 1e-15f) return 0.0f;
        // Rounding can push the ratio just past 1 for parallel vectors, where acos returns NaN,
        // hence the clamp.
        return std::acos(MathUtil::clamp(dot(from, to) / denom, -1.0f, 1.0f)) * MathUtil::kRad2Deg;
    }
    // Signed angle in degrees, positive counter-clockwise.
    static float signedAngle(Vector2 from, Vector2 to) {
        float a = angle(from, to);
        // The sign is that of the 2D cross product: from (1, 0) to (0, -1) it is -1, giving -90.
        // Exactly opposite vectors have a cross product of 0 and stay at +180.
        return (from.x * to.y - from.y * to.x) < 0.0f ? -a : a;
    }
};
