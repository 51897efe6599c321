/*
 * Walks a transform tree, takes each rect's world corners into the root's space and grows one box
 * around them.
 */
#include "engine/RectBounds.h"

#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

namespace RectBounds {

namespace {

// The first corner sets both lo and hi, so the origin is not pulled into the box. Transforms
// without a rect add nothing but are still descended through; an inactive child ends its branch.
void collect(const Transform& t, const Matrix4x4& toRoot, bool& any, Vector3& lo, Vector3& hi) {
    if (const auto* r = dynamic_cast<const RectTransform*>(&t)) {
        for (const Vector3& c : r->worldCorners()) {
            const Vector3 p = toRoot.multiplyPoint3x4(c);
            if (!any) {
                lo = hi = p;
                any = true;
            } else {
                lo = Vector3::min(lo, p);
                hi = Vector3::max(hi, p);
            }
        }
    }
    for (const Transform* c : t.children()) {
        const SceneObject* o = c->sceneObject();
        if (o && o->activeInHierarchy()) collect(*c, toRoot, any, lo, hi);
    }
}

}  // namespace

Bounds relativeTo(const Transform& root, const Transform& trans) {
    // Runs before the root's matrix is read, since refreshing may move transforms that matrix
    // depends on.
    if (const auto* r = dynamic_cast<const RectTransform*>(&trans)) r->refreshLayout();
    bool any = false;
    Vector3 lo, hi;
    collect(trans, root.worldToLocalMatrix(), any, lo, hi);
    if (!any) return Bounds{};
    return Bounds{(lo + hi) * 0.5f, hi - lo};
}

}  // namespace RectBounds
