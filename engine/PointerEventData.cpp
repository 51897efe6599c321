/*
 * Every accessor looks up its weak reference when called, so an event system, hit object or camera
 * that has been destroyed since comes back as null or not valid.
 */
#include "engine/PointerEventData.h"

#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/SceneObject.h"

SceneObject* BaseEventData::selectedObject() const {
    const EventSystem* e = eventSystem_.get();
    return e ? e->selected() : nullptr;
}

bool RaycastResult::isValid() const {
    return object.get() != nullptr;
}

Camera* PointerEventData::enterEventCamera() const {
    return pointerCurrentRaycast.camera.get();
}

Camera* PointerEventData::pressEventCamera() const {
    return pointerPressRaycast.camera.get();
}
