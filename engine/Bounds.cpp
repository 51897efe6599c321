/*
 * Answers point, box, ray and nearest-point queries on an axis-aligned box, each from the min and
 * max corners derived from centre and extents.
 */
#include "engine/Bounds.h"

#include <cmath>
#include <utility>

bool Bounds::contains(const Vector3& p) const {
    Vector3 mn = min(), mx = max();
    return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}

bool Bounds::intersects(const Bounds& o) const {
    Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

bool Bounds::intersectRay(const Ray& ray, float& distance) const {
    // Slab test.
    float tmin = -MathUtil::kInfinity, tmax = MathUtil::kInfinity;
    Vector3 mn = min(), mx = max();
    for (int i = 0; i < 3; ++i) {
        float o = ray.origin[i], d = ray.direction[i];
        // A ray parallel to this pair of faces never crosses them, so it misses unless its origin
        // lies between them.
        if (std::fabs(d) < 1e-12f) {
            if (o < mn[i] || o > mx[i]) return false;
            continue;
        }
        // For faces at -1 and 1, origin -3 and direction 1, this gives entry 2 and exit 4.
        float t1 = (mn[i] - o) / d, t2 = (mx[i] - o) / d;
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::fmax(tmin, t1);
        tmax = std::fmin(tmax, t2);
        if (tmin > tmax) return false;
    }
    // The whole box lies behind the origin.
    if (tmax < 0.0f) return false;
    distance = tmin > 0.0f ? tmin : 0.0f;
    return true;
}

Vector3 Bounds::closestPoint(const Vector3& p) const {
    Vector3 mn = min(), mx = max();
    return {MathUtil::clamp(p.x, mn.x, mx.x), MathUtil::clamp(p.y, mn.y, mx.y),
            MathUtil::clamp(p.z, mn.z, mx.z)};
}
