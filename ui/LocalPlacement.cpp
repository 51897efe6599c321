#include "ui/LocalPlacement.h"

#include "engine/RectTransform.h"

namespace LocalPlacement {

void SetLocalPosition(Transform* t, const Vector3& p) {
    if (!t) return;
    if (auto* r = dynamic_cast<RectTransform*>(t)) {
        r->refreshFromAncestors();
        const Vector3 cur = r->localPosition();
        r->setAnchoredPosition(r->anchoredPosition() + Vector2{p.x - cur.x, p.y - cur.y});
        const Vector3 now = r->localPosition();
        if (now.z != p.z) r->setLocalPosition(Vector3{now.x, now.y, p.z});
        return;
    }
    t->setLocalPosition(p);
}

void SetLocalXY(Transform* t, float x, float y) {
    if (!t) return;
    SetLocalPosition(t, Vector3{x, y, GetLocalPosition(t).z});
}

Vector3 GetLocalPosition(Transform* t) {
    if (!t) return {};
    if (auto* r = dynamic_cast<RectTransform*>(t)) r->refreshFromAncestors();
    return t->localPosition();
}

}  // namespace LocalPlacement
