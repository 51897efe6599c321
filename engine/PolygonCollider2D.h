// A flat collider: one closed polygon of points in the object's local x-y plane, shifted by an
// offset. It is no 3D collider (ray casts of engine/Physics.h do not see it); the interface's
// hit filters read its points and test screen points against them.
#pragma once

#include <vector>

#include "engine/Bounds.h"
#include "engine/Component.h"
#include "engine/Vector2.h"

class PolygonCollider2D : public Behaviour {
    ENGINE_COMPONENT(PolygonCollider2D)
    ENGINE_CLONEABLE(PolygonCollider2D)
public:
    // Local points (the offset not applied), in order; the last joins the first.
    const std::vector<Vector2>& points() const { return points_; }
    // Non-finite points are refused with an error (the old points stay).
    bool setPoints(std::vector<Vector2> p);
    const Vector2& offset() const { return offset_; }
    void setOffset(const Vector2& o) { offset_ = o; }

    // Its object's layer (0 on no object).
    int layer() const;
    // The world box around the moved points (zero size at the object's position without points).
    Bounds bounds() const;
    // Whether the local point (offset included in the polygon) lies inside or on the polygon, by
    // the even-odd rule.
    bool containsLocal(const Vector2& p) const;
    // The world point taken into the object's local plane (its local z dropped) and tested.
    bool overlapPoint(const Vector3& world) const;

private:
    std::vector<Vector2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    Vector2 offset_;
};
