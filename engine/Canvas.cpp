#include "engine/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/CloneMap.h"
#include "engine/EngineLog.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"

namespace {
std::vector<WeakRef<Canvas>>& registry() {
    static std::vector<WeakRef<Canvas>> r;
    return r;
}

Canvas* enabledCanvasOn(const SceneObject* o) {
    for (Canvas* c : o->getAll<Canvas>())
        if (c->enabled()) return c;
    return nullptr;
}
}  // namespace

void Canvas::setScaleFactor(float f) {
    if (!std::isfinite(f) || f <= 0.0f) {
        EngineLog::error("Canvas scale factor must be positive");
        return;
    }
    scaleFactor_ = f;
}

Canvas* Canvas::enclosing(const SceneObject* object) {
    for (const SceneObject* o = object; o; o = o->parentObject())
        if (Canvas* c = enabledCanvasOn(o)) return c;
    return nullptr;
}

Canvas* Canvas::parentCanvas() const {
    SceneObject* o = sceneObject();
    return o ? enclosing(o->parentObject()) : nullptr;
}

Canvas* Canvas::rootCanvas() {
    Canvas* c = this;
    while (Canvas* p = c->parentCanvas()) c = p;
    return c;
}

int Canvas::effectiveSortingOrder() const {
    const Canvas* c = this;
    while (!c->overrideSorting_) {
        const Canvas* p = c->parentCanvas();
        if (!p) break;
        c = p;
    }
    return c->sortingOrder_;
}

RectTransform* Canvas::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

bool Canvas::usesScreenCoordinates() const {
    const Canvas* root = this;
    while (const Canvas* p = root->parentCanvas()) root = p;
    return root->renderMode_ == CanvasRenderMode::ScreenSpaceOverlay ||
           (root->renderMode_ == CanvasRenderMode::ScreenSpaceCamera && !root->camera_.get());
}

void Canvas::fitToScreen() {
    RectTransform* rt = rectTransform();
    if (!rt || !isRootCanvas() || !usesScreenCoordinates()) return;
    const Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    const Vector2 size{screen.x / scaleFactor_, screen.y / scaleFactor_};
    const Vector2 corner{0.0f, 0.0f};
    const Vector2 half{0.5f, 0.5f};
    if (!rt->anchorMin().exactlyEquals(corner) || !rt->anchorMax().exactlyEquals(corner))
        rt->setAnchors(corner, corner);
    if (!rt->pivot().exactlyEquals(half)) rt->setPivot(half);
    if (!rt->sizeDelta().exactlyEquals(size)) rt->setSizeDelta(size);
    const Vector2 centre{screen.x * 0.5f, screen.y * 0.5f};
    if (!rt->anchoredPosition().exactlyEquals(centre)) rt->setAnchoredPosition(centre);
    const Vector3 scale{scaleFactor_, scaleFactor_, scaleFactor_};
    if (!rt->localScale().exactlyEquals(scale)) rt->setLocalScale(scale);
    const Quaternion& q = rt->localRotation();
    if (q.x != 0.0f || q.y != 0.0f || q.z != 0.0f || q.w != 1.0f)
        rt->setLocalRotation(Quaternion::identity());
}

std::vector<Canvas*> Canvas::liveCanvases() {
    auto& r = registry();
    std::vector<Canvas*> out;
    // Destroyed canvases read null and drop out here.
    r.erase(std::remove_if(r.begin(), r.end(), [](const WeakRef<Canvas>& c) { return !c.get(); }), r.end());
    for (const auto& c : r)
        if (c->isActiveAndEnabled()) out.push_back(c.get());
    return out;
}

void Canvas::onEnabled() {
    auto& r = registry();
    r.erase(std::remove_if(r.begin(), r.end(), [this](const WeakRef<Canvas>& c) { return c.get() == this; }),
            r.end());
    r.emplace_back(this);
}

void Canvas::onDisabled() {
    auto& r = registry();
    r.erase(std::remove_if(r.begin(), r.end(),
                           [this](const WeakRef<Canvas>& c) { return !c.get() || c.get() == this; }),
            r.end());
}

void Canvas::remapReferences(const CloneMap& map) {
    camera_ = map.remap(camera_);
}
