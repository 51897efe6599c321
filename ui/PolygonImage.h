#pragma once
// Hit tests against the 2D polygon collider on the same object: an image that takes touches only
// inside the polygon (PolygonImage) and the same test as a filter beside any graphic
// (CanvasRaycastFilter). The collider's points are moved by the object's world x and y only (no
// rotation, no scale, no collider offset) and compared with the screen point directly, so the test
// assumes a canvas whose world units are screen pixels.
#include <vector>

#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/PolygonCollider2D.h"
#include "engine/RaycastFilter.h"

// The even-odd polygon test both share (points in the object's local units).
class PolygonHitTest {
public:
    // False without points; a point on a lower edge counts as inside, on an upper edge as outside.
    static bool ContainsPoint(const SceneObject* owner, const std::vector<Vector2>& polyPoints,
                              const Vector2& p);
};

class PolygonImage : public Image {
    ENGINE_COMPONENT(PolygonImage)
    ENGINE_CLONEABLE(PolygonImage)
public:
    void onCreated() override;
    // Masks above still clip; then the polygon decides.
    bool acceptsRaycast(const Vector2& sp, const Camera* eventCamera) const override;
    bool ContainsPoint(const std::vector<Vector2>& polyPoints, const Vector2& p) const {
        return PolygonHitTest::ContainsPoint(sceneObject(), polyPoints, p);
    }
    void remapReferences(const CloneMap& map) override;

    WeakRef<PolygonCollider2D> _collider;
};

class CanvasRaycastFilter : public Behaviour, public RaycastFilter {
    ENGINE_COMPONENT(CanvasRaycastFilter)
    ENGINE_CLONEABLE(CanvasRaycastFilter)
public:
    void onCreated() override;
    bool isRaycastLocationValid(const Vector2& sp, const Camera* eventCamera) const override;
    bool ContainsPoint(const std::vector<Vector2>& polyPoints, const Vector2& p) const {
        return PolygonHitTest::ContainsPoint(sceneObject(), polyPoints, p);
    }
    void remapReferences(const CloneMap& map) override;

    WeakRef<PolygonCollider2D> _collider;
};
