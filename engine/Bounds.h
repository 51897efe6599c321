// Axis-aligned bounding box given by its centre and extents (half sizes).
#pragma once

#include "engine/Ray.h"
#include "engine/Vector3.h"

// Stores a box as centre and half sizes and derives its corners and full size on demand. Growing
// to take in a point or another box works on the corners and goes back through setMinMax(), which
// rewrites both fields.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    Bounds() = default;
    Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    void setSize(const Vector3& s) { extents = s * 0.5f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    // Corners 2 and 6 on an axis give extent 2 and centre 4.
    void setMinMax(const Vector3& mn, const Vector3& mx) {
        extents = (mx - mn) * 0.5f;
        center = mn + extents;
    }

    // Edges inclusive.
    bool contains(const Vector3& p) const;
    void encapsulate(const Vector3& p) { setMinMax(Vector3::min(min(), p), Vector3::max(max(), p)); }
    // Two opposite corners are enough, since the box is axis-aligned.
    void encapsulate(const Bounds& b) {
        encapsulate(b.center - b.extents);
        encapsulate(b.center + b.extents);
    }
    // The amount is added to the full size: expand(2) moves each face out by 1.
    void expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
    bool intersects(const Bounds& o) const;
    // Distance along the ray to the first point inside the box (0 when the origin is inside).
    bool intersectRay(const Ray& ray, float& distance) const;
    bool intersectRay(const Ray& ray) const {
        float d;
        return intersectRay(ray, d);
    }
    Vector3 closestPoint(const Vector3& p) const;
    // Zero for a point inside, which is its own closest point.
    float sqrDistance(const Vector3& p) const { return (closestPoint(p) - p).sqrMagnitude(); }
    bool operator==(const Bounds& o) const { return center == o.center && extents == o.extents; }
    bool operator!=(const Bounds& o) const { return !(*this == o); }
};
