/*
 * Works out how masks affect a graphic by walking up its parents at each query, with no stored
 * result. The three queries share that walk and differ in what they ask of each object; the
 * visitor returns false to stop early. A graphic that is not maskable skips the walk.
 */
#include "engine/MaskableGraphic.h"

#include "engine/Canvas.h"
#include "engine/Mask.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

void MaskableGraphic::setMaskable(bool on) {
    if (maskable_ == on) return;
    maskable_ = on;
    setMaterialDirty();
}

namespace {
// Visits the objects above a graphic, up to and including the one with the canvas that draws it.
template <class F>
void forEachAbove(const Graphic& g, F&& f) {
    // Without a canvas there is no stopping object, and the walk runs to the topmost parent.
    Canvas* canvas = g.canvas();
    SceneObject* stop = canvas ? canvas->sceneObject() : nullptr;
    Transform* t = g.transform();
    // Starts at the parent, so a mask never clips the graphic on its own object.
    for (Transform* p = t ? t->parent() : nullptr; p; p = p->parent()) {
        if (!f(p->sceneObject())) return;
        if (p->sceneObject() == stop) return;
    }
}
}  // namespace

int MaskableGraphic::stencilDepth() const {
    if (!maskable_) return 0;
    int depth = 0;
    forEachAbove(*this, [&](SceneObject* o) {
        // Two masking parents and a disabled one give a depth of 2.
        if (Mask* m = o->get<Mask>(); m && m->isMasking()) ++depth;
        return true;
    });
    return depth;
}

bool MaskableGraphic::isCulled() const {
    if (!maskable_) return false;
    RectTransform* rt = rectTransform();
    if (!rt) return false;
    bool culled = false;
    forEachAbove(*this, [&](SceneObject* o) {
        if (RectMask* m = o->get<RectMask>(); m && m->isMasking() && !m->overlaps(*rt)) culled = true;
        // One rect mask without overlap settles the answer, so the walk ends there.
        return !culled;
    });
    return culled;
}

bool MaskableGraphic::isClippedAt(const Vector2& screenPoint) const {
    if (!maskable_) return false;
    bool clipped = false;
    forEachAbove(*this, [&](SceneObject* o) {
        if (Mask* m = o->get<Mask>(); m && m->isMasking() && !m->containsScreenPoint(screenPoint))
            clipped = true;
        if (RectMask* r = o->get<RectMask>(); r && r->isMasking() && !r->containsScreenPoint(screenPoint))
            clipped = true;
        return !clipped;
    });
    return clipped;
}
