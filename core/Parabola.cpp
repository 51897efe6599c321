/*
 * Works out the coefficients of y = a * s * s + b * s + c once, then evaluates points with s =
 * length * t. Parabola adds that height to a straight line, while Parabola3D fits the curve in a
 * local plane and rotates each point back. Neither clamps t, so values outside 0 to 1 continue the
 * curve.
 */
#include "core/Parabola.h"

#include <cmath>

#include "engine/DebugLines.h"

Parabola::Parabola(const Vector3& start, float top, const Vector3& end) : _start(start), _end(end) {
    Vector3 d = end - start;
    _length = d.magnitude();
    _direction = d.normalized();
    // The length is a divisor, so start and end must differ. With top 2 and length 10, a is -0.08
    // and b is 0.8: half-way, s = 5 gives -2 + 4 = 2, and s = 10 gives 0.
    _a = -4.0f * top / (_length * _length);
    _b = 4.0f * top / _length;
    _c = 0.0f;
}

Vector3 Parabola::GetPoint(float t) const {
    const float s = _length * t;
    Vector3 p = _start + _direction * s;
    p.y += _a * s * s + _b * s + _c;
    return p;
}

void Parabola3D::Set(const Vector3& start, const Vector3& end, const Vector3& point) {
    Vector3 hEnd = end - start;
    hEnd.y = 0;
    Vector3 hPoint = point - start;
    hPoint.y = 0;
    // The order of the three points fixes which way the plane's normal faces.
    Vector3 normal = hEnd.magnitude() > hPoint.magnitude()
                         ? Vector3::cross(point - start, end - start).normalized()
                         : Vector3::cross(end - start, point - start).normalized();
    _length = hEnd.magnitude();
    const Quaternion toLocal = Quaternion::fromToRotation(normal, Vector3::back());
    _toWorldRotation = Quaternion::fromToRotation(Vector3::back(), normal);
    _origin = start;

    const Vector3 P = toLocal * (point - start);
    const Vector3 E = toLocal * (end - start);
    // Through (0, 0), (P.x, P.y) and (E.x, E.y).
    const float x1 = 0, y1 = 0, x2 = P.x, y2 = P.y, x3 = E.x, y3 = E.y;
    // Zero when two points share a local x. For P = (5, 2) and E = (10, 0), denom is -250, a is 20
    // / -250 = -0.08 and b is -200 / -250 = 0.8.
    const float denom = (x1 - x2) * (x1 - x3) * (x2 - x3);
    _a = (x3 * (y2 - y1) + x2 * (y1 - y3) + x1 * (y3 - y2)) / denom;
    _b = (x3 * x3 * (y1 - y2) + x2 * x2 * (y3 - y1) + x1 * x1 * (y2 - y3)) / denom;
    _c = (x2 * x3 * (x2 - x3) * y1 + x3 * x1 * (x1 - x3) * y2 + x1 * x2 * (x1 - x2) * y3) / denom;
    // A point equal to start makes 0 / 0, hence NaN and an invalid arc.
    _isValid = !std::isnan(_a) && !std::isnan(_b) && !std::isnan(_c);
}

Vector3 Parabola3D::GetPoint(float t) const {
    const float s = _length * t;
    return _toWorldRotation * Vector3{s, _a * s * s + _b * s + _c, 0} + _origin;
}

void Parabola3D::DebugDraw(const Color& color, float duration) const {
    constexpr int kSegments = 20;
    Vector3 from = GetPoint(0.0f);
    for (int i = 1; i <= kSegments; ++i) {
        const Vector3 to = GetPoint(static_cast<float>(i) / kSegments);
        DebugLines::draw(from, to, color, duration);
        from = to;
    }
}
