// A half-line: origin and a unit direction.
#pragma once

#include "engine/Vector3.h"

struct Ray {
    Vector3 origin;
    Vector3 direction{0, 0, 1};

    Ray() = default;
    Ray(const Vector3& o, const Vector3& d) : origin(o), direction(d.normalized()) {}
    Vector3 getPoint(float distance) const { return origin + direction * distance; }
};
