/*
 * Turns anchors, pivot, anchored position and size delta into a rect and a local position. Sizes
 * are computed on demand up the parent chain, whereas local positions are stored and must be
 * refreshed, parents before children. Setters refresh at once, and the world-space queries refresh
 * the ancestors first. Hit tests then run in two steps: a line is crossed with the rect's plane,
 * and the resulting local point is checked against the rect.
 */
#include "engine/RectTransform.h"

#include <cmath>
#include <vector>

#include "engine/Camera.h"
#include "engine/SceneObject.h"

std::unique_ptr<Component> RectTransform::clone() const {
    return std::unique_ptr<Component>(new RectTransform(*this));
}

SceneObject* RectTransform::createObject(std::string name, Transform* parent) {
    SceneObject* o = SceneObject::createWith(std::move(name), std::make_unique<RectTransform>(), parent);
    // Places the new object under its parent; as lastSize_ starts negative, this also reports the
    // default 100x100 size.
    static_cast<RectTransform*>(o->transform())->refreshSubtree();
    return o;
}

void RectTransform::setAnchorMin(const Vector2& v) {
    anchorMin_ = v;
    refreshSubtree();
}
void RectTransform::setAnchorMax(const Vector2& v) {
    anchorMax_ = v;
    refreshSubtree();
}
void RectTransform::setAnchors(const Vector2& min, const Vector2& max) {
    anchorMin_ = min;
    anchorMax_ = max;
    refreshSubtree();
}
void RectTransform::setPivot(const Vector2& v) {
    pivot_ = v;
    refreshSubtree();
}
void RectTransform::setAnchoredPosition(const Vector2& v) {
    anchoredPosition_ = v;
    // No subtree pass: children hang from this rect's local edges, which depend on its size and
    // pivot but not on where it sits.
    refresh();
}
void RectTransform::setSizeDelta(const Vector2& v) {
    sizeDelta_ = v;
    refreshSubtree();
}

// The inverse of computeSize(): under a parent 800 wide with anchors at 0.25 and 0.75, the span is
// 400, so a width of 500 stores a delta of 100.
void RectTransform::setSize(const Vector2& size) {
    const Rect p = parentRect();
    sizeDelta_ = Vector2{size.x - p.width * (anchorMax_.x - anchorMin_.x),
                         size.y - p.height * (anchorMax_.y - anchorMin_.y)};
    refreshSubtree();
}

Rect RectTransform::parentRect() const {
    if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
    return Rect{};
}

