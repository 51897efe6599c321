#include "ui/LocalPlacement.h"

#include "engine/RectTransform.h"

namespace LocalPlacement {

namespace {

// Where a rect's pivot stands with a zero anchored position, in its parent's space: the anchors'
// reference point in the parent's rect (the layout's own rule, computed without a refresh pass).
Vector2 anchorReference(const RectTransform& r) {
    const Rect p = r.parentRect();
    const Vector2& lo = r.anchorMin();
    const Vector2& hi = r.anchorMax();
    const Vector2& pv = r.pivot();
    return Vector2{p.x + p.width * (lo.x + (hi.x - lo.x) * pv.x),
                   p.y + p.height * (lo.y + (hi.y - lo.y) * pv.y)};
}

}  // namespace

void SetLocalPosition(Transform* t, const Vector3& p) {
    if (!t) return;
    if (auto* r = dynamic_cast<RectTransform*>(t)) {
        const Vector2 ref = anchorReference(*r);
        r->setAnchoredPosition(Vector2{p.x - ref.x, p.y - ref.y});
        const Vector3 now = r->localPosition();
        if (now.z != p.z) r->setLocalPosition(Vector3{now.x, now.y, p.z});
        return;
    }
    t->setLocalPosition(p);
}

void SetLocalXY(Transform* t, float x, float y) {
    if (!t) return;
    SetLocalPosition(t, Vector3{x, y, t->localPosition().z});
}

Vector3 GetLocalPosition(Transform* t) {
    if (!t) return {};
    if (auto* r = dynamic_cast<RectTransform*>(t)) {
        const Vector2 ref = anchorReference(*r);
        const Vector2& a = r->anchoredPosition();
        return Vector3{ref.x + a.x, ref.y + a.y, r->localPosition().z};
    }
    return t->localPosition();
}

}  // namespace LocalPlacement
