/*
 * Keeps a polygon in local space and answers bounds and point queries about it. A world point is
 * first taken into the object's local space by overlapPoint, which leaves the decision to
 * containsLocal. The offset is added during each query, so the stored points stay unshifted.
 */
#include "engine/PolygonCollider2D.h"

#include <cmath>

#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

bool PolygonCollider2D::setPoints(std::vector<Vector2> p) {
    for (const Vector2& v : p) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
            EngineLog::error("PolygonCollider2D points must be finite; the old points stay");
            return false;
        }
    }
    // Reached only after every point has passed, so a refused call leaves the old polygon whole.
    points_ = std::move(p);
    return true;
}

int PolygonCollider2D::layer() const {
    const SceneObject* o = sceneObject();
    return o ? o->layer() : 0;
}

Bounds PolygonCollider2D::bounds() const {
    const Transform* t = transform();
    auto world = [&](const Vector2& p) {
        const Vector3 local(p.x + offset_.x, p.y + offset_.y, 0.0f);
        return t ? t->transformPoint(local) : local;
    };
    if (points_.empty()) return Bounds(t ? t->position() : Vector3::zero(), Vector3::zero());
    Bounds b(world(points_[0]), Vector3::zero());
    for (const Vector2& p : points_) b.encapsulate(world(p));
    return b;
}

bool PolygonCollider2D::containsLocal(const Vector2& q) const {
    const size_t n = points_.size();
    if (n < 3) return false;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vector2 a = points_[i] + offset_, b = points_[j] + offset_;
        // On an edge counts as inside.
        const float cross = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
        // The cross product is near zero along the whole line through a and b; the range tests
        // limit the match to the segment.
        if (std::fabs(cross) <= 1e-6f && q.x >= std::fmin(a.x, b.x) && q.x <= std::fmax(a.x, b.x) &&
            q.y >= std::fmin(a.y, b.y) && q.y <= std::fmax(a.y, b.y))
            return true;
        // Counts edges crossed to the right of q. Level edges fail the first test, so the division
        // never meets a zero height. For (0, 0) in the default square only the edge at x = 0.5
        // counts: one toggle, inside.
        if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

bool PolygonCollider2D::overlapPoint(const Vector3& world) const {
    const Transform* t = transform();
    const Vector3 local = t ? t->inverseTransformPoint(world) : world;
    return containsLocal(Vector2(local.x, local.y));
}
