#pragma once
// Arc records for curved paths: a parabola over the straight line between two points, and a
// parabola in the vertical plane through three points.
#include "engine/Color.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"

struct Parabola {
    // Through start and end, reaching `top` above the line half-way.
    Parabola(const Vector3& start, float top, const Vector3& end);
    Vector3 GetPoint(float t) const;

    float a() const { return _a; }
    float b() const { return _b; }
    float c() const { return _c; }

    float _a = 0, _b = 0, _c = 0;
    Vector3 _start, _end;
    float _length = 0;
    Vector3 _direction;
};

struct Parabola3D {
    Parabola3D(const Vector3& start, const Vector3& end, const Vector3& point) { Set(start, end, point); }
    void Set(const Vector3& start, const Vector3& end, const Vector3& point);
    Vector3 GetPoint(float t) const;
    // Debug lines in color for duration seconds through the points at t = 0, 1/20, ..., 1.
    void DebugDraw(const Color& color, float duration) const;

    float a() const { return _a; }
    float b() const { return _b; }
    float c() const { return _c; }
    bool IsValid() const { return _isValid; }
    void SetIsValid(bool v) { _isValid = v; }

    float _a = 0, _b = 0, _c = 0;
    bool _isValid = false;
    Quaternion _toWorldRotation = Quaternion::identity();
    Vector3 _origin;
    float _length = 0;
};