Vector2 RectTransform::computeSize(const Rect& p) const {
    return Vector2{p.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                   p.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
}

// Derived afresh from the anchored values up the chain of rect parents, so it is right even before
// a refresh. A 100x50 size with a centred pivot gives (-50, -25, 100, 50).
Rect RectTransform::rect() const {
    const Vector2 size = computeSize(parentRect());
    return Rect{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void RectTransform::refresh() {
    const Rect p = parentRect();
    const Vector2 size = computeSize(p);
    // The anchor reference point: where the pivot would sit with a zero anchored position.
    const float fx = anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x;
    const float fy = anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y;
    const Vector3 lp = localPosition();
    // For a parent rect from -400 to 400, fx 0.5 and an anchored x of 10, the local x is -400 +
    // 400 + 10 = 10.
    const Vector3 want{p.x + p.width * fx + anchoredPosition_.x, p.y + p.height * fy + anchoredPosition_.y,
                       lp.z};
    // Writes only on a real change, because queries run this constantly.
    if (!want.exactlyEquals(lp)) setLocalPosition(want);
    if (!size.exactlyEquals(lastSize_)) {
        // Stored before the notification, so a listener that triggers another refresh at the same
        // size does not get reported to again.
        lastSize_ = size;
        if (SceneObject* o = sceneObject()) o->notifyRectSizeChanged();
    }
}

// Parent first, then children. The descent stops at a child without a rect, since rects under it
// see an empty parent rect and do not depend on this one.
void RectTransform::refreshSubtree() {
    refresh();
    // A size, pivot or anchor change moves this rect's edges, which the children hang from.
    for (Transform* c : children())
        if (auto* rc = dynamic_cast<RectTransform*>(c)) rc->refreshSubtree();
}

void RectTransform::refreshFromAncestors() const {
    // The top-most rect first; recursion instead of a list, since every layout query runs this.
    if (auto* p = dynamic_cast<RectTransform*>(parent())) p->refreshFromAncestors();
    // The cast lets const queries update the local position, which is only a result of the
    // anchored values.
    const_cast<RectTransform*>(this)->refresh();
}

void RectTransform::refreshLayout() const {
    refreshFromAncestors();
    const_cast<RectTransform*>(this)->refreshSubtree();
}

std::array<Vector3, 4> RectTransform::localCorners() const {
    const Rect r = rect();
    return {Vector3{r.xMin(), r.yMin(), 0}, Vector3{r.xMin(), r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0},
            Vector3{r.xMax(), r.yMin(), 0}};
}

std::array<Vector3, 4> RectTransform::worldCorners() const {
    // The corners themselves need no refresh, but transformPoint() goes through the stored local
    // positions, which may be stale.
    refreshFromAncestors();
    std::array<Vector3, 4> c = localCorners();
    for (Vector3& v : c) v = transformPoint(v);
    return c;
}

bool RectTransform::lineToLocalPoint(const Vector3& origin, const Vector3& direction, bool wholeLine,
                                     Vector2& local) const {
    refreshFromAncestors();
    // The rect lies in the local z = 0 plane with its pivot at the origin, so position() is a
    // point on that plane and this is its normal.
    const Vector3 normal = rotation() * Vector3::back();
    const float along = Vector3::dot(direction, normal);
    if (std::fabs(along) < 1e-6f) return false;  // edge-on: the line never crosses it cleanly
    const float t = Vector3::dot(position() - origin, normal) / along;
    // A negative t is a crossing behind the origin: refused for rays, accepted for whole lines.
    if (!wholeLine && t < 0.0f) return false;
    const Vector3 p = inverseTransformPoint(origin + direction * t);
    // Leaves local untouched when the result is unusable, such as from non-finite input.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    local = Vector2{p.x, p.y};
    return true;
}

bool RectTransform::rayToLocalPoint(const Ray& ray, Vector2& local) const {
    return lineToLocalPoint(ray.origin, ray.direction, false, local);
}

// The far edges count here, unlike in Rect::contains().
bool RectTransform::containsLocalPoint(const Vector2& p) const {
    const Rect r = rect();
    return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

bool RectTransform::containsRay(const Ray& ray) const {
    Vector2 p;
    return rayToLocalPoint(ray, p) && containsLocalPoint(p);
}

bool RectTransform::screenPointToLocalPoint(const Vector2& screenPoint, Vector2& local) const {
    // The line through the pixel, into the screen: overlay elements count at any depth.
    return lineToLocalPoint(Vector3{screenPoint.x, screenPoint.y, 0.0f}, Vector3::forward(), true, local);
}

bool RectTransform::containsScreenPoint(const Vector2& screenPoint) const {
    Vector2 p;
    return screenPointToLocalPoint(screenPoint, p) && containsLocalPoint(p);
}

bool RectTransform::screenPointToLocalPoint(const Vector2& screenPoint, const Camera* camera,
                                            Vector2& local) const {
    if (!camera) return screenPointToLocalPoint(screenPoint, local);
    // Checked before the camera builds a ray from the point; the path without a camera relies on
    // the finite check on the crossing instead.
    if (!std::isfinite(screenPoint.x) || !std::isfinite(screenPoint.y)) return false;
    return rayToLocalPoint(camera->screenPointToRay(Vector3{screenPoint.x, screenPoint.y, 0.0f}), local);
}

bool RectTransform::containsScreenPoint(const Vector2& screenPoint, const Camera* camera) const {
    Vector2 p;
    return screenPointToLocalPoint(screenPoint, camera, p) && containsLocalPoint(p);
}
