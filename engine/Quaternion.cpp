/*
 * Builds, blends and takes apart rotations. Constructors work with half angles, since a quaternion
 * stores the sine and cosine of half the turn. q and -q mean the same rotation, so the blending
 * and angle functions look at the sign of the dot product or drop it. Degenerate input such as a
 * zero direction mostly falls back to identity.
 */
#include "engine/Quaternion.h"

#include <cmath>

namespace {

// The three axes must be unit length and at right angles to each other.
Quaternion fromBasis(const Vector3& xa, const Vector3& ya, const Vector3& za) {
    // Rotation matrix with columns xa, ya, za -> quaternion.
    float m00 = xa.x, m01 = ya.x, m02 = za.x;
    float m10 = xa.y, m11 = ya.y, m12 = za.y;
    float m20 = xa.z, m21 = ya.z, m22 = za.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch takes the root for a component that is well away from zero, because s divides
    // the others. Identity has trace 3, so s = 4 and w = 1. A half turn about x has diagonal 1,
    // -1, -1 and trace -1; the second branch then gives s = 4 and x = 1.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    // fmod keeps the sign of its input, so -90 arrives here as -90 and becomes 270.
    if (r < 0.0f) r += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which has to become 0 to stay in
    // the half-open range.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

}  // namespace

Quaternion Quaternion::axisAngle(float angleDeg, const Vector3& axis) {
    Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f) return identity();
    float h = angleDeg * MathUtil::kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::euler(float xDeg, float yDeg, float zDeg) {
    float hx = xDeg * MathUtil::kDeg2Rad * 0.5f, hy = yDeg * MathUtil::kDeg2Rad * 0.5f,
          hz = zDeg * MathUtil::kDeg2Rad * 0.5f;
    Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
    Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
    Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
    // The rightmost factor acts on a vector first. eulerAngles relies on this same order.
    return qy * qx * qz;
}

Quaternion Quaternion::fromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = from.normalized(), b = to.normalized();
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
    float d = Vector3::dot(a, b);
    // Near-equal and opposite directions are handled apart because the cross product fades to zero
    // in both cases and leaves no usable axis.
    if (d >= 1.0f - 1e-6f) return identity();
    if (d <= -1.0f + 1e-6f) {
        // Opposite directions: half a turn about any axis orthogonal to a.
        Vector3 axis = Vector3::cross(Vector3::right(), a);
        // The first cross product vanishes when a lies along the x axis; the up vector then gives
        // a proper one.
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::cross(Vector3::up(), a);
        return axisAngle(180.0f, axis);
    }
    Vector3 c = Vector3::cross(a, b);
    // Adding 1 to the dot product yields the half-angle form without trigonometry. From (1, 0, 0)
    // to (0, 1, 0) it is (0, 0, 1, 1), normalised to about (0, 0, 0.707, 0.707): 90 degrees about
    // z.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::lookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 z = forward.normalized();
    if (z.sqrMagnitude() == 0.0f) return identity();
    Vector3 xa = Vector3::cross(up, z);
    // With up zero or parallel to forward there is no sideways axis, so the roll is left to the
    // shortest rotation.
    if (xa.sqrMagnitude() < 1e-12f) return fromToRotation(Vector3::forward(), z);
    xa = xa.normalized();
    Vector3 ya = Vector3::cross(z, xa);
    return fromBasis(xa, ya, z);
}

Quaternion Quaternion::slerp(const Quaternion& a, const Quaternion& b, float t) {
    return slerpUnclamped(a, b, MathUtil::clamp01(t));
}

// A t outside 0 to 1 continues the turn beyond either end.
Quaternion Quaternion::slerpUnclamped(const Quaternion& a, const Quaternion& b0, float t) {
    Quaternion b = b0;
    float d = dot(a, b);
    if (d < 0.0f) {  // take the short way round
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For rotations less than about 3.6 degrees apart the sine below gets too small to divide by
    // reliably; a normalised straight blend is nearly the same there.
    if (d > 0.9995f) {
        Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                     a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    float theta = std::acos(MathUtil::clamp(d, -1.0f, 1.0f));
    float s = std::sin(theta);
    // For rotations 90 degrees apart theta is 45 degrees, and t = 0.5 weights both ends by about
    // 0.541.
    float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

Quaternion Quaternion::lerp(const Quaternion& a, const Quaternion& b0, float t) {
    t = MathUtil::clamp01(t);
    Quaternion b = dot(a, b0) < 0.0f ? Quaternion{-b0.x, -b0.y, -b0.z, -b0.w} : b0;
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .normalized();
}

Quaternion Quaternion::rotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float a = angle(from, to);
    // Also avoids dividing by zero. Since angle reports tiny differences as 0, the last small step
    // lands exactly on the target.
    if (a == 0.0f) return to;
    // The cap at 1 prevents overshoot: 90 degrees apart with a limit of 30 gives t = 1/3.
    return slerpUnclamped(from, to, std::fmin(1.0f, maxDegrees / a));
}

Quaternion Quaternion::inverse(const Quaternion& q) {
    float n = dot(q, q);
    if (n <= 0.0f) return identity();
    // Dividing by the squared length makes this correct for quaternions that are not unit length.
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

float Quaternion::angle(const Quaternion& a, const Quaternion& b) {
    float d = std::fmin(std::fabs(dot(a, b)), 1.0f);
    // Rounding makes acos unreliable near 1, so differences under about 0.16 degrees count as
    // none, the same tolerance as operator==.
    return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * MathUtil::kRad2Deg;
}

// Expects a unit quaternion; the matrix formulas hold only for one.
Vector3 Quaternion::eulerAngles() const {
    // Matrix elements of R = Ry * Rx * Rz; m12 = -sin(x).
    float m02 = 2.0f * (x * z + w * y);
    float m22 = 1.0f - 2.0f * (x * x + y * y);
    float m12 = 2.0f * (y * z - w * x);
    float m10 = 2.0f * (x * y + w * z);
    float m11 = 1.0f - 2.0f * (x * x + z * z);
    float m00 = 1.0f - 2.0f * (y * y + z * z);
    float m20 = 2.0f * (x * z - w * y);
    // Rounding can push the sine slightly past 1, where asin would give NaN.
    float sx = MathUtil::clamp(-m12, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sx) < 0.9999999f) {
        ex = std::asin(sx);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        ex = sx > 0 ? MathUtil::kPi * 0.5f : -MathUtil::kPi * 0.5f;
        // With x at 90 degrees only the difference of yaw and roll can be told: yaw 50 with roll
        // 20 comes back as yaw 30, roll 0. At -90 it is their sum.
        ey = std::atan2(-m20, m00);
        ez = 0.0f;
    }
    return {wrap360(ex * MathUtil::kRad2Deg), wrap360(ey * MathUtil::kRad2Deg),
            wrap360(ez * MathUtil::kRad2Deg)};
}

void Quaternion::toAngleAxis(float& angleDeg, Vector3& axis) const {
    Quaternion q = normalized();
    float w1 = MathUtil::clamp(q.w, -1.0f, 1.0f);
    angleDeg = 2.0f * std::acos(w1) * MathUtil::kRad2Deg;
    float s = std::sqrt(1.0f - w1 * w1);
    // Without a measurable turn the axis is undefined, so a fixed unit axis is given instead of
    // dividing by almost zero.
    if (s < 1e-6f) {
        axis = Vector3::right();
    } else {
        axis = Vector3{q.x / s, q.y / s, q.z / s};
    }
}
