// The transform of an interface object: a rectangle placed inside its parent's rectangle by
// anchors (fractions of the parent rect), a pivot (fraction of its own rect), an anchored position
// (pivot relative to the anchor reference point) and a size delta (size beyond the anchors' span).
// The anchored values are the truth: the local x and y follow from them whenever they or the
// parent's rect change (z, rotation and scale stay free).
#pragma once

#include <array>

#include "engine/Ray.h"
#include "engine/Rect.h"
#include "engine/Transform.h"
#include "engine/Vector2.h"

class Camera;

class RectTransform : public Transform {
    ENGINE_COMPONENT(RectTransform)
public:
    RectTransform() = default;
    std::unique_ptr<Component> clone() const override;

    // A new interface object with a rect transform, under parent (or at the root).
    static SceneObject* createObject(std::string name, Transform* parent = nullptr);

    const Vector2& anchorMin() const { return anchorMin_; }
    const Vector2& anchorMax() const { return anchorMax_; }
    const Vector2& pivot() const { return pivot_; }
    const Vector2& anchoredPosition() const { return anchoredPosition_; }
    const Vector2& sizeDelta() const { return sizeDelta_; }
    void setAnchorMin(const Vector2& v);
    void setAnchorMax(const Vector2& v);
    void setAnchors(const Vector2& min, const Vector2& max);
    void setPivot(const Vector2& v);
    void setAnchoredPosition(const Vector2& v);
    void setSizeDelta(const Vector2& v);
    // Sets the size delta so the rect has this size under the current parent.
    void setSize(const Vector2& size);

    // The rect in local space: origin at the pivot.
    Rect rect() const;
    // World-space corners: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> worldCorners() const;
    std::array<Vector3, 4> localCorners() const;

    // Where the ray crosses the rect's plane, in local coordinates; false when it runs parallel
    // to the plane or the plane lies behind it.
    bool rayToLocalPoint(const Ray& ray, Vector2& local) const;
    // Whether the ray meets the rect (edges included).
    bool containsRay(const Ray& ray) const;
    // Whether a local point lies in the rect (edges included).
    bool containsLocalPoint(const Vector2& local) const;
    // Screen points as seen without a camera (screen pixels are world units, looking along +Z), as
    // overlay interfaces are: the local point under a pixel, and whether it lies in the rect.
    bool screenPointToLocalPoint(const Vector2& screenPoint, Vector2& local) const;
    bool containsScreenPoint(const Vector2& screenPoint) const;
    // The same seen through a camera: the camera's ray through the pixel must meet the rect's
    // plane in front of it. A null camera means over the screen, as above.
    bool screenPointToLocalPoint(const Vector2& screenPoint, const Camera* camera, Vector2& local) const;
    bool containsScreenPoint(const Vector2& screenPoint, const Camera* camera) const;

    // Brings the local positions from this transform's top-most rect ancestor down to this one up
    // to date (a parent may have been resized or this object moved under another parent).
    void refreshFromAncestors() const;
    // The same, then every rect below this one: one pass before many queries that can then skip
    // their own refresh (the event system's ray casts do).
    void refreshLayout() const;

    // The rect of the parent when it is a rect transform, else an empty rect at the origin.
    Rect parentRect() const;

protected:
    RectTransform(const RectTransform&) = default;

private:
    // Recomputes the local x, y from the anchored values and the parent's rect; when the size
    // changed, tells the object and refreshes the rect children.
    void refresh();
    bool lineToLocalPoint(const Vector3& origin, const Vector3& direction, bool wholeLine,
                          Vector2& local) const;
    void refreshSubtree();
    Vector2 computeSize(const Rect& parent) const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100.0f, 100.0f};
    Vector2 lastSize_{-1.0f, -1.0f};  // the size last reported (negative: never)
};
