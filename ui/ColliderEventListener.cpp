/*
 * Turns pointer events on a collider into calls of the script callbacks, each skipped when unset.
 * Enter and exit keep a hover flag that pointer up reads to decide on a click. A drag reports the
 * screen position and then, given an event camera, casts a ray through it to report the hit point
 * in local space.
 */
#include "ui/ColliderEventListener.h"

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/EventSystem.h"
#include "engine/Physics.h"
#include "engine/PointerEventData.h"
#include "engine/SceneObject.h"

ColliderEventListener* ColliderEventListener::Get(SceneObject* go) {
    if (!go) return nullptr;
    if (auto* l = go->get<ColliderEventListener>()) return l;
    return go->add<ColliderEventListener>();
}

void ColliderEventListener::onPointerDown(PointerEventData&) {
    if (onPress) onPress(sceneObject(), true);
}

void ColliderEventListener::onPointerUp(PointerEventData&) {
    // The press callback may destroy this listener, so the weak reference is checked before a
    // member is read again.
    WeakRef<ColliderEventListener> me(this);
    if (onPress) onPress(sceneObject(), false);
    // A release outside the object gives no click, because the exit has cleared the flag.
    if (me.get() && isHover_ && onClick) onClick(sceneObject());
}

void ColliderEventListener::onPointerEnter(PointerEventData&) {
    isHover_ = true;
    if (onHover) onHover(sceneObject(), true);
}

void ColliderEventListener::onPointerExit(PointerEventData&) {
    isHover_ = false;
    if (onHover) onHover(sceneObject(), false);
}

void ColliderEventListener::onDrag(PointerEventData& data) {
    WeakRef<ColliderEventListener> me(this);
    if (onDragAction) onDragAction(sceneObject(), data.position);
    if (!me.get()) return;
    Camera* cam = eventCamera.get();
    if (!cam || !onHitDrag) return;
    const Ray ray = cam->screenPointToRay(Vector3{data.position.x, data.position.y, 0.0f});
    RaycastHit hit;
    // Only this object's layer: a collider of another layer in front does not hide it.
    const int32_t mask = static_cast<int32_t>(1u << static_cast<unsigned>(sceneObject()->layer()));
    if (Physics::raycast(ray, hit, kHitDragDistance, mask))
        onHitDrag(sceneObject(), transform()->inverseTransformPoint(hit.point));
}
