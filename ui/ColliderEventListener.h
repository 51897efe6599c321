// Press, hover, click and drag on a collider for the scripts, with the point under the pointer in
// the object's own space while dragging. Needs a physics ray caster on the camera for the collider
// to take pointer events. Main thread only.
#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/EventHandlers.h"
#include "engine/Object.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

class Camera;
class SceneObject;

class ColliderEventListener : public Behaviour,
                              public PointerDownHandler,
                              public PointerUpHandler,
                              public PointerEnterHandler,
                              public PointerExitHandler,
                              public DragHandler {
    ENGINE_COMPONENT(ColliderEventListener)
    ENGINE_CLONEABLE(ColliderEventListener)
public:
    // How far the drag ray reaches, world units.
    static constexpr float kHitDragDistance = 100.0f;

    ColliderEventListener() = default;
    ColliderEventListener(const ColliderEventListener& o) : Behaviour(o), eventCamera(o.eventCamera) {}

    std::function<void(SceneObject*)> onClick;
    std::function<void(SceneObject*, bool)> onPress;
    std::function<void(SceneObject*, bool)> onHover;
    // The scripts' onDrag (the name of the drag hook is taken by the handler).
    std::function<void(SceneObject*, Vector2)> onDragAction;
    std::function<void(SceneObject*, Vector3)> onHitDrag;
    WeakRef<Camera> eventCamera;

    bool isHover() const { return isHover_; }

    // The object's listener, added when it has none.
    static ColliderEventListener* Get(SceneObject* go);

    void onPointerDown(PointerEventData& data) override;
    void onPointerUp(PointerEventData& data) override;
    void onPointerEnter(PointerEventData& data) override;
    void onPointerExit(PointerEventData& data) override;
    void onDrag(PointerEventData& data) override;

private:
    bool isHover_ = false;
};
