// Plane: unit normal and signed distance from the origin (dot(normal, p) + distance == 0 on it).
#pragma once

#include <cmath>

#include "engine/Ray.h"
#include "engine/Vector3.h"

struct Plane {
    Vector3 normal{0, 1, 0};
    float distance = 0.0f;

    Plane() = default;
    Plane(const Vector3& n, float d) : normal(n.normalized()), distance(d) {}
    Plane(const Vector3& n, const Vector3& point)
        : normal(n.normalized()), distance(-Vector3::dot(normal, point)) {}
    Plane(const Vector3& a, const Vector3& b, const Vector3& c)
        : normal(Vector3::cross(b - a, c - a).normalized()), distance(-Vector3::dot(normal, a)) {}

    float getDistanceToPoint(const Vector3& p) const { return Vector3::dot(normal, p) + distance; }
    // True on the side the normal points to.
    bool getSide(const Vector3& p) const { return getDistanceToPoint(p) > 0.0f; }
    bool sameSide(const Vector3& a, const Vector3& b) const { return getSide(a) == getSide(b); }
    Vector3 closestPointOnPlane(const Vector3& p) const { return p - normal * getDistanceToPoint(p); }
    // Distance along the ray to the plane; false when parallel or behind (enter is then the
    // signed distance, or 0 when parallel).
    bool raycast(const Ray& ray, float& enter) const {
        float vdot = Vector3::dot(ray.direction, normal);
        float ndot = -Vector3::dot(ray.origin, normal) - distance;
        if (std::fabs(vdot) < 1e-12f) {
            enter = 0.0f;
            return false;
        }
        enter = ndot / vdot;
        return enter > 0.0f;
    }
};
