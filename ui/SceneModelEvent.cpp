/*
 * Turns pointer presses into click signals: a press off the interface sets bClick and fires
 * OnClickDown, and the release fires OnClickUp, then OnClick, unless the pointer left the object
 * in between.
 */
#include "ui/SceneModelEvent.h"

#include "core/Tool.h"
#include "engine/Input.h"

bool SceneModelEvent::IsPointerOverUI() {
    if (Input::touchCount() == 0) return false;
    const Touch& t = Input::getTouch(0);
    if (!Input::getMouseButton(0) && t.phase != TouchPhase::Began) return false;
    return Tool::IsPointerOverGameObject(Vector3{t.position.x, t.position.y, 0.0f});
}

void SceneModelEvent::onPointerDown(PointerEventData&) {
    if (IsPointerOverUI()) {
        bClick = false;
        return;
    }
    bClick = true;
    OnClickDown.invoke();
}

void SceneModelEvent::onPointerUp(PointerEventData&) {
    if (!bClick) return;
    OnClickUp.invoke();
    OnClick.invoke();
}
