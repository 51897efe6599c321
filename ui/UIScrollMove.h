// A looping carousel: copies of a template sit on a bent path (first end, middle, second end);
// dragging moves them along it, a copy running off one end comes back at the other with its
// logical index shifted, and releasing snaps the nearest copy onto the middle with short tweens.
// Drags are ignored while any tween of the tween package plays. Main thread only.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/EventHandlers.h"
#include "engine/Object.h"
#include "engine/Vector3.h"

class ScrollView;
class SceneObject;
class Transform;

class UIScrollMove : public Behaviour, public BeginDragHandler, public DragHandler, public EndDragHandler {
    ENGINE_COMPONENT(UIScrollMove)
    ENGINE_CLONEABLE(UIScrollMove)
public:
    struct ChildAttribute {
        Vector3 position;
    };
    // Seconds a snap takes.
    static constexpr float kSnapSeconds = 0.3f;

    ChildAttribute middleAttribute;
    ChildAttribute boundAttribute1;
    ChildAttribute boundAttribute2;
    WeakRef<ScrollView> scrollRect;
    int moveSize = 0;
    float moveSpeed = 1.0f;
    bool isVertical = false;
    WeakRef<SceneObject> itemTemplate;
    WeakRef<Transform> parent;

    UIScrollMove() = default;
    UIScrollMove(const UIScrollMove& o);
    ~UIScrollMove() override;

    const std::vector<WeakRef<SceneObject>>& objList() const { return objList_; }
    const std::vector<int>& indexList() const { return indexList_; }
    float moveDis() const { return moveDis_; }

    void InitMoveObjs();
    Vector3 LerpPos(float rate) const;
    void DragMoveFunc();
    void EndDragFunc();
    Vector3 CalcMovePos(const Vector3& pos, float moveDis, int index);

    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;

    void onCreated() override { InitMoveObjs(); }
    void remapReferences(const CloneMap& map) override;

private:
    float along(const Vector3& v) const { return isVertical ? v.y : v.x; }

    std::vector<WeakRef<SceneObject>> objList_;
    std::vector<int> indexList_;
    Vector3 lastPos_;
    float moveDis_ = 0.0f;
};
