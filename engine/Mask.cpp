/*
 * Answers whether a mask is in force, whether a screen point lies in its rect and, for RectMask,
 * whether another rect overlaps it. Both masks share one point test, which picks a camera ray or
 * plain screen coordinates from the root canvas. Switching a mask on or off marks the graphics
 * below dirty, while the point and overlap answers are computed afresh on each call.
 */
#include "engine/Mask.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

namespace {
// Whether the rect of an object holds a screen point, seen as its root canvas is seen.
bool rectHolds(const SceneObject* o, const Vector2& p) {
    auto* rt = o ? dynamic_cast<RectTransform*>(o->transform()) : nullptr;
    if (!rt) return false;
    Canvas* c = Canvas::enclosing(o);
    Canvas* root = c ? c->rootCanvas() : nullptr;
    // Stays null for a canvas in screen coordinates or one without a viewing camera; the point is
    // then tested directly.
    Camera* cam = root && !root->usesScreenCoordinates() ? root->viewingCamera() : nullptr;
    if (cam) return rt->containsRay(cam->screenPointToRay(Vector3(p.x, p.y, 0)));
    return rt->containsScreenPoint(p);
}

void markBelow(SceneObject* o) {
    if (!o) return;
    for (Graphic* g : o->getAllInChildren<Graphic>(true)) g->setAllDirty();
}
}  // namespace

void Mask::setShowMaskGraphic(bool on) {
    if (showMaskGraphic_ == on) return;
    showMaskGraphic_ = on;
    // Only the mask's own graphic changes here, so those below are not marked.
    if (Graphic* g = graphic()) g->setMaterialDirty();
}

Graphic* Mask::graphic() const {
    SceneObject* o = sceneObject();
    return o ? o->get<Graphic>() : nullptr;
}

bool Mask::isMasking() const {
    return isActiveAndEnabled() && dynamic_cast<RectTransform*>(transform()) && graphic();
}

bool Mask::containsScreenPoint(const Vector2& screenPoint) const {
    return rectHolds(sceneObject(), screenPoint);
}

void Mask::markMaskedDirty() {
    markBelow(sceneObject());
}

bool RectMask::isMasking() const {
    return isActiveAndEnabled() && dynamic_cast<RectTransform*>(transform());
}

Rect RectMask::clipRect() const {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    return rt ? rt->rect() : Rect();
}

bool RectMask::containsScreenPoint(const Vector2& screenPoint) const {
    return rectHolds(sceneObject(), screenPoint);
}

// Call only while the mask has a transform, which isMasking() ensures. The corners are reduced to
// an upright box in mask space, so a rotated rect can count as overlapping where only its box
// does.
bool RectMask::overlaps(const RectTransform& other) const {
    const Rect clip = clipRect();
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    for (const Vector3& w : other.worldCorners()) {
        const Vector3 p = transform()->inverseTransformPoint(w);
        if (first) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            first = false;
        }
        // For a clip from x = 0 to 100, a rect from 100 to 150 gives x0 = 100, which is not below
        // xMax, so there is no overlap.
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // Touching edges share no area: a graphic exactly beside the mask shows nothing.
    return x0 < clip.xMax() && x1 > clip.xMin() && y0 < clip.yMax() && y1 > clip.yMin();
}

void RectMask::markMaskedDirty() {
    markBelow(sceneObject());
}
