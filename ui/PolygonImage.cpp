/*
 * Lets a polygon collider decide which screen points hit a graphic. Both components look up the
 * collider on their own object when created and pass its points to one shared crossing test;
 * without a collider the list is empty and nothing hits.
 */
#include "ui/PolygonImage.h"

#include "engine/CloneMap.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

bool PolygonHitTest::ContainsPoint(const SceneObject* owner, const std::vector<Vector2>& polyPoints,
                                   const Vector2& p) {
    const size_t n = polyPoints.size();
    if (n == 0 || !owner) return false;
    const Vector3 at = owner->transform()->position();
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = polyPoints[i].x + at.x, yi = polyPoints[i].y + at.y;
        const float xj = polyPoints[j].x + at.x, yj = polyPoints[j].y + at.y;
        // Half-open in y, so a corner shared by two edges is not counted twice. Horizontal edges
        // never match, which keeps the divisor below from being zero.
        if ((yi <= p.y && p.y < yj) || (yj <= p.y && p.y < yi)) {
            // Toggles for an edge crossed to the right: in a square from 0 to 10, the point (5, 5)
            // passes only the edge at x = 10, so it is inside.
            if (p.x < xi + (p.y - yi) * (xj - xi) / (yj - yi)) inside = !inside;
        }
    }
    return inside;
}

void PolygonImage::onCreated() {
    _collider = sceneObject()->get<PolygonCollider2D>();
}

bool PolygonImage::acceptsRaycast(const Vector2& sp, const Camera* eventCamera) const {
    if (!MaskableGraphic::acceptsRaycast(sp, eventCamera)) return false;
    PolygonCollider2D* c = _collider.get();
    return ContainsPoint(c ? c->points() : std::vector<Vector2>{}, sp);
}

void PolygonImage::remapReferences(const CloneMap& map) {
    Image::remapReferences(map);
    _collider = map.remap(_collider);
}

void CanvasRaycastFilter::onCreated() {
    _collider = sceneObject()->get<PolygonCollider2D>();
}

bool CanvasRaycastFilter::isRaycastLocationValid(const Vector2& sp, const Camera*) const {
    PolygonCollider2D* c = _collider.get();
    return ContainsPoint(c ? c->points() : std::vector<Vector2>{}, sp);
}

void CanvasRaycastFilter::remapReferences(const CloneMap& map) {
    _collider = map.remap(_collider);
}
