/*
 * Places canvases and works out which canvas governs an object. Nesting is found on demand by
 * climbing the parent objects to the next enabled canvas, so nothing is cached and a reparented or
 * disabled canvas shows in the next query. Sorting order, coordinate mode and screen fitting all
 * rest on that climb. Enabled canvases sit in one shared list of weak references, which the enable
 * and disable hooks maintain and liveCanvases() filters. fitToScreen() works from the current
 * mode, camera and scale factor, so it has to run again after one of them changes.
 */
#include "engine/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/CloneMap.h"
#include "engine/EngineLog.h"
#include "engine/MathUtil.h"
#include "engine/Quaternion.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"

namespace {
std::vector<WeakRef<Canvas>>& registry() {
    static std::vector<WeakRef<Canvas>> r;
    return r;
}

// Looks at the component's own switch, not at whether the object is active, so a canvas on an
// inactive object still counts as enclosing.
Canvas* enabledCanvasOn(const SceneObject* o) {
    for (Canvas* c : o->getAll<Canvas>())
        if (c->enabled()) return c;
    return nullptr;
}
}  // namespace

void Canvas::setScaleFactor(float f) {
    // The factor divides the pixel size in fitToScreen(), so a zero or NaN stored here would spoil
    // the rect.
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
    // Starts at the parent object, so a second canvas on the same object is not taken for the
    // parent.
    return o ? enclosing(o->parentObject()) : nullptr;
}

Canvas* Canvas::rootCanvas() {
    Canvas* c = this;
    while (Canvas* p = c->parentCanvas()) c = p;
    return c;
}

int Canvas::effectiveSortingOrder() const {
    const Canvas* c = this;
    // Climbs until a canvas overrides or the root is reached: a nested canvas of order 5 without
    // override, under a root of order 2, draws with 2.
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

void Canvas::setPlaneDistance(float d) {
    if (!std::isfinite(d) || d <= 0.0f) {
        EngineLog::error("Canvas plane distance must be positive");
        return;
    }
    planeDistance_ = d;
}

Camera* Canvas::viewingCamera() const {
    // The mode comes from the root canvas but the camera from this one, so ask the root canvas.
    return usesScreenCoordinates() ? nullptr : camera_.get();
}

void Canvas::fitToScreen() {
    RectTransform* rt = rectTransform();
    if (!rt || !isRootCanvas() || renderMode_ == CanvasRenderMode::WorldSpace) return;
    Camera* cam = camera_.get();
    const Vector2 pixels =
        cam ? Vector2{static_cast<float>(cam->pixelWidth()), static_cast<float>(cam->pixelHeight())}
            : Vector2{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    if (pixels.x <= 0.0f || pixels.y <= 0.0f) return;  // a target without pixels shows nothing
    const Vector2 size{pixels.x / scaleFactor_, pixels.y / scaleFactor_};
    const Vector2 corner{0.0f, 0.0f};
    const Vector2 half{0.5f, 0.5f};
    // Equal anchors make the size delta the rect's own size, and the centre pivot makes the
    // anchored position its middle. Here and below, a setter is called only when its value
    // differs.
    if (!rt->anchorMin().exactlyEquals(corner) || !rt->anchorMax().exactlyEquals(corner))
        rt->setAnchors(corner, corner);
    if (!rt->pivot().exactlyEquals(half)) rt->setPivot(half);
    if (!rt->sizeDelta().exactlyEquals(size)) rt->setSizeDelta(size);

    Vector2 centre{pixels.x * 0.5f, pixels.y * 0.5f};
    // Without a camera, 1920 by 1080 pixels at scale factor 2 give a 960 by 540 rect, centred on
    // (960, 540) and scaled by 2, which spans all the pixels again.
    Vector3 scale{scaleFactor_, scaleFactor_, scaleFactor_};
    Quaternion rotation = Quaternion::identity();
    float depth = 0.0f;
    if (cam) {
        // World units per canvas unit: the height of the camera's view at the plane distance over
        // the canvas height.
        const Transform* ct = cam->transform();
        const float viewHeight =
            cam->orthographic()
                ? 2.0f * cam->orthographicSize()
                : 2.0f * planeDistance_ * std::tan(cam->fieldOfView() * 0.5f * MathUtil::kDeg2Rad);
        // In perspective at 60 degrees and distance 100 the view is about 115.5 units high; over
        // 540 canvas units, k is about 0.214.
        const float k = viewHeight / size.y;
        const Transform* parent = rt->parent();
        const Vector3 world = ct->position() + ct->forward() * planeDistance_;
        const Vector3 local = parent ? parent->inverseTransformPoint(world) : world;
        const Vector3 parentScale = parent ? parent->lossyScale() : Vector3::one();
        centre = Vector2{local.x, local.y};
        depth = local.z;
        // k is a world scale, so the parent's own scale is divided out; the next line takes out
        // the parent's rotation in the same way.
        scale = Vector3{k / parentScale.x, k / parentScale.y, k / parentScale.z};
        rotation = parent ? parent->rotation().inverse() * ct->rotation() : ct->rotation();
    }
    if (!rt->anchoredPosition().exactlyEquals(centre)) rt->setAnchoredPosition(centre);
    if (rt->localPosition().z != depth) {
        // Read after the anchored position is set, so the x and y that gave are kept and only z
        // changes.
        Vector3 lp = rt->localPosition();
        lp.z = depth;
        rt->setLocalPosition(lp);
    }
    if (!rt->localScale().exactlyEquals(scale)) rt->setLocalScale(scale);
    const Quaternion& q = rt->localRotation();
    if (q.x != rotation.x || q.y != rotation.y || q.z != rotation.z || q.w != rotation.w)
        rt->setLocalRotation(rotation);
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
    // Dropping an earlier entry first keeps one entry per canvas and moves a re-enabled canvas to
    // the end.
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
